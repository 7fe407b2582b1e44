// The orders table: created with a few sample rows the first time an instance finds it missing,
// read into the list, and written one order at a time. Every statement is prepared, with each
// value a client typed bound as a parameter; only column types differ between databases.
#pragma once

#include "ordersInput.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

class TVNDataGrid;

namespace orders {

constexpr const char* kTable = "orders";

// Creates the table with sample rows when it does not exist yet; false with the reason when the
// database refuses.
bool vnEnsureOrdersTable(QSqlDatabase ADatabase, QString* AError);

// Fills the list with the orders whose customer or item holds ASearch (all orders for an empty
// search), in order of their number; -1 with the reason when the query fails.
int vnLoadOrders(QSqlDatabase ADatabase, TVNDataGrid& AList, const QString& ASearch, QString* AError);

// Reads one order into AOrder (customer, item, amount); false when it is gone or the read fails.
bool vnReadOrder(QSqlDatabase ADatabase, const QVariant& AKey, TOrderInput& AOrder, QString* AError);

// Adds a checked order, or changes the one with AKey when AKey is valid.
bool vnSaveOrder(QSqlDatabase ADatabase, const QVariant& AKey, const TOrderInput& AOrder, QString* AError);

bool vnDeleteOrder(QSqlDatabase ADatabase, const QVariant& AKey, QString* AError);

} // namespace orders
