// TCheckBox: an Element UI check box bound to Checked; a grey state shows as indeterminate. The
// browser posts "onclick" with the new state ("true"/"false").
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

TCheckBox* checkBox(TComponent* ACtrl)
{
    auto* control = qobject_cast<TCheckBox*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntcheckbox: not a TCheckBox");
    return control;
}

TVNState state(const TCheckBox* ABox)
{
    TVNStyleOptions options;
    options.PlainColor = clBtnFace;
    options.PlainFontColor = clWindowText;
    options.Extra = QStringLiteral("display:flex;align-items:center;");
    if (ABox->Alignment() == taLeftJustify)
        options.Extra += QLatin1String("flex-direction:row-reverse;justify-content:flex-end;");
    TVNState entries = vnControlState(ABox, options);
    entries << TVNStateEntry{vnKey(ABox, "cap"), vnJsText(ABox->Caption())}
            << TVNStateEntry{vnKey(ABox, "chk"), vnJsBool(ABox->Checked())}
            << TVNStateEntry{vnKey(ABox, "gry"), vnJsBool(ABox->State() == cbGrayed)};
    return entries;
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    return vnLinesText({vnBaseStyleLine(),
                        QStringLiteral("<style>.vncheckbox .el-checkbox__label{color:inherit;font-size:inherit;"
                                       "font-family:inherit;padding-left:6px;}</style>")});
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TCheckBox* control = checkBox(ACtrl);
    const QString name = vnFullName(control);
    QString attrs = vnCommonAttrs(control, QStringLiteral("vncheckbox"));
    attrs += QLatin1String(" v-model=\"") + name + QLatin1String("__chk\" :indeterminate=\"") + name
             + QLatin1String("__gry\" :disabled=\"!") + name + QLatin1String("__ena\" @change=\"")
             + vnEventCall(control, QLatin1String("this.") + name + QLatin1String("__chk"), QStringLiteral("onclick"))
             + QLatin1Char('"');
    return vnLinesText({QLatin1String("<el-checkbox") + attrs + QLatin1String(">{{") + name
                        + QLatin1String("__cap}}</el-checkbox>")});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    return vnDataText(state(checkBox(ACtrl)));
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    return vnActionText(state(checkBox(ACtrl)));
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, std::vector<std::string>& ALines)
{
    vnAppendActionLines(state(checkBox(ACtrl)), ALines);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TCheckBox* control = checkBox(ACtrl);
    if (!control->Enabled())
        return QString();
    const TVNEventMessage message = vnReadEvent(AData);
    if (message.Event == QLatin1String("onclick") || message.Event == QLatin1String("onchange")) {
        control->SetChecked(vnTextToBool(message.Value));  // fires OnClick when the state changes
        return QString();
    }
    vnCommonEvent(control, message);
    return QString();
}
