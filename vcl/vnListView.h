// TListView: rows of items under column headers (the report style; the page shows every view
// style that way). Each item has a Caption (first column) and SubItems (the columns after it).
// One item at a time is selected: ItemIndex. TopIndex is the first row the page shows.
// Setters fire nothing; the renderer calls SelectItem after the browser picked a row.
#pragma once

#include "vnControls.h"

#include <QList>
#include <QStringList>

class TListView;
class TListItems;
class TListColumns;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

class VORNA_VCL_EXPORT TListColumn
{
public:
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& v) { FCaption = v; }
  int Width() const { return FWidth; }
  void SetWidth(int v) { FWidth = qMax(0, v); }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment v) { FAlignment = v; }
  int Index() const;

private:
  friend class TListColumns;
  explicit TListColumn(TListColumns* AOwner) : FOwner(AOwner) {}
  TListColumns* FOwner;
  QString FCaption;
  int FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
};

class VORNA_VCL_EXPORT TListColumns
{
public:
  TListColumns() = default;
  TListColumns(const TListColumns&) = delete;
  TListColumns& operator=(const TListColumns&) = delete;
  ~TListColumns();

  TListColumn* Add();
  int Count() const { return int(FItems.size()); }
  TListColumn* Items(int AIndex) const { return FItems.value(AIndex); }
  TListColumn* operator[](int AIndex) const { return Items(AIndex); }
  int IndexOf(const TListColumn* AColumn) const { return int(FItems.indexOf(AColumn)); }
  void Delete(int AIndex);
  void Clear();

private:
  QList<TListColumn*> FItems;
};

class VORNA_VCL_EXPORT TListItem
{
public:
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& v) { FCaption = v; }
  QStringList& SubItems() { return FSubItems; }
  const QStringList& SubItems() const { return FSubItems; }
  void SetSubItems(const QStringList& v) { FSubItems = v; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int v) { FImageIndex = v; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool v) { FChecked = v; }
  void* Data() const { return FData; }
  void SetData(void* v) { FData = v; }
  TListItems* Owner() const { return FOwner; }
  TListView* ListView() const;
  // Position in the list (a search through the items).
  int Index() const;
  bool Selected() const;
  void SetSelected(bool v);
  // Moves the list's TopIndex so that the page shows this item.
  void MakeVisible(bool APartialOK = false);
  // Removes the item from the list and frees it.
  void Delete();

private:
  friend class TListItems;
  explicit TListItem(TListItems* AOwner) : FOwner(AOwner) {}
  TListItems* FOwner;
  QString FCaption;
  QStringList FSubItems;
  int FImageIndex = -1;
  bool FChecked = false;
  void* FData = nullptr;
};

class VORNA_VCL_EXPORT TListItems
{
public:
  explicit TListItems(TListView* AOwner) : FOwner(AOwner) {}
  TListItems(const TListItems&) = delete;
  TListItems& operator=(const TListItems&) = delete;
  ~TListItems();

  TListView* Owner() const { return FOwner; }
  TListItem* Add();
  // A new item at AIndex (kept inside 0..Count); the selection stays on its item.
  TListItem* Insert(int AIndex);
  void Delete(int AIndex);
  void Clear();
  void BeginUpdate() {}
  void EndUpdate() {}
  int Count() const { return int(FItems.size()); }
  TListItem* Item(int AIndex) const { return FItems.value(AIndex); }
  TListItem* operator[](int AIndex) const { return Item(AIndex); }
  int IndexOf(const TListItem* AItem) const { return int(FItems.indexOf(AItem)); }

private:
  TListView* FOwner;
  QList<TListItem*> FItems;
};

using TLVSelectItemEvent = std::function<void(TObject* Sender, TListItem* Item, bool Selected)>;
using TLVColumnClickEvent = std::function<void(TObject* Sender, TListColumn* Column)>;

class VORNA_VCL_EXPORT TListView : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
  Q_PROPERTY(int TopIndex READ TopIndex WRITE SetTopIndex)
  Q_PROPERTY(bool RowSelect READ RowSelect WRITE SetRowSelect)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_PROPERTY(bool GridLines READ GridLines WRITE SetGridLines)
  Q_PROPERTY(bool ShowColumnHeaders READ ShowColumnHeaders WRITE SetShowColumnHeaders)

public:
  explicit TListView(TComponent* AOwner = nullptr);
  ~TListView() override;

  TListColumns& Columns() { return FColumns; }
  const TListColumns& Columns() const { return FColumns; }
  TListItems& Items() { return FItems; }
  const TListItems& Items() const { return FItems; }
  TViewStyle ViewStyle() const { return FViewStyle; }
  void SetViewStyle(TViewStyle v) { FViewStyle = v; Changed(); }

  // -1 when nothing is selected; out of range gives -1.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int v) { FItemIndex = (v >= 0 && v < FItems.Count()) ? v : -1; Changed(); }
  TListItem* Selected() const { return FItems.Item(FItemIndex); }
  void SetSelected(TListItem* AItem) { SetItemIndex(FItems.IndexOf(AItem)); }
  int SelCount() const { return FItemIndex >= 0 ? 1 : 0; }
  // The first row shown, kept inside the items (0 for an empty list).
  int TopIndex() const { return qBound(0, FTopIndex, qMax(0, FItems.Count() - 1)); }
  void SetTopIndex(int v) { FTopIndex = qMax(0, v); Changed(); }
  // Rows the page shows at a time.
  int VisibleRowCount() const { return 20; }

  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool v) { FRowSelect = v; Changed(); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v) { FReadOnly = v; Changed(); }
  bool GridLines() const { return FGridLines; }
  void SetGridLines(bool v) { FGridLines = v; Changed(); }
  bool ShowColumnHeaders() const { return FShowColumnHeaders; }
  void SetShowColumnHeaders(bool v) { FShowColumnHeaders = v; Changed(); }

  // Selects the item at AIndex (-1: none) as a click would: OnSelectItem for the item that lost
  // the selection (Selected false), then for the new one (true). Nothing when it stays.
  void SelectItem(int AIndex);
  // Fires OnColumnClick.
  virtual void ColumnClick(TListColumn* AColumn);

  TLVSelectItemEvent OnSelectItem;
  TLVColumnClickEvent OnColumnClick;

private:
  friend class TListItems;
  TListColumns FColumns;
  TListItems FItems;
  TViewStyle FViewStyle = vsIcon;
  int FItemIndex = -1;
  int FTopIndex = 0;
  bool FRowSelect = false;
  bool FReadOnly = false;
  bool FGridLines = false;
  bool FShowColumnHeaders = true;
};
