// TSpeedButton: an Element UI button that shows Down as a pressed face (a flat one shows its face
// only while down or under the mouse). A click posts "onclick"; the server works out Down for the
// button and its group (TSpeedButton::Click) and fires OnClick; the answer brings the new Down of
// every button of the group.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

TSpeedButton* speedButton(TComponent* ACtrl)
{
    auto* control = qobject_cast<TSpeedButton*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntspeedbutton: not a TSpeedButton");
    return control;
}

template <class TWriter>
void describe(const TSpeedButton* AButton, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clBtnFace;
    options.PlainFontColor = clWindowText;
    AOut.Control(AButton, options);
    AOut.Text("cap", AButton->Caption());
    AOut.Bool("down", AButton->Down());
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    static const QString lines = vnLinesText(QStringList{
        vnBaseStyleLine(),
        QStringLiteral("<style>.vnspeedbutton.el-button{padding:0 4px;white-space:nowrap;text-overflow:ellipsis;}"
                       ".vnspeedbutton.is-down,.vnspeedbutton.is-down:hover,.vnspeedbutton.is-down:focus{"
                       "background-color:#d9ecff;border-color:#409eff;color:#409eff;"
                       "box-shadow:inset 1px 1px 3px rgba(0,0,0,.25);}"
                       ".vnspeedbutton.vnflat:not(.is-down):not(:hover){background-color:transparent;"
                       "border-color:transparent;}</style>")});
    return lines;
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TSpeedButton* control = speedButton(ACtrl);
    const QString name = vnFullName(control);
    QString attrs = vnCommonAttrs(control, control->Flat() ? QStringLiteral("vnspeedbutton vnflat")
                                                           : QStringLiteral("vnspeedbutton"));
    attrs += QLatin1String(" :class=\"{'is-down':") + name + QLatin1String("__down}\" :disabled=\"!") + name
             + QLatin1String("__ena\" @click=\"")
             + vnEventCall(control, QLatin1String("this.") + name + QLatin1String("__down"), QStringLiteral("onclick"))
             + QLatin1Char('"');
    if (control->OnDblClick)
        attrs += QLatin1String(" @dblclick.native=\"")
                 + vnEventCall(control, QLatin1String("this.") + name + QLatin1String("__down"), QStringLiteral("ondblclick"))
                 + QLatin1Char('"');
    return vnLinesText({QLatin1String("<el-button") + attrs + QLatin1String(">{{") + name
                        + QLatin1String("__cap}}</el-button>")});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TSpeedButton* control = speedButton(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TSpeedButton* control = speedButton(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

// describe reads the control's own state and its font in force, nothing else.
VORNA_EXPORT bool vnStatementsFollowStamps()
{
    return true;
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TSpeedButton* control = speedButton(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TSpeedButton* control = speedButton(ACtrl);
    if (control->Enabled())
        vnCommonEvent(control, vnReadEvent(AData));  // onclick: TSpeedButton::Click works out Down
    return QString();
}
