/*
 * Builds a tree of menu items that lives beside component ownership: an item's parent link and the
 * parent's child list are kept in step by Insert, Remove and the destructor. Add goes through
 * Insert, which holds the tree rules. Each menu makes a root item and marks it with itself, so an
 * item finds its menu by climbing to the root.
 */
#include "vnMenus.h"

// --- TMenuItem ---

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem()
{
  // Sub-items go with the item, as on the desktop.
  while (!FItems.isEmpty())
    delete FItems.last();
  // Leaving the parent's list is also what ends the loop above when the parent is the one being
  // destroyed: each deleted sub-item shortens that list.
  if (FParentItem)
    FParentItem->FItems.removeOne(this);
}

void TMenuItem::SetChecked(bool v)
{
  Changed();
  FChecked = v;
  if (!v || !FRadioItem || !FParentItem)
    return;
  // Siblings are cleared directly, not through SetChecked, and stamped one by one; items of
  // another GroupIndex keep their check.
  for (TMenuItem* sibling : FParentItem->FItems)
    if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex) {
      sibling->FChecked = false;
      sibling->Changed();
    }
}

int TMenuItem::MenuIndex() const
{
  return FParentItem ? int(FParentItem->FItems.indexOf(const_cast<TMenuItem*>(this))) : -1;
}

void TMenuItem::Add(TMenuItem* AItem)
{
  Changed();
  Insert(Count(), AItem);
}

void TMenuItem::Insert(int AIndex, TMenuItem* AItem)
{
  Changed();
  if (!AItem || AItem == this)
    return;
  for (const TMenuItem* p = this; p; p = p->FParentItem)
    if (p == AItem)
      return;  // an item cannot go below itself
  // Unlinking comes before the index is bounded, because Count() may shrink. Moving the first of
  // three items to index 3 under the same parent leaves two, so it lands at index 2, the end.
  if (AItem->FParentItem)
    AItem->FParentItem->Remove(AItem);
  FItems.insert(qBound(0, AIndex, Count()), AItem);
  AItem->FParentItem = this;
}

void TMenuItem::Remove(TMenuItem* AItem)
{
  if (AItem && AItem->FParentItem == this) {
    FItems.removeOne(AItem);
    AItem->FParentItem = nullptr;
  }
}

TMenuItem* TMenuItem::Find(const QString& ACaption) const
{
  for (TMenuItem* item : FItems)
    if (item->FCaption.compare(ACaption, Qt::CaseInsensitive) == 0)
      return item;
  return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const
{
  const TMenuItem* root = this;
  while (root->FParentItem)
    root = root->FParentItem;
  return root->FMenu;
}

void TMenuItem::Click()
{
  if (OnClick)
    OnClick(this);
}

// --- menus ---

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(this))
{
  FItems->FMenu = this;
}

TMenu::~TMenu() = default;  // the root item is owned and goes with the menu

TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
TMainMenu::~TMainMenu() = default;

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int, int)
{
  if (OnPopup)
    OnPopup(this);
}
