/*
 * Flattens a menu tree into a numbered list and maps browser events back onto it. One preorder
 * walk feeds both the state value and the lookup of a clicked index, so a number means the same
 * item in both while the menu stays unchanged. The script expressions read the pairs that the
 * state value holds.
 */
#include "vnVclsMenu.h"

#include "vnMenus.h"

QList<TVNMenuEntry> vnMenuEntries(const TMenu* AMenu)
{
    QList<TVNMenuEntry> entries;
    if (!AMenu || !AMenu->Items())
        return entries;
    // Preorder without recursion: a stack of (item, depth), children pushed in reverse.
    QList<TVNMenuEntry> stack;
    const TMenuItem* root = AMenu->Items();
    // For top-level A (with A1 and A2) and B the stack starts as B, A; taking A pushes A2, A1, so
    // the result is A, A1, A2, B.
    for (int i = root->Count() - 1; i >= 0; --i)
        stack.append({root->Items(i), 1});
    while (!stack.isEmpty()) {
        const TVNMenuEntry entry = stack.takeLast();
        entries.append(entry);
        // An item at the depth limit is still listed; its sub-items are not and get no index.
        if (entry.Depth >= kVnMenuMaxDepth)
            continue;
        for (int i = entry.Item->Count() - 1; i >= 0; --i)
            stack.append({entry.Item->Items(i), entry.Depth + 1});
    }
    return entries;
}

QString vnMenuCaption(const QString& ACaption)
{
    QString text;
    text.reserve(ACaption.size());
    for (qsizetype i = 0; i < ACaption.size(); ++i) {
        if (ACaption.at(i) != QLatin1Char('&')) {
            text += ACaption.at(i);
            continue;
        }
        // "Save && E&xit" becomes "Save & Exit"; a single mark at the very end is dropped too.
        if (i + 1 < ACaption.size() && ACaption.at(i + 1) == QLatin1Char('&')) {
            text += QLatin1Char('&');
            ++i;
        }
    }
    return text;
}

std::string vnMenuItemsValue(const TMenu* AMenu)
{
    std::string value;
    value.push_back('[');
    bool first = true;
    for (const TVNMenuEntry& entry : vnMenuEntries(AMenu)) {
        const TMenuItem* item = entry.Item;
        if (!first)
            value.push_back(',');
        first = false;
        value.append("[\"");
        vnAppendScriptString(value, vnMenuCaption(item->Caption()));
        value.append("\",");
        // These are the item's own properties: enabled and visible but unchecked gives 3, even
        // below a hidden parent.
        const int flags = (item->Enabled() ? 1 : 0) | (item->Visible() ? 2 : 0) | (item->Checked() ? 4 : 0);
        value += std::to_string(flags);
        value.push_back(']');
    }
    value.push_back(']');
    return value;
}

QString vnMenuItemExpr(const QString& AName, int AIndex, char AWhat)
{
    // An index past the array yields the fallback pair, so the caption is empty and each flag
    // tests as 0.
    const QString item = QLatin1Char('(') + AName + QLatin1String("__items[") + QString::number(AIndex)
                         + QLatin1String("]||['',0])");
    switch (AWhat) {
    case 'c': return item + QLatin1String("[0]");
    case 'e': return QLatin1Char('(') + item + QLatin1String("[1]&1)");
    case 'v': return QLatin1Char('(') + item + QLatin1String("[1]&2)");
    default: return QLatin1Char('(') + item + QLatin1String("[1]&4)");
    }
}

namespace {

void refuse(const TMenu* AMenu, const QString& AReason)
{
    vnDebugMsg(QLatin1String(" -> event refused by ") + vnFullName(AMenu) + QLatin1String(": ") + AReason);
}

} // namespace

void vnMenuEvent(TMenu* AMenu, const QString& AData)
{
    const TVNEventMessage message = vnReadEvent(AData);
    if (message.Event == QLatin1String("onpopup")) {
        if (auto* popup = qobject_cast<TPopupMenu*>(AMenu))
            vnFire(popup->OnPopup, popup);
        return;
    }
    if (message.Event != QLatin1String("onclick"))
        return;
    const QList<TVNMenuEntry> entries = vnMenuEntries(AMenu);
    int index = -1;
    if (!vnReadInt(message.Value, index) || index < 0 || index >= entries.size()) {
        refuse(AMenu, QStringLiteral("no item with the index \"%1\"").arg(message.Value.left(40)));
        return;
    }
    TMenuItem* item = entries.at(index).Item;
    if (item->IsLine()) {
        refuse(AMenu, QStringLiteral("item %1 is a separator").arg(index));
        return;
    }
    // Climbs through the parents and stops at the root, whose own state is not tested.
    for (const TMenuItem* at = item; at && at->Parent(); at = at->Parent()) {
        if (!at->Enabled() || !at->Visible()) {
            refuse(AMenu, QStringLiteral("item %1 is disabled or hidden").arg(index));
            return;
        }
    }
    item->Click();
}
