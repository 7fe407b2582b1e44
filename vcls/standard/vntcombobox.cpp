// TComboBox: an Element UI select over the items, bound to the combo's text. A drop-down combo
// (csDropDown, csSimple) also takes typed text; a drop-down list only its items. The browser posts
// "onchange" with the chosen text.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

// Typed access for the entry points; anything but a TComboBox, null included, throws.
TComboBox* comboBox(TComponent* ACtrl)
{
    auto* control = qobject_cast<TComboBox*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntcombobox: not a TComboBox");
    return control;
}

// The one rule for whether free text is allowed. headLines uses it to offer typing and vnGetEvent
// to accept it, so a change here moves both sides together.
bool takesText(const TComboBox* ABox)
{
    return ABox->Style() == csDropDown || ABox->Style() == csSimple;
}

// The entries are the same whether AOut collects data lines, action text or statements. The markup
// binds "val" to the select, loops over "items" and shows "tip" as the placeholder.
template <class TWriter>
void describe(const TComboBox* ABox, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clWindow;
    AOut.Control(ABox, options);
    AOut.Text("val", ABox->Text());
    AOut.TextArray("items", ABox->Items());
    AOut.Int("idx", ABox->ItemIndex());
    AOut.Text("tip", ABox->TextHint());
}

} // namespace

namespace {
// Held for the life of the program and shared by vnGetExtra and vnAppendLines.
const TVNKeptLines& keptExtra()
{
    // The same for every control of the class: built once.
    static const TVNKeptLines lines(QStringList{vnBaseStyleLine(),
                                                  QStringLiteral("<style>.vncombobox .el-input{height:100%;}.vncombobox .el-input__inner{"
                                                                 "height:100%;line-height:normal;padding:0 24px 0 4px;border-radius:2px;}"
                                                                 ".vncombobox .el-input__icon{line-height:1;display:inline-flex;"
                                                                 "align-items:center;height:100%;}</style>")});
    return lines;
}
} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    return keptExtra().Json();
}

// Gives three lines: the opening select tag, one option template that Vue repeats for each item,
// and the closing tag.
static QStringList headLines(TComponent* ACtrl)
{
    TComboBox* control = comboBox(ACtrl);
    const QString name = vnFullName(control);
    QString attrs = vnCommonAttrs(control, QStringLiteral("vncombobox"));
    attrs += QLatin1String(" v-model=\"") + name + QLatin1String("__val\" :disabled=\"!") + name
             + QLatin1String("__ena\"");
    attrs += QLatin1String(" :placeholder=\"") + name + QLatin1String("__tip\"");
    // allow-create turns typed text into a value and works only together with filterable;
    // default-first-option lets Enter take the first match. These are fixed attributes, so they
    // reflect Style as it was when the tag was built.
    if (takesText(control))
        attrs += QLatin1String(" filterable allow-create default-first-option");
    attrs += QLatin1String(" @change=\"") + vnEventCall(control, QLatin1String("this.") + name + QLatin1String("__val"), QStringLiteral("onchange")) + QLatin1Char('"');
    // Label and value are both the item text, so the browser posts text and not a position. The
    // key is the index because two items may have the same text, and Vue needs distinct keys.
    return QStringList({QLatin1String("<el-select") + attrs + QLatin1Char('>'),
                        QLatin1String("<el-option v-for=\"(item, index) in ") + name
                            + QLatin1String("__items\" :key=\"index\" :label=\"item\" :value=\"item\"></el-option>"),
                        QStringLiteral("</el-select>")});
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    return vnLinesText(headLines(ACtrl));
}

// Leaves lines already in the vector untouched and adds this control's entries behind them.
static void appendData(TComponent* ACtrl, std::vector<std::string>& lines)
{
    const TComboBox* control = comboBox(ACtrl);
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
    // Takes the whole state from describe, not just what changed last.
    const TComboBox* control = comboBox(ACtrl);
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

// The same entries as vnGetAction, written into the list the caller passes in.
VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TComboBox* control = comboBox(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TComboBox* control = comboBox(ACtrl);
    // A disabled combo ends here, so neither its selection nor its text can be changed by a late
    // message.
    if (!control->Enabled())
        return QString();
    const TVNEventMessage message = vnReadEvent(AData);
    if (message.Event == QLatin1String("onchange") || message.Event == QLatin1String("onselect")) {
        // Taken before the setters run, since it is the only record of the old text for the
        // comparison at the end.
        const QString before = control->Text();
        // Finds the first item equal to the text, or -1. With the items "A", "B", "B", a choice of
        // the last one posts "B" and selects index 1.
        const int index = int(control->Items().indexOf(message.Value));
        if (index >= 0) {
            control->SetItemIndex(index);
            // Select runs whenever the text matches an item, even the current one. Picking "Red"
            // while "Red" is shown calls Select but not Change.
            control->Select();
        } else if (takesText(control)) {
            // Reached only by text that is no item, in a style that allows typing.
            control->SetText(message.Value);
        } else {
            return QString();  // a drop-down list takes nothing but its items
        }
        // Compares the control's text and not the message, so Change follows what the setters
        // really left in the control.
        if (control->Text() != before)
            control->Change();
        return QString();
    }
    vnCommonEvent(control, message);
    return QString();
}

// Routes the three parts to the helpers behind vnGetExtra, vnGetHead and vnGetData. The vector
// only grows, and a part not listed returns false without touching it.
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
