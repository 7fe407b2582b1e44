// TSpinEdit: an Element UI number input with its up and down buttons on the right, bound to
// Value, stepping by Increment inside MinValue..MaxValue (the whole int range when there are no
// limits). A step or a typed number posts "onchange" with the value; the server sets Value, which
// fires OnChange. A value that is no whole number or lies outside the limits changes nothing and
// sends the state again, as does any value for a read-only spin edit.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

#include <climits>

namespace {

TSpinEdit* spinEdit(TComponent* ACtrl)
{
    auto* control = qobject_cast<TSpinEdit*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntspinedit: not a TSpinEdit");
    return control;
}

bool hasLimits(const TSpinEdit* AEdit)
{
    return AEdit->MinValue() != AEdit->MaxValue();
}

template <class TWriter>
void describe(const TSpinEdit* AEdit, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clWindow;
    options.PlainFontColor = clWindowText;
    AOut.Control(AEdit, options);
    AOut.Int("val", AEdit->Value());
    AOut.Int("min", hasLimits(AEdit) ? qMin(AEdit->MinValue(), AEdit->MaxValue()) : INT_MIN);
    AOut.Int("max", hasLimits(AEdit) ? qMax(AEdit->MinValue(), AEdit->MaxValue()) : INT_MAX);
    AOut.Int("inc", AEdit->Increment());
    AOut.Bool("ro", AEdit->ReadOnly());
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    // The same for every control of the class: built once. The input fills the control's box.
    static const QString lines = vnLinesText(QStringList{
        vnBaseStyleLine(),
        QStringLiteral("<style>.vnspinedit.el-input-number{line-height:normal;}.vnspinedit .el-input,"
                       ".vnspinedit .el-input__inner{height:100%;}.vnspinedit .el-input__inner{text-align:left;}"
                       ".vnspinedit.is-controls-right .el-input-number__increase,.vnspinedit.is-controls-right "
                       ".el-input-number__decrease{height:calc(50% - 1px);display:flex;align-items:center;"
                       "justify-content:center;line-height:normal;}</style>")});
    return lines;
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TSpinEdit* control = spinEdit(ACtrl);
    const QString name = vnFullName(control);
    const QString value = QLatin1String("this.") + name + QLatin1String("__val");
    QString attrs = vnCommonAttrs(control, QStringLiteral("vnspinedit"));
    attrs += QLatin1String(" v-model=\"") + name + QLatin1String("__val\" :min=\"") + name + QLatin1String("__min\" :max=\"")
             + name + QLatin1String("__max\" :step=\"") + name + QLatin1String("__inc\" :precision=\"0\" :disabled=\"!")
             + name + QLatin1String("__ena || ") + name + QLatin1String("__ro\" controls-position=\"right\" @change=\"")
             + vnEventCall(control, value, QStringLiteral("onchange")) + QLatin1Char('"');
    if (control->OnEnter)
        attrs += QLatin1String(" @focus=\"") + vnEventCall(control, value, QStringLiteral("onenter")) + QLatin1Char('"');
    if (control->OnExit)
        attrs += QLatin1String(" @blur=\"") + vnEventCall(control, value, QStringLiteral("onexit")) + QLatin1Char('"');
    return vnLinesText({QLatin1String("<el-input-number") + attrs + QLatin1String("></el-input-number>")});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TSpinEdit* control = spinEdit(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TSpinEdit* control = spinEdit(ACtrl);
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
    const TSpinEdit* control = spinEdit(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TSpinEdit* control = spinEdit(ACtrl);
    if (!control->Enabled())
        return QString();
    const TVNEventMessage message = vnReadEvent(AData);
    if (message.Event != QLatin1String("onchange")) {
        vnCommonEvent(control, message);
        return QString();
    }
    if (control->ReadOnly()) {
        vnRefuseEvent(control, QStringLiteral("the spin edit is read-only"));
        return QString();
    }
    int value = 0;
    if (!vnReadInt(message.Value, value) || !control->InRange(value)) {
        vnRefuseEvent(control, QStringLiteral("value \"%1\" is outside %2..%3")
                                   .arg(message.Value.left(40))
                                   .arg(control->MinValue())
                                   .arg(control->MaxValue()));
        return QString();
    }
    control->SetValue(value);  // fires OnChange when it changed
    return QString();
}
