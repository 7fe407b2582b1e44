/*
 * Stores the grid's text and column widths sparsely: a row, cell or width takes room once
 * something at or beyond its position has been written, and reads fill the gaps with empty text or
 * the default width. Whole rows and columns go through the single-cell methods, which check the
 * bounds. Resizing trims the stored data and pulls the fixed counts and the current cell back
 * inside.
 */
#include "vnGrids.h"

TStringGrid::TStringGrid(TComponent* AOwner) : TWinControl(AOwner)
{
  SetColor(clWindow);
  SetTabStop(true);
}
TStringGrid::~TStringGrid() = default;

void TStringGrid::SetColCount(int v)
{
  Changed();
  FColCount = qMax(1, v);
  // Trimmed cells are gone for good: widening the grid again shows them empty.
  for (QStringList& row : FCells)
    while (row.size() > FColCount)
      row.removeLast();
  while (FColWidths.size() > FColCount)
    FColWidths.removeLast();
  FFixedCols = qMin(FFixedCols, FColCount);
  // Shrinking from 5 to 3 columns with column 4 current makes column 2 current.
  FCol = qMin(FCol, FColCount - 1);
}

void TStringGrid::SetRowCount(int v)
{
  Changed();
  FRowCount = qMax(1, v);
  while (FCells.size() > FRowCount)
    FCells.removeLast();
  FFixedRows = qMin(FFixedRows, FRowCount);
  FRow = qMin(FRow, FRowCount - 1);
}

QString TStringGrid::Cells(int ACol, int ARow) const
{
  if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount)
    return QString();
  return FCells.value(ARow).value(ACol);
}

void TStringGrid::SetCells(int ACol, int ARow, const QString& AValue)
{
  Changed();
  if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount)
    return;
  // Rows are stored only as far as they were written.
  while (FCells.size() <= ARow)
    FCells.append(QStringList());
  QStringList& row = FCells[ARow];
  // Writing column 2 of an empty row first appends three empty strings, then replaces the last.
  while (row.size() <= ACol)
    row.append(QString());
  row[ACol] = AValue;
}

QStringList TStringGrid::Rows(int ARow) const
{
  QStringList out;
  if (ARow < 0 || ARow >= FRowCount)
    return out;
  for (int c = 0; c < FColCount; ++c)
    out.append(Cells(c, ARow));
  return out;
}

void TStringGrid::SetRows(int ARow, const QStringList& AValues)
{
  Changed();
  // A short list clears the remaining cells, since value() gives an empty string past its end;
  // surplus values are ignored.
  for (int c = 0; c < FColCount; ++c)
    SetCells(c, ARow, AValues.value(c));
}

QStringList TStringGrid::Cols(int ACol) const
{
  QStringList out;
  if (ACol < 0 || ACol >= FColCount)
    return out;
  for (int r = 0; r < FRowCount; ++r)
    out.append(Cells(ACol, r));
  return out;
}

void TStringGrid::SetCols(int ACol, const QStringList& AValues)
{
  Changed();
  for (int r = 0; r < FRowCount; ++r)
    SetCells(ACol, r, AValues.value(r));
}

int TStringGrid::ColWidths(int ACol) const
{
  // Any negative stored width, not just the -1 filler, reads as the default.
  const int w = FColWidths.value(ACol, -1);
  return w < 0 ? FDefaultColWidth : w;
}

void TStringGrid::SetColWidths(int ACol, int AWidth)
{
  Changed();
  if (ACol < 0 || ACol >= FColCount)
    return;
  while (FColWidths.size() <= ACol)
    FColWidths.append(-1);
  FColWidths[ACol] = AWidth;
}

bool TStringGrid::SelectCell(int ACol, int ARow)
{
  if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount)
    return false;
  bool canSelect = true;
  if (OnSelectCell)
    OnSelectCell(this, ACol, ARow, canSelect);
  if (!canSelect)
    return false;
  // Moved after the handler agrees, so during OnSelectCell Col and Row still name the old cell.
  FCol = ACol;
  FRow = ARow;
  return true;
}

void TStringGrid::TopLeftChanged()
{
  if (OnTopLeftChanged)
    OnTopLeftChanged(this);
}

// Reports the edit without storing it; the text gets into the grid through SetCells.
void TStringGrid::SetEditText(int ACol, int ARow, const QString& AValue)
{
  Changed();
  if (OnSetEditText)
    OnSetEditText(this, ACol, ARow, AValue);
}
