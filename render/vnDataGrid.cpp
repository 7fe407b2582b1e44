// The data-aware grid path of include/vorna/vnDataGrid.h: a query's records into a TStringGrid,
// and the few writes an application needs, each one statement with every value bound. Names of
// tables and columns are the application's; they are still checked to be plain identifiers and
// quoted by the driver, so a slip in an application cannot turn into pasted SQL.
#include "vorna/vnDataGrid.h"

#include "vnGrids.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace {

// Longest name accepted, in characters: one of 63 passes, one of 64 is refused.
constexpr int kMaxIdentifier = 63;

void setError(QString* AError, const QString& AText)
{
    if (AError)
        *AError = AText;
}

// The driver's quoted form of a checked name; empty when the name is no identifier.
QString quotedName(const QSqlDatabase& ADatabase, const QString& AName, QSqlDriver::IdentifierType AType)
{
    // Names cannot be bound like values, so they become part of the statement's text. The empty
    // result is the refusal, and each caller must test for it before it builds SQL.
    if (!vnIsSqlIdentifier(AName))
        return QString();
    const QSqlDriver* driver = ADatabase.driver();
    // Without a driver plain double quotes suffice, because a checked name cannot contain a quote
    // itself.
    return driver ? driver->escapeIdentifier(AName, AType) : QLatin1Char('"') + AName + QLatin1Char('"');
}

// The three writes call this first, so a closed connection is reported before any name is quoted
// or any SQL is built.
bool usable(const QSqlDatabase& ADatabase, QString* AError)
{
    if (!ADatabase.isValid() || !ADatabase.isOpen()) {
        setError(AError, QStringLiteral("no open database connection"));
        return false;
    }
    return true;
}

// Runs a prepared statement with its values bound in order; AAffected receives the number of
// rows it changed.
bool run(QSqlDatabase ADatabase, const QString& ASql, const QList<QVariant>& ABound, QString* AError,
         int* AAffected = nullptr)
{
    QSqlQuery query(ADatabase);
    if (!query.prepare(ASql)) {
        setError(AError, query.lastError().text());
        return false;
    }
    // Binding is by position: the first value goes to the first question mark, and so on. ABound
    // must therefore follow the order in which the marks stand in ASql.
    for (const QVariant& value : ABound)
        query.addBindValue(value);
    if (!query.exec()) {
        setError(AError, query.lastError().text());
        return false;
    }
    // Qt gives -1 here when the driver cannot tell the number. The callers test for 0 only, so -1
    // counts as success.
    if (AAffected)
        *AAffected = query.numRowsAffected();
    return true;
}

} // namespace

