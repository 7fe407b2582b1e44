// The "card" variant of TPanel (HelpKeyword "card"): an Element UI card with the panel's Caption
// as its header (no header while the caption is empty or ShowCaption is off) and the children in
// its body, placed by Left/Top from the body's top-left corner. BevelOuter bvNone gives a card
// without shadow. Clicks work as on the plain panel.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

TPanel* panel(TComponent* ACtrl)
{
    auto* control = qobject_cast<TPanel*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntpanel__card: not a TPanel");
    return control;
}

template <class TWriter>
void describe(const TPanel* APanel, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clBtnFace;  // the card keeps its own white face
    options.PlainFontColor = clWindowText;
    if (!APanel->Enabled())
        options.Extra = "pointer-events:none;";
    AOut.Control(APanel, options);
    AOut.Text("cap", APanel->ShowCaption() ? APanel->Caption() : QString());
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    static const QString lines = vnLinesText(QStringList{
        vnBaseStyleLine(),
        QStringLiteral("<style>.vncard.el-card{display:flex;flex-direction:column;}.vncard>.el-card__header{"
                       "padding:8px 12px;font-weight:600;white-space:pre;overflow:hidden;text-overflow:ellipsis;}"
                       ".vncard>.el-card__body{position:relative;flex:1;padding:0;overflow:hidden;}</style>")});
    return lines;
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TPanel* control = panel(ACtrl);
    const QString name = vnFullName(control);
    const QString caption = QLatin1String("this.") + name + QLatin1String("__cap");
    QString attrs = vnCommonAttrs(control, QStringLiteral("vncard"));
    attrs += QLatin1String(" :header=\"") + name + QLatin1String("__cap\" shadow=\"")
             + QLatin1String(control->BevelOuter() == bvNone ? "never" : "always") + QLatin1Char('"');
    if (control->OnClick)
        attrs += QLatin1String(" @click.native=\"") + vnEventCall(control, caption, QStringLiteral("onclick")) + QLatin1Char('"');
    if (control->OnDblClick)
        attrs += QLatin1String(" @dblclick.native=\"") + vnEventCall(control, caption, QStringLiteral("ondblclick"))
                 + QLatin1Char('"');
    return vnLinesText({QLatin1String("<el-card") + attrs + QLatin1Char('>')});
}

VORNA_EXPORT QString vnGetTail(TComponent*)
{
    static const QString lines = vnLinesText(QStringList{QStringLiteral("</el-card>")});
    return lines;
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TPanel* control = panel(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TPanel* control = panel(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TPanel* control = panel(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TPanel* control = panel(ACtrl);
    if (control->Enabled())
        vnCommonEvent(control, vnReadEvent(AData));
    return QString();
}
