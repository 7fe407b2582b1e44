// TEdit: an Element UI input bound to the edit's text. The browser posts "onchange" when the
// user commits the text (Enter or leaving the field), "onenter"/"onexit" when the edit has those
// handlers.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

TEdit* edit(TComponent* ACtrl)
{
    auto* control = qobject_cast<TEdit*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntedit: not a TEdit");
    return control;
}

template <class TWriter>
void describe(const TEdit* AEdit, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clWindow;
    AOut.Control(AEdit, options);
    AOut.Text("val", AEdit->Text());
    AOut.Bool("ro", AEdit->ReadOnly());
    AOut.Text("tip", AEdit->TextHint());
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    // The same for every control of the class: built once.
    static const QString lines = vnLinesText(QStringList{vnBaseStyleLine(),
                                                  QStringLiteral("<style>.vnedit .el-input__inner{height:100%;line-height:normal;"
                                                                 "padding:0 4px;border-radius:2px;}</style>")});
    return lines;
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TEdit* control = edit(ACtrl);
    QString attrs = vnCommonAttrs(control, QStringLiteral("vnedit"));
    if (!control->PasswordChar().isNull())
        attrs += QLatin1String(" type=\"password\"");
    attrs += vnTextInputAttrs(control);
    return vnLinesText({QLatin1String("<el-input") + attrs + QLatin1String("></el-input>")});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TEdit* control = edit(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TEdit* control = edit(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TEdit* control = edit(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    vnTextInputEvent(edit(ACtrl), AData);
    return QString();
}
