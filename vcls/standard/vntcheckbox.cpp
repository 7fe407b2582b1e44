// TCheckBox: an Element UI check box bound to Checked; a grey state shows as indeterminate. The
// browser posts "onclick" with the new state ("true"/"false").
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

// Casts or throws; a null component fails the cast as well and ends in the same exception.
TCheckBox* checkBox(TComponent* ACtrl)
{
    auto* control = qobject_cast<TCheckBox*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntcheckbox: not a TCheckBox");
    return control;
}

// Source of the state entries in each output form. The markup depends on three of the keys written
// here: "cap" for the label, "chk" for v-model and "gry" for the indeterminate mark.
template <class TWriter>
void describe(const TCheckBox* ABox, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clBtnFace;
    options.PlainFontColor = clWindowText;
    // taLeftJustify puts the caption to the left of the box, which row-reverse does without
    // changing the markup. In a reversed row the main axis starts at the right, so flex-end is
    // what packs box and caption against the left edge.
    options.Extra = ABox->Alignment() == taLeftJustify
                        ? "display:flex;align-items:center;flex-direction:row-reverse;justify-content:flex-end;"
                        : "display:flex;align-items:center;";
    AOut.Control(ABox, options);
    AOut.Text("cap", ABox->Caption());
    AOut.Bool("chk", ABox->Checked());
    // The grey state has an entry of its own because "chk" is a plain true or false and cannot
    // carry a third state.
    AOut.Bool("gry", ABox->State() == cbGrayed);
}

} // namespace

namespace {
// The label rule makes Element UI's caption inherit colour and font, so that what is set on the
// outer element reaches the text. vnGetExtra and vnAppendLines both draw on this one object.
const TVNKeptLines& keptExtra()
{
    // The same for every control of the class: built once.
    static const TVNKeptLines lines(QStringList{vnBaseStyleLine(),
                                                  QStringLiteral("<style>.vncheckbox .el-checkbox__label{color:inherit;font-size:inherit;"
                                                                 "font-family:inherit;padding-left:6px;}</style>")});
    return lines;
}
} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    return keptExtra().Json();
}

// Builds the single markup line for vnGetHead and for the Head part of vnAppendLines.
static QStringList headLines(TComponent* ACtrl)
{
    TCheckBox* control = checkBox(ACtrl);
    const QString name = vnFullName(control);
    QString attrs = vnCommonAttrs(control, QStringLiteral("vncheckbox"));
    // v-model and the posted value use the same __chk entry: the tick is written there and the
    // change event sends it. With a full name of X, ticking an empty box posts this.X__chk, which
    // is then true.
    attrs += QLatin1String(" v-model=\"") + name + QLatin1String("__chk\" :indeterminate=\"") + name
             + QLatin1String("__gry\" :disabled=\"!") + name + QLatin1String("__ena\" @change=\"")
             + vnEventCall(control, QLatin1String("this.") + name + QLatin1String("__chk"), QStringLiteral("onclick"))
             + QLatin1Char('"');
    return QStringList({QLatin1String("<el-checkbox") + attrs + QLatin1String(">{{") + name
                        + QLatin1String("__cap}}</el-checkbox>")});
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    return vnLinesText(headLines(ACtrl));
}

// Only appends, so the caller may pass a vector that already holds lines.
static void appendData(TComponent* ACtrl, std::vector<std::string>& lines)
{
    const TCheckBox* control = checkBox(ACtrl);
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
    // The const pointer fits the job: producing the state only reads the control.
    const TCheckBox* control = checkBox(ACtrl);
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
    // Writes into the caller's statement list, so several controls can share one list without
    // joining texts.
    const TCheckBox* control = checkBox(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TCheckBox* control = checkBox(ACtrl);
    // Must come before the message is used, since SetChecked below would change the control
    // whatever its Enabled says.
    if (!control->Enabled())
        return QString();
    const TVNEventMessage message = vnReadEvent(AData);
    // Both names are taken as a change of state and end here. Sending them on to vnCommonEvent as
    // well would handle one tick twice. The message carries the wanted state and not a request to
    // toggle, so receiving "true" twice still leaves the box checked.
    if (message.Event == QLatin1String("onclick") || message.Event == QLatin1String("onchange")) {
        control->SetChecked(vnTextToBool(message.Value));  // fires OnClick when the state changes
        return QString();
    }
    // Whatever is not a change of state, such as focus events, takes the common path.
    vnCommonEvent(control, message);
    return QString();
}

// The parts handled here come from the same helpers as the vnGet functions, so both routes give
// the same lines. Another part returns false and leaves ALines alone.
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
