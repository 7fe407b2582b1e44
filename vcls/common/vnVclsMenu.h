// What the two menu renderers (vntmainmenu, vntpopupmenu) share: the items of a menu in a fixed
// order, their state as one data entry, the markup of an item's caption, and the click on an item.
//
// Items are numbered in preorder (an item, then its sub-items), the invisible root left out; the
// number is the item's index in the browser. The state entry <menu>__items holds one pair per
// item, [caption, flags] with flags 1 enabled, 2 visible, 4 checked, so a change of any item
// sends the one statement of its menu.
#pragma once

#include "vnVclsKit.h"

#include <QList>

class TMenu;
class TMenuItem;

// Deeper sub-menus than this are left out of the page (a tree is the application's own, but a
// page cannot show such a tree anyway).
inline constexpr int kVnMenuMaxDepth = 16;

// The items in preorder with their depth (1 for the top-level items).
struct TVNMenuEntry
{
    TMenuItem* Item;
    int Depth;
};
QList<TVNMenuEntry> vnMenuEntries(const TMenu* AMenu);

// The caption as shown: "&" marks of accelerator keys taken out ("&&" is one "&").
QString vnMenuCaption(const QString& ACaption);

// Appends the state entry of the menu to the writer.
template <class TWriter>
void vnDescribeMenu(const TMenu* AMenu, TWriter& AOut);

// Script expressions over the entry for item AIndex: caption, enabled, visible, checked (safe
// when the entry has fewer items than the page, after the application removed some).
QString vnMenuItemExpr(const QString& AName, int AIndex, char AWhat);

// Applies "onclick" (value: the item's index) and, for popup menus, "onpopup". An index outside
// the items, a separator, or an item that is (or lies below) a disabled or hidden item runs
// nothing; the refusal is logged.
void vnMenuEvent(TMenu* AMenu, const QString& AData);

// --- the template, for both writers ---

// The value of the state entry: [["caption",flags],...] as a script literal, in UTF-8.
std::string vnMenuItemsValue(const TMenu* AMenu);

template <class TWriter>
void vnDescribeMenu(const TMenu* AMenu, TWriter& AOut)
{
    std::string key;
    vnAppendFullName(key, AMenu);
    key.append("__items");
    AOut.Entry(key, vnMenuItemsValue(AMenu));
}