bool vnIsSqlIdentifier(const QString& AName)
{
    if (AName.isEmpty() || AName.size() > kMaxIdentifier)
        return false;
    for (qsizetype i = 0; i < AName.size(); ++i) {
        const char16_t c = AName.at(i).unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        // A digit may stand anywhere but first: "a1" passes, "1a" does not. Dots and blanks fail
        // too, so a name qualified as "s.t" is refused.
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

bool vnInsertRow(QSqlDatabase ADatabase, const QString& ATable, const QList<TVNColumnValue>& AValues, QString* AError)
{
    if (!usable(ADatabase, AError))
        return false;
    const QString table = quotedName(ADatabase, ATable, QSqlDriver::TableName);
    if (table.isEmpty() || AValues.isEmpty()) {
        setError(AError, QStringLiteral("no table or no column to insert"));
        return false;
    }
    // The three lists grow together, one entry per column, so names, marks and values stay
    // matched. Columns a and b, with double quotes as the driver's quoting, give INSERT INTO "t"
    // ("a", "b") VALUES (?, ?).
    QStringList columns;
    QStringList marks;
    QList<QVariant> bound;
    for (const TVNColumnValue& value : AValues) {
        const QString column = quotedName(ADatabase, value.first, QSqlDriver::FieldName);
        if (column.isEmpty()) {
            // The name is cut to 64 characters, one more than allowed, which bounds the message
            // and still shows that the name was too long.
            setError(AError, QStringLiteral("not a column name: ") + value.first.left(kMaxIdentifier + 1));
            return false;
        }
        columns << column;
        marks << QStringLiteral("?");
        bound << value.second;
    }
    return run(ADatabase,
               QLatin1String("INSERT INTO ") + table + QLatin1String(" (") + columns.join(QLatin1String(", "))
                   + QLatin1String(") VALUES (") + marks.join(QLatin1String(", ")) + QLatin1Char(')'),
               bound, AError);
}

bool vnUpdateRow(QSqlDatabase ADatabase, const QString& ATable, const QString& AKeyColumn, const QVariant& AKey,
                 const QList<TVNColumnValue>& AValues, QString* AError)
{
    if (!usable(ADatabase, AError))
        return false;
    const QString table = quotedName(ADatabase, ATable, QSqlDriver::TableName);
    const QString key = quotedName(ADatabase, AKeyColumn, QSqlDriver::FieldName);
    // A null key is refused because in SQL a comparison with NULL matches no row.
    if (table.isEmpty() || key.isEmpty() || AValues.isEmpty() || !AKey.isValid() || AKey.isNull()) {
        setError(AError, QStringLiteral("no table, key or column to update"));
        return false;
    }
    QStringList sets;
    QList<QVariant> bound;
    for (const TVNColumnValue& value : AValues) {
        const QString column = quotedName(ADatabase, value.first, QSqlDriver::FieldName);
        if (column.isEmpty()) {
            setError(AError, QStringLiteral("not a column name: ") + value.first.left(kMaxIdentifier + 1));
            return false;
        }
        sets << column + QLatin1String(" = ?");
        bound << value.second;
    }
    // The key goes last because its mark stands in the WHERE clause, after those of the SET list.
    bound << AKey;
    int affected = 0;
    if (!run(ADatabase,
             QLatin1String("UPDATE ") + table + QLatin1String(" SET ") + sets.join(QLatin1String(", "))
                 + QLatin1String(" WHERE ") + key + QLatin1String(" = ?"),
             bound, AError, &affected))
        return false;
    // The statement itself succeeds when no row matches, so a missing key shows only in the count.
    if (affected == 0) {
        setError(AError, QStringLiteral("no row with that key"));
        return false;
    }
    return true;
}

// Removes every row whose key column equals AKey, so that column has to identify a single record.
bool vnDeleteRow(QSqlDatabase ADatabase, const QString& ATable, const QString& AKeyColumn, const QVariant& AKey,
                 QString* AError)
{
    if (!usable(ADatabase, AError))
        return false;
    const QString table = quotedName(ADatabase, ATable, QSqlDriver::TableName);
    const QString key = quotedName(ADatabase, AKeyColumn, QSqlDriver::FieldName);
    if (table.isEmpty() || key.isEmpty() || !AKey.isValid() || AKey.isNull()) {
        setError(AError, QStringLiteral("no table or key to delete"));
        return false;
    }
    int affected = 0;
    if (!run(ADatabase, QLatin1String("DELETE FROM ") + table + QLatin1String(" WHERE ") + key + QLatin1String(" = ?"),
             {AKey}, AError, &affected))
        return false;
    if (affected == 0) {
        setError(AError, QStringLiteral("no row with that key"));
        return false;
    }
    return true;
}

// Only the pointer is kept, so the grid must outlive the use of this object.
TVNDataGrid::TVNDataGrid(TStringGrid* AGrid) : FGrid(AGrid) {}

// Prepares WriteCell. AColumns is indexed by grid column, so a key column hidden by Fill is not
// counted; an empty entry makes its column read-only.
void TVNDataGrid::SetTable(const QString& ATable, const QString& AKeyColumn, const QStringList& AColumns)
{
    FTable = ATable;
    FTableKey = AKeyColumn;
    FColumns = AColumns;
}

// Reads from the query's current position on, so the query must have been executed already.
// Records are collected first and the grid is changed afterwards; record i ends up in grid row i +
// 1, with its key at FKeys[i]. Returns the number of records shown.
int TVNDataGrid::Fill(QSqlQuery& AQuery)
{
    FKeys.clear();
    FTruncated = false;
    const QSqlRecord record = AQuery.record();
    // With three query columns and FKeyColumn 0 this holds 1 and 2, so grid column 0 shows query
    // column 1.
    QList<int> shown;  // query columns in grid order
    for (int c = 0; c < record.count(); ++c)
        if (c != FKeyColumn)
            shown << c;

    QList<QStringList> rows;
    while (AQuery.next()) {
        // The test comes after next() has found another record, so FTruncated means that something
        // was left out. With FMaxRows 2, two records leave it false and a third sets it.
        if (rows.size() >= FMaxRows) {
            FTruncated = true;
            break;
        }
        QStringList cells;
        cells.reserve(shown.size());
        for (int c : shown) {
            const QVariant value = AQuery.value(c);
            // The formatter receives the query column, not the grid column, and must cope with
            // null values itself.
            cells << (FFormatter ? FFormatter(c, value) : (value.isNull() ? QString() : value.toString()));
        }
        rows << cells;
        // Without a key column inside the record, the zero-based position of the record serves as
        // its key.
        FKeys << (FKeyColumn >= 0 && FKeyColumn < record.count() ? AQuery.value(FKeyColumn) : QVariant(int(FKeys.size())));
    }

    FGrid->SetRowCount(1);  // drops every stored row below the header
    FGrid->SetColCount(qMax(1, int(shown.size())));
    // An empty result still gets one blank row, so that the fixed header and the selection of row
    // 1 have a row below the header. FKeys stays empty, and HasRecord thus knows the row as blank.
    FGrid->SetRowCount(1 + qMax(1, int(rows.size())));
    FGrid->SetFixedRows(1);
    FGrid->SetFixedCols(0);
    for (int i = 0; i < shown.size(); ++i) {
        // Captions go by grid column. value() gives empty text past the end of the list, and the
        // query's field name then steps in.
        const QString caption = FCaptions.value(i);
        FGrid->SetCells(i, 0, caption.isEmpty() ? record.fieldName(shown.at(i)) : caption);
    }
    for (int r = 0; r < rows.size(); ++r)
        FGrid->SetRows(r + 1, rows.at(r));
    // Selection and scrolling return to the first data cell, since a position from an earlier,
    // longer result may no longer exist.
    FGrid->SetRow(1);
    FGrid->SetCol(0);
    FGrid->SetTopRow(1);
    FGrid->SetLeftCol(0);
    return int(rows.size());
}

void TVNDataGrid::Clear()
{
    FKeys.clear();
    FTruncated = false;
    // There is no query record here to supply field names, so the present header texts are the
    // fallback for columns without a caption.
    const QStringList header = FGrid->Rows(0);
    // Shrinking to the header drops the stored rows; growing to two then gives a blank one.
    FGrid->SetRowCount(1);
    FGrid->SetRowCount(2);
    FGrid->SetFixedRows(1);
    for (int c = 0; c < FGrid->ColCount(); ++c) {
        const QString caption = FCaptions.value(c);
        FGrid->SetCells(c, 0, caption.isEmpty() ? header.value(c) : caption);
    }
    FGrid->SetRow(1);
    FGrid->SetTopRow(1);
}

bool TVNDataGrid::HasRecord(int AGridRow) const
{
    // Row 0 is the header, and rows past FKeys are blank. The last test covers a grid shortened
    // after Fill: with five keys and RowCount 4, only rows 1 to 3 hold records.
    return AGridRow >= 1 && AGridRow <= FKeys.size() && AGridRow < FGrid->RowCount();
}

QVariant TVNDataGrid::Key(int AGridRow) const
{
    return HasRecord(AGridRow) ? FKeys.at(AGridRow - 1) : QVariant();
}

int TVNDataGrid::RowOfKey(const QVariant& AKey) const
{
    if (!AKey.isValid())
        return -1;
    // Comparing the texts as well lets a key that arrives as "12" find the number 12. The first
    // match wins.
    for (int i = 0; i < FKeys.size(); ++i)
        if (FKeys.at(i) == AKey || FKeys.at(i).toString() == AKey.toString())
            return i + 1;
    return -1;
}

// Changes the database only; the grid's cell keeps its old text until the caller sets it or fills
// again.
bool TVNDataGrid::WriteCell(QSqlDatabase ADatabase, int ACol, int AGridRow, const QString& AText, QString* AError)
{
    if (!HasRecord(AGridRow)) {
        setError(AError, QStringLiteral("row %1 holds no record").arg(AGridRow));
        return false;
    }
    // An index outside the list gives empty text, so columns that SetTable did not name are
    // refused below.
    const QString column = FColumns.value(ACol);
    if (ACol < 0 || ACol >= FGrid->ColCount() || column.isEmpty()) {
        setError(AError, QStringLiteral("column %1 cannot be written").arg(ACol));
        return false;
    }
    if (AText.size() > FMaxTextLength) {
        setError(AError, QStringLiteral("the text is longer than %1 characters").arg(FMaxTextLength));
        return false;
    }
    return vnUpdateRow(ADatabase, FTable, FTableKey, Key(AGridRow), {{column, AText}}, AError);
}
