// TCheckListBox: the items as a column of Element UI check boxes in an el-checkbox-group, the
// ItemIndex item highlighted. Ticking a box posts "onclickcheck" with "index,1" (or ",0"): the
// item is selected, checked as sent, and OnClickCheck then OnClick run. A click beside a box
// posts "onclick" with the index (ItemIndex, then OnClick). An index outside the items, a
// disabled item or a flag other than 0 and 1 changes nothing and sends the state again.
#include "vnVclsExports.h"

namespace {

// The cast rejects null and other classes alike, so the helpers below can take a typed pointer and
// leave out the test.
TCheckListBox* control(TComponent* ACtrl)
{
    auto* box = qobject_cast<TCheckListBox*>(ACtrl);
    if (!box)
        throw std::invalid_argument("vntchecklistbox: not a TCheckListBox");
    return box;
}

// Checked and disabled items travel as lists of indices next to the item texts, not as a flag on
// each item. The el-checkbox-group needs the checked list in this form for its v-model.
template <class TWriter>
void describe(const TCheckListBox* ABox, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clWindow;
    options.Extra = "overflow-y:auto;border:1px solid #dcdfe6;border-radius:2px;";
    AOut.Control(ABox, options);
    AOut.TextArray("items", ABox->Items());
    // Both arrays are built by hand as text. With items 0 and 2 of three checked, the text grows
    // from "[" to "[0", then "[0,2", and the closing bracket makes "[0,2]". With none it becomes
    // "[]".
    std::string checked = "[";
    std::string disabled = "[";
    for (int i = 0; i < ABox->Items().size(); ++i) {
        // A size above 1 means an index already follows the bracket, so a comma is due; the first
        // index gets none.
        if (ABox->Checked(i))
            checked.append(checked.size() > 1 ? "," : "").append(std::to_string(i));
        if (!ABox->ItemEnabled(i))
            disabled.append(disabled.size() > 1 ? "," : "").append(std::to_string(i));
    }
    // The indices are written as numbers without quotes. The markup compares them with the numeric
    // v-for index, as the box label and in __dis.indexOf(index), and indexOf does not match "2"
    // with 2.
    AOut.Entry(vnStateKey(ABox, "chk"), checked + "]");
    AOut.Entry(vnStateKey(ABox, "dis"), disabled + "]");
    AOut.Int("idx", ABox->ItemIndex());
}

const TVNKeptLines& keptExtra()
{
    static const TVNKeptLines lines(QStringList{
        vnBaseStyleLine(),
        QStringLiteral("<style>.vnchecklistitem{padding:0 4px;white-space:nowrap;overflow:hidden;cursor:default;}"
                       ".vnchecklistitem .el-checkbox{font:inherit;color:inherit;}.vnchecklistitem.vnchecklistsel{"
                       "background-color:#ecf5ff;}</style>")});
    return lines;
}

QStringList headLines(TCheckListBox* ABox)
{
    const QString n = vnFullName(ABox);
    // A height of zero or less becomes 1px, so a row never collapses. The same value is used as
    // line-height, which centres the single line of text in the row.
    const QString height = QString::number(qMax(1, ABox->ItemHeight())) + QLatin1String("px");
    // The .self modifier lets only clicks on the row itself through. A click on the box or its
    // label goes to __check alone, so one tick does not post "onclick" as well.
    QString item = QLatin1String("<div v-for=\"(item, index) in ") + n
                   + QLatin1String("__items\" :key=\"index\" class=\"vnchecklistitem\" :class=\"{vnchecklistsel: index == ") + n
                   + QLatin1String("__idx}\" style=\"height:") + height + QLatin1String(";line-height:") + height
                   + QLatin1String(";\" @click.self=\"") + n + QLatin1String("__pick(index, $event)\"");
    // Wired only when OnDblClick is assigned. The third argument replaces the 'onclick' that
    // __pick uses by default.
    if (ABox->OnDblClick)
        item += QLatin1String(" @dblclick.self=\"") + n + QLatin1String("__pick(index, $event, 'ondblclick')\"");
    item += QLatin1String("><el-checkbox :label=\"index\" :disabled=\"") + n + QLatin1String("__dis.indexOf(index) >= 0\" @change=\"")
            + n + QLatin1String("__check(index, $event)\">{{item}}</el-checkbox></div>");
    return {QLatin1String("<div") + vnCommonAttrs(ABox, QStringLiteral("vnchecklistbox")) + QLatin1Char('>'),
            QLatin1String("<el-checkbox-group v-model=\"") + n + QLatin1String("__chk\" :disabled=\"!") + n + QLatin1String("__ena\">"),
            item, QStringLiteral("</el-checkbox-group>"), QStringLiteral("</div>")};
}

// Two browser methods, each ending in a comma so that they can stand in a list of methods. Both
// set __idx at once, so the highlight moves before the server has answered. For index 3, __pick
// sends "3" and __check sends "3,1" when ticked or "3,0" when cleared.
QStringList methodsLines(TCheckListBox* ABox)
{
    const QString n = vnFullName(ABox);
    const QString t = QLatin1String("this.") + n;
    const QString handle = vnEventHandle(ABox);
    return {n + QLatin1String("__pick(index, e, what) {if (!") + t + QLatin1String("__ena) {return;}") + t
                + QLatin1String("__idx = index;this.vnevent(e,'") + n + QLatin1String("',JSON.stringify(String(index)),what || 'onclick',")
                + handle + QLatin1String(");},"),
            n + QLatin1String("__check(index, on) {") + t + QLatin1String("__idx = index;this.vnevent(null,'") + n
                + QLatin1String("',JSON.stringify(index + ',' + (on ? 1 : 0)),'onclickcheck',") + handle + QLatin1String(");},")};
}

// Cuts the echoed value to 40 characters, so an overlong message does not swell the refusal text.
QString quoted(const QString& AValue)
{
    return QLatin1Char('"') + AValue.left(40) + QLatin1Char('"');
}

void applyEvent(TCheckListBox* ABox, const TVNEventMessage& AMessage)
{
    const QString& e = AMessage.Event;
    if (e == QLatin1String("onclickcheck")) {
        // "3,1" splits into index 3 and flag "1". "3,1,0" splits at the first comma into 3 and
        // "1,0", which is neither flag and is refused.
        const qsizetype comma = AMessage.Value.indexOf(QLatin1Char(','));
        int index = -1;
        const QString flag = comma < 0 ? QString() : AMessage.Value.mid(comma + 1).trimmed();
        // The order matters: the comma test comes first, so left() is not called with -1, and the
        // range is settled before ItemEnabled and the setters below use the index.
        if (comma < 0 || !vnReadInt(AMessage.Value.left(comma), index) || index < 0 || index >= ABox->Items().size()
            || (flag != QLatin1String("0") && flag != QLatin1String("1"))) {
            vnRefuseEvent(ABox, QLatin1String("no item and check ") + quoted(AMessage.Value));
            return;
        }
        if (!ABox->ItemEnabled(index)) {
            vnRefuseEvent(ABox, QStringLiteral("item %1 is disabled").arg(index));
            return;
        }
        // Selection and check mark are both set before the two click calls, so the handlers
        // already see the new state.
        ABox->SetItemIndex(index);
        ABox->SetChecked(index, flag == QLatin1String("1"));
        ABox->ClickCheck();
        ABox->Click();
        return;
    }
    if (e == QLatin1String("onclick") || e == QLatin1String("ondblclick")) {
        int index = -1;
        // index starts at -1 and must be a real item: a box with three items takes 0 to 2 and
        // refuses the rest, so a click cannot clear the selection.
        if (!vnReadInt(AMessage.Value, index) || index < 0 || index >= ABox->Items().size()) {
            vnRefuseEvent(ABox, QLatin1String("no item ") + quoted(AMessage.Value));
            return;
        }
        // A double click selects its item first too, so OnDblClick can rely on ItemIndex.
        ABox->SetItemIndex(index);
        if (e == QLatin1String("ondblclick"))
            ABox->DblClick();
        else
            ABox->Click();
        return;
    }
    vnCommonEvent(ABox, AMessage);
}

} // namespace

// The helpers above have no other caller here; the entry points come from this macro. It has to
// stand after them, and their names and signatures must stay in step with it.
VN_RENDERER_EXPORTS(TCheckListBox)
