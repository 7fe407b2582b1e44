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

template <class TWriter>
void describe(const TCheckBox* ABox, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clBtnFace;
    options.PlainFontColor = clWindowText;
    options.Extra = ABox->Alignment() == taLeftJustify
                        ? "display:flex;align-items:center;flex-direction:row-reverse;justify-content:flex-end;"
                        : "display:flex;align-items:center;";
    AOut.Control(ABox, options);
    AOut.Text("cap", ABox->Caption());
    AOut.Bool("chk", ABox->Checked());
    AOut.Bool("gry", ABox->State() == cbGrayed);
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    // The same for every control of the class: built once.
    static const QString lines = vnLinesText(QStringList{vnBaseStyleLine(),
                                                  QStringLiteral("<style>.vncheckbox .el-checkbox__label{color:inherit;font-size:inherit;"
                                                                 "font-family:inherit;padding-left:6px;}</style>")});
    return lines;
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
    const TCheckBox* control = checkBox(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TCheckBox* control = checkBox(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TCheckBox* control = checkBox(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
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
