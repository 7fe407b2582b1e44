/*
 * Keeps the columns and items of a list view and its selection, which is a single index,
 * FItemIndex. Items store no position but look themselves up in their list. Inserting and deleting
 * items shift FItemIndex so that it stays with the same item, without firing events; SelectItem
 * changes it and reports the change.
 */
#include "vnListView.h"

// --- columns ---

int TListColumn::Index() const
{
  return FOwner->IndexOf(this);
}

TListColumns::~TListColumns()
{
  Clear();
}

TListColumn* TListColumns::Add()
{
  auto* column = new TListColumn(this);
  FItems.append(column);
  return column;
}

void TListColumns::Delete(int AIndex)
{
  if (AIndex >= 0 && AIndex < FItems.size())
    delete FItems.takeAt(AIndex);
}

void TListColumns::Clear()
{
  qDeleteAll(FItems);
  FItems.clear();
}

// --- items ---

TListView* TListItem::ListView() const
{
  return FOwner->Owner();
}

int TListItem::Index() const
{
  return FOwner->IndexOf(this);
}

bool TListItem::Selected() const
{
  return ListView() && ListView()->ItemIndex() >= 0 && ListView()->Selected() == this;
}

void TListItem::SetSelected(bool v)
{
  if (!ListView())
    return;
  // Deselecting an item that is not the selected one leaves the selection alone.
  if (v)
    ListView()->SetItemIndex(Index());
  else if (Selected())
    ListView()->SetItemIndex(-1);
}

void TListItem::MakeVisible(bool)
{
  TListView* view = ListView();
  if (!view)
    return;
  const int index = Index();
  const int rows = view->VisibleRowCount();
  // Scrolls by whole pages: with 10 visible rows, item 23 out of view puts item 20 at the top.
  if (index >= 0 && (index < view->TopIndex() || index >= view->TopIndex() + rows))
    view->SetTopIndex(index - index % rows);
}

void TListItem::Delete()
{
  // This item is destroyed by the call, so nothing may touch it afterwards.
  FOwner->Delete(Index());
}

TListItems::~TListItems()
{
  qDeleteAll(FItems);
}

TListItem* TListItems::Add()
{
  return Insert(Count());
}

TListItem* TListItems::Insert(int AIndex)
{
  const int at = qBound(0, AIndex, Count());
  auto* item = new TListItem(this);
  FItems.insert(at, item);
  // With item 2 selected, inserting at 2 moves the selection to 3; inserting at 3 leaves it.
  if (FOwner && FOwner->FItemIndex >= at)
    ++FOwner->FItemIndex;
  return item;
}

void TListItems::Delete(int AIndex)
{
  if (AIndex < 0 || AIndex >= Count())
    return;
  delete FItems.takeAt(AIndex);
  if (!FOwner)
    return;
  if (FOwner->FItemIndex == AIndex)
    FOwner->FItemIndex = -1;
  else if (FOwner->FItemIndex > AIndex)
    --FOwner->FItemIndex;
}

void TListItems::Clear()
{
  qDeleteAll(FItems);
  FItems.clear();
  if (FOwner)
    FOwner->FItemIndex = -1;
}

// --- the view ---

TListView::TListView(TComponent* AOwner) : TWinControl(AOwner), FItems(this)
{
  SetColor(clWindow);
  SetTabStop(true);
  SetWidth(250);
  SetHeight(150);
}

TListView::~TListView() = default;

void TListView::SelectItem(int AIndex)
{
  Changed();
  const int index = (AIndex >= 0 && AIndex < FItems.Count()) ? AIndex : -1;
  if (index == FItemIndex)
    return;
  // Fetched before FItemIndex changes, while the old selection can still be found.
  TListItem* old = Selected();
  FItemIndex = index;
  // Going from item 2 to 5 reports 2 as deselected, then 5 as selected; both handlers already see
  // the new index.
  if (OnSelectItem && old)
    OnSelectItem(this, old, false);
  if (OnSelectItem && index >= 0)
    OnSelectItem(this, FItems.Item(index), true);
}

void TListView::ColumnClick(TListColumn* AColumn)
{
  if (OnColumnClick)
    OnColumnClick(this, AColumn);
}
