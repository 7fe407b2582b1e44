// The account grid of the main window's Account tab: titles, one row per account, status texts.
// Row 0 of the grid is its title row (the header); account i is table row i.
#pragma once

#include "vnJson.h"

#include <QString>

class QTableWidget;

extern const QString vnAccountConnectedText;     // "   已连接"
extern const QString vnAccountNotConnectedText;  // "  连接失败"

// Five columns with their titles and start widths; rows for `accounts` entries.
void vnSetupAccountGrid(QTableWidget* grid, int accounts);
// Fills one table row from an entry. Passwords in a plain connection string are masked. The
// status cell of an unconnected account carries `problem` (why) as its tool tip.
void vnFillAccountRow(QTableWidget* grid, int row, int account, const TJson& entry, bool connected,
                      const QString& problem = QString());
// The text of a cell, "" when it has none.
QString vnAccountCell(const QTableWidget* grid, int row, int column);
