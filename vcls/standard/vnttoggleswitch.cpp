// TToggleSwitch: an Element UI switch bound to State, with the caption of the present state on
// its right, as on the desktop.
// Flipping it posts "onclick" with the new state ("true" or "false"); the server flips State and
// fires OnClick. Anything else than those two words, or a flip of a read-only switch, changes
// nothing and sends the state again.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

TToggleSwitch* toggleSwitch(TComponent* ACtrl)
{
    auto* control = qobject_cast<TToggleSwitch*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vnttoggleswitch: not a TToggleSwitch");
    return control;
}

// "#RRGGBB", or empty (the library's own colour) for clDefault and values that name no colour.
QString switchColour(TColor AColor)
{
    return AColor < 0 || AColor <= 0xFFFFFF ? vnColorToHtml(AColor) : QString();
}

template <class TWriter>
void describe(const TToggleSwitch* ASwitch, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clBtnFace;
    options.PlainFontColor = clWindowText;
    options.Extra = "display:flex;align-items:center;";
    AOut.Control(ASwitch, options);
    AOut.Bool("on", ASwitch->IsOn());
    AOut.Bool("ro", ASwitch->ReadOnly());
    const bool captions = ASwitch->ShowStateCaption();
    AOut.Text("capon", captions ? ASwitch->StateCaptions().CaptionOn : QString());
    AOut.Text("capoff", captions ? ASwitch->StateCaptions().CaptionOff : QString());
    AOut.Text("oncol", switchColour(ASwitch->ThumbColor()));
    AOut.Text("offcol", switchColour(ASwitch->FrameColor()));
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    static const QString lines = vnLinesText(QStringList{
        vnBaseStyleLine(),
        QStringLiteral("<style>.vntoggleswitch>.vnswitchcap{margin-left:8px;white-space:pre;}</style>")});
    return lines;
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TToggleSwitch* control = toggleSwitch(ACtrl);
    const QString name = vnFullName(control);
    // The switch in a box of its own: el-switch would give the control's id to its hidden input.
    QString attrs = QLatin1String(" v-model=\"") + name + QLatin1String("__on\" :disabled=\"!") + name + QLatin1String("__ena || ")
             + name + QLatin1String("__ro\" :active-color=\"") + name + QLatin1String("__oncol\" :inactive-color=\"") + name
             + QLatin1String("__offcol\" @change=\"")
             + vnEventCall(control, QLatin1String("this.") + name + QLatin1String("__on"), QStringLiteral("onclick"))
             + QLatin1Char('"');
    return vnLinesText({QLatin1String("<div") + vnCommonAttrs(control, QStringLiteral("vntoggleswitch")) + QLatin1String("><el-switch")
                        + attrs + QLatin1String("></el-switch><span class=\"vnswitchcap\">{{") + name + QLatin1String("__on?")
                        + name + QLatin1String("__capon:") + name + QLatin1String("__capoff}}</span></div>")});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TToggleSwitch* control = toggleSwitch(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TToggleSwitch* control = toggleSwitch(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TToggleSwitch* control = toggleSwitch(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TToggleSwitch* control = toggleSwitch(ACtrl);
    if (!control->Enabled())
        return QString();
    const TVNEventMessage message = vnReadEvent(AData);
    if (message.Event != QLatin1String("onclick") && message.Event != QLatin1String("onchange")) {
        vnCommonEvent(control, message);
        return QString();
    }
    const QString value = message.Value.trimmed();
    if (value != QLatin1String("true") && value != QLatin1String("false")) {
        vnRefuseEvent(control, QStringLiteral("state \"%1\" is neither true nor false").arg(message.Value.left(40)));
        return QString();
    }
    const bool on = value == QLatin1String("true");
    if (on == control->IsOn())
        return QString();  // the page shows what the server holds already
    if (control->ReadOnly()) {
        vnRefuseEvent(control, QStringLiteral("the switch is read-only"));
        return QString();
    }
    control->Toggle();  // fires OnClick
    return QString();
}
