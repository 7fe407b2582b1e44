/// \file
/// A TStringGrid that shows the rows of a query and writes edits back to their table.
///
/// The grid gets one header row (the query's column names, or captions the application gives)
/// and one row per record; the key of every record is kept beside the grid, so a handler asks
/// for the key of the row a person picked instead of trusting a cell's text. Writes go through
/// prepared statements: every value is a bound parameter, and the table and column names come
/// from the application (they are checked to be plain identifiers and quoted by the driver).
///
/// \code
/// #include <vorna/vnDataGrid.h>
///
/// TVNDataGrid list(StringGrid1);                // the application keeps it beside the grid
/// list.SetCaptions({"Customer", "Amount"});
/// list.SetKeyColumn(0);                         // column 0 of the query is the key, not shown
/// QSqlQuery query(vnDatabase(FConnection));
/// query.prepare("SELECT id, customer, amount FROM orders WHERE customer LIKE ?");
/// query.addBindValue(pattern);
/// if (query.exec())
///     list.Fill(query);
/// const QVariant key = list.Key(StringGrid1->Row());   // invalid for a header or unknown row
/// \endcode
///
/// Link the module with Qt6::Sql (see vorna/vnDatabase.h). Use it on the host's thread only.
#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TStringGrid;

/// One column written by vnInsertRow / vnUpdateRow: the column's name (from the application) and
/// the value, sent as a bound parameter.
using TVNColumnValue = QPair<QString, QVariant>;

/// True for a name that may stand for a table or column: a letter or underscore, then letters,
/// digits or underscores, at most 63 characters in all. Other names are refused by the writers.
bool vnIsSqlIdentifier(const QString& AName);

/// INSERT INTO ATable (columns) VALUES (?, ...) with the values bound. False (and the reason in
/// AError when given) when a name is not an identifier, there is no column, or the database
/// refuses the statement.
bool vnInsertRow(QSqlDatabase ADatabase, const QString& ATable, const QList<TVNColumnValue>& AValues,
                 QString* AError = nullptr);

/// UPDATE ATable SET column = ?, ... WHERE AKeyColumn = ? with the values and the key bound.
/// False (with the reason) for a bad name, no column, an invalid key, a refused statement, or
/// when no row has that key.
bool vnUpdateRow(QSqlDatabase ADatabase, const QString& ATable, const QString& AKeyColumn, const QVariant& AKey,
                 const QList<TVNColumnValue>& AValues, QString* AError = nullptr);

/// DELETE FROM ATable WHERE AKeyColumn = ? with the key bound. False (with the reason) for a bad
/// name, an invalid key, a refused statement, or when no row has that key.
bool vnDeleteRow(QSqlDatabase ADatabase, const QString& ATable, const QString& AKeyColumn, const QVariant& AKey,
                 QString* AError = nullptr);

/// Fills a TStringGrid from a query and remembers the key of each row; optionally writes a
/// cell edited in the grid back to its table (SetTable, WriteCell).
class TVNDataGrid
{
public:
    /// Rows Fill takes at most unless SetMaxRows says otherwise.
    static constexpr int DefaultMaxRows = 5000;
    /// Characters a written cell may have unless SetMaxTextLength says otherwise.
    static constexpr int DefaultMaxTextLength = 1000;

    /// Binds the helper to AGrid (not owned; it must outlive the helper's use).
    explicit TVNDataGrid(TStringGrid* AGrid);

    /// Header texts, one per shown column; empty (the default) uses the query's column names.
    /// Missing captions fall back to the column name, extra ones are ignored.
    void SetCaptions(const QStringList& ACaptions) { FCaptions = ACaptions; }
    /// The query column that holds each row's key; it is kept, not shown. -1 (the default): no
    /// key column, Key() then gives the row's position among the records (0 = first).
    void SetKeyColumn(int AColumn) { FKeyColumn = AColumn; }
    /// At most this many records are taken by Fill (at least 1); the rest are left unread and
    /// Truncated() tells so.
    void SetMaxRows(int ARows) { FMaxRows = ARows < 1 ? 1 : ARows; }
    /// Longest text WriteCell accepts (at least 1).
    void SetMaxTextLength(int ALength) { FMaxTextLength = ALength < 1 ? 1 : ALength; }

    /// Turns a query value into the text of its cell (AQueryColumn counts the query's columns,
    /// key column included). Unset: QVariant::toString, null as an empty text.
    void SetFormatter(std::function<QString(int AQueryColumn, const QVariant& AValue)> AFormatter)
    {
        FFormatter = std::move(AFormatter);
    }

    /// The table (and its key column) that WriteCell updates, and the table column behind each
    /// shown grid column (an empty name: that column cannot be written).
    void SetTable(const QString& ATable, const QString& AKeyColumn, const QStringList& AColumns);

    /// Replaces the grid's contents with the query's records (the query must be active: executed
    /// and positioned before its first record). The grid gets one fixed header row, no fixed
    /// column, as many columns as shown query columns and one row per record (an empty record
    /// row when there are none, so the header stays a header). The selection and the paging
    /// window go back to the first record. Returns the number of records taken.
    int Fill(QSqlQuery& AQuery);
    /// Empties the grid to the header row (the captions where given) and one blank row and
    /// forgets the keys.
    void Clear();

    /// Number of records the last Fill took.
    int RecordCount() const { return int(FKeys.size()); }
    /// True when the last Fill stopped at the row limit with records left.
    bool Truncated() const { return FTruncated; }
    /// True when AGridRow shows a record (not the header, not outside the grid).
    bool HasRecord(int AGridRow) const;
    /// The key of the record shown in grid row AGridRow; an invalid QVariant for the header row
    /// or a row outside the records.
    QVariant Key(int AGridRow) const;
    /// The grid row that shows the record with AKey, -1 when none does.
    int RowOfKey(const QVariant& AKey) const;

    /// Writes AText, edited in grid cell (ACol, AGridRow), to the table set by SetTable: an
    /// UPDATE of that one column for that record's key, the text bound. Refused (false, the
    /// reason in AError) for a row without a record, a column without a table column, a text
    /// longer than the limit, or a statement the database refuses. The grid cell is left to the
    /// caller (the grid already shows the edit; Fill again to show the stored value).
    bool WriteCell(QSqlDatabase ADatabase, int ACol, int AGridRow, const QString& AText, QString* AError = nullptr);

private:
    TStringGrid* FGrid;
    QStringList FCaptions;
    int FKeyColumn = -1;
    int FMaxRows = DefaultMaxRows;
    int FMaxTextLength = DefaultMaxTextLength;
    QString FTable;
    QString FTableKey;
    QStringList FColumns;
    std::function<QString(int, const QVariant&)> FFormatter;
    QList<QVariant> FKeys;
    bool FTruncated = false;
};
