// TStringGrid: a grid of text cells.
//
// TopRow and LeftCol are the first scrolling row and column in view (the fixed ones are always in
// view); the page moves them when a person pages the grid and fires OnTopLeftChanged. A cell the
// person edited is stored with SetCells and reported through OnSetEditText.
#pragma once

#include "vnControls.h"

#include <QList>
#include <QStringList>

class VORNA_VCL_EXPORT TStringGrid : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(int ColCount READ ColCount WRITE SetColCount)
  Q_PROPERTY(int RowCount READ RowCount WRITE SetRowCount)
  Q_PROPERTY(int FixedCols READ FixedCols WRITE SetFixedCols)
  Q_PROPERTY(int FixedRows READ FixedRows WRITE SetFixedRows)
  Q_PROPERTY(int DefaultColWidth READ DefaultColWidth WRITE SetDefaultColWidth)
  Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE SetDefaultRowHeight)
  Q_PROPERTY(int Col READ Col WRITE SetCol)
  Q_PROPERTY(int Row READ Row WRITE SetRow)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_PROPERTY(int TopRow READ TopRow WRITE SetTopRow)
  Q_PROPERTY(int LeftCol READ LeftCol WRITE SetLeftCol)

public:
  explicit TStringGrid(TComponent* AOwner = nullptr);
  ~TStringGrid() override;

  int ColCount() const { return FColCount; }
  void SetColCount(int v);  // keeps the cells that remain inside; at least 1
  int RowCount() const { return FRowCount; }
  void SetRowCount(int v);
  int FixedCols() const { return FFixedCols; }
  void SetFixedCols(int v) { FFixedCols = qBound(0, v, FColCount); Changed(); }
  int FixedRows() const { return FFixedRows; }
  void SetFixedRows(int v) { FFixedRows = qBound(0, v, FRowCount); Changed(); }
  int DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(int v) { FDefaultColWidth = v; Changed(); }
  int DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(int v) { FDefaultRowHeight = v; Changed(); }
  int Col() const { return FCol; }
  void SetCol(int v) { FCol = qBound(0, v, FColCount - 1); Changed(); }
  int Row() const { return FRow; }
  void SetRow(int v) { FRow = qBound(0, v, FRowCount - 1); Changed(); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v) { FReadOnly = v; Changed(); }
  // Kept inside FixedRows..RowCount-1 (FixedCols..ColCount-1); setting them fires nothing.
  int TopRow() const { return qBound(FFixedRows, FTopRow, qMax(FFixedRows, FRowCount - 1)); }
  void SetTopRow(int v) { FTopRow = v; Changed(); }
  int LeftCol() const { return qBound(FFixedCols, FLeftCol, qMax(FFixedCols, FColCount - 1)); }
  void SetLeftCol(int v) { FLeftCol = v; Changed(); }

  // Cells outside the grid read as empty and ignore writes.
  QString Cells(int ACol, int ARow) const;
  void SetCells(int ACol, int ARow, const QString& AValue);
  QStringList Rows(int ARow) const;
  void SetRows(int ARow, const QStringList& AValues);
  QStringList Cols(int ACol) const;
  void SetCols(int ACol, const QStringList& AValues);
  int ColWidths(int ACol) const;
  void SetColWidths(int ACol, int AWidth);

  // Asks OnSelectCell, then moves Col/Row; false when refused or outside.
  bool SelectCell(int ACol, int ARow);

  // Fire the events when assigned.
  virtual void TopLeftChanged();
  virtual void SetEditText(int ACol, int ARow, const QString& AValue);

  TSelectCellEvent OnSelectCell;
  TNotifyEvent OnTopLeftChanged;
  std::function<void(TObject* Sender, int ACol, int ARow, const QString& Value)> OnSetEditText;

private:
  int FColCount = 5;
  int FRowCount = 5;
  int FFixedCols = 1;
  int FFixedRows = 1;
  int FDefaultColWidth = 64;
  int FDefaultRowHeight = 24;
  int FCol = 1;
  int FRow = 1;
  bool FReadOnly = false;
  int FTopRow = 1;
  int FLeftCol = 1;
  QList<QStringList> FCells;  // rows of cells
  QList<int> FColWidths;      // -1 = default
};
