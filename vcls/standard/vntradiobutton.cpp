// TRadioButton: an Element UI radio bound to Checked. Clicking it posts "onclick" with "true";
// the server checks it, which unchecks the other radio buttons of the same parent and fires
// OnClick, and the answer brings their new state. A person cannot uncheck a radio button.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

TRadioButton* radioButton(TComponent* ACtrl)
{
    auto* control = qobject_cast<TRadioButton*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntradiobutton: not a TRadioButton");
    return control;
}

template <class TWriter>
void describe(const TRadioButton* AButton, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clBtnFace;
    options.PlainFontColor = clWindowText;
    options.Extra = AButton->Alignment() == taLeftJustify
                        ? "display:flex;align-items:center;flex-direction:row-reverse;justify-content:flex-end;"
                        : "display:flex;align-items:center;";
    AOut.Control(AButton, options);
    AOut.Text("cap", AButton->Caption());
    AOut.Bool("chk", AButton->Checked());
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    // The same for every control of the class: built once.
    static const QString lines = vnLinesText(QStringList{vnBaseStyleLine(),
                                                  QStringLiteral("<style>.vnradiobutton.el-radio{margin-right:0;}"
                                                                 ".vnradiobutton .el-radio__label{color:inherit;font-size:inherit;"
                                                                 "font-family:inherit;padding-left:6px;}</style>")});
    return lines;
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TRadioButton* control = radioButton(ACtrl);
    const QString name = vnFullName(control);
    QString attrs = vnCommonAttrs(control, QStringLiteral("vnradiobutton"));
    attrs += QLatin1String(" v-model=\"") + name + QLatin1String("__chk\" :label=\"true\" :disabled=\"!") + name
             + QLatin1String("__ena\" @change=\"")
             + vnEventCall(control, QLatin1String("this.") + name + QLatin1String("__chk"), QStringLiteral("onclick"))
             + QLatin1Char('"');
    return vnLinesText({QLatin1String("<el-radio") + attrs + QLatin1String(">{{") + name
                        + QLatin1String("__cap}}</el-radio>")});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TRadioButton* control = radioButton(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TRadioButton* control = radioButton(ACtrl);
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
    const TRadioButton* control = radioButton(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TRadioButton* control = radioButton(ACtrl);
    if (!control->Enabled())
        return QString();
    const TVNEventMessage message = vnReadEvent(AData);
    if (message.Event == QLatin1String("onclick") || message.Event == QLatin1String("onchange")) {
        if (!vnTextToBool(message.Value)) {
            vnRefuseEvent(control, QStringLiteral("a radio button is only ever checked by a click"));
            return QString();
        }
        if (control->Checked())
            control->Click();  // checked already: a plain click, as on the desktop
        else
            control->SetChecked(true);  // unchecks the others of its parent, fires OnClick
        return QString();
    }
    vnCommonEvent(control, message);
    return QString();
}
