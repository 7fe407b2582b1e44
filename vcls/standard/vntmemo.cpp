// TMemo: an Element UI text area bound to the memo's lines (joined with line feeds). The browser
// posts "onchange" when the user leaves the field after a change, "onenter"/"onexit" when the
// memo has those handlers.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

TMemo* memo(TComponent* ACtrl)
{
    auto* control = qobject_cast<TMemo*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntmemo: not a TMemo");
    return control;
}

template <class TWriter>
void describe(const TMemo* AMemo, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clWindow;
    AOut.Control(AMemo, options);
    AOut.Text("val", AMemo->Text());
    AOut.Bool("ro", AMemo->ReadOnly());
    AOut.Text("tip", AMemo->TextHint());
}

} // namespace

namespace {
const TVNKeptLines& keptExtra()
{
    // The same for every control of the class: built once.
    static const TVNKeptLines lines(QStringList{vnBaseStyleLine(),
                                                  QStringLiteral("<style>.vnmemo .el-textarea__inner{height:100%;resize:none;padding:2px 4px;"
                                                                 "border-radius:2px;}.vnmemonowrap .el-textarea__inner{white-space:pre;"
                                                                 "overflow-wrap:normal;overflow-x:auto;}</style>")});
    return lines;
}
} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    return keptExtra().Json();
}

static QStringList headLines(TComponent* ACtrl)
{
    TMemo* control = memo(ACtrl);
    QString attrs = vnCommonAttrs(control, control->WordWrap() ? QStringLiteral("vnmemo")
                                                                   : QStringLiteral("vnmemo vnmemonowrap"));
    attrs += QLatin1String(" type=\"textarea\"");
    attrs += vnTextInputAttrs(control);
    return QStringList({QLatin1String("<el-input") + attrs + QLatin1String("></el-input>")});
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    return vnLinesText(headLines(ACtrl));
}

static void appendData(TComponent* ACtrl, std::vector<std::string>& lines)
{
    const TMemo* control = memo(ACtrl);
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    std::vector<std::string> lines;
    appendData(ACtrl, lines);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TMemo* control = memo(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

// describe reads the control's own state and its font in force, nothing else; the item list it
// reads by reference is stamped through SettleStamp.
VORNA_EXPORT bool vnStatementsFollowStamps()
{
    return true;
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TMemo* control = memo(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    vnTextInputEvent(memo(ACtrl), AData);
    return QString();
}

VORNA_EXPORT bool vnAppendLines(TComponent* ACtrl, TVNLinesPart APart, std::vector<std::string>& ALines)
{
    switch (APart) {
    case TVNLinesPart::Extra:
        keptExtra().AppendTo(ALines);
        return true;
    case TVNLinesPart::Head:
        vnAppendUtf8Lines(ALines, headLines(ACtrl));
        return true;
    case TVNLinesPart::Data:
        appendData(ACtrl, ALines);
        return true;
    default:
        return false;
    }
}
