// TVNDataGrid and the row writers on real databases: a SQLite file and, when the PostgreSQL
// server binaries are installed, a throw-away cluster on loopback (tests/support/pg_cluster.sh).
#include "../support/freePort.h"
#include "../support/pgClusterScript.h"
#include "vorna/vnDataGrid.h"

#include "vnGrids.h"

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <memory>

namespace {

// One PostgreSQL cluster for the whole run, started on first use and stopped after the tests.
class TPgCluster
{
public:
    // A static inside the function is built once, on the first call. A run limited to the SQLite
    // tests never calls this and starts no cluster.
    static TPgCluster& Get()
    {
        static TPgCluster cluster;
        return cluster;
    }
    // Empty while the cluster is usable. A text that begins with "ERROR" makes SetUp() fail the
    // test, and any other text makes it skip the test, so the prefix is part of the contract.
    QString SkipReason;
    int Port = 0;
    // PostgreSQL folds unquoted names to lower case, so the capital letter works only if the role
    // was created with its name quoted. The apostrophe in the password likewise has to be escaped
    // wherever it enters a statement.
    const QString User = QStringLiteral("gridUser");
    const QString Password = QStringLiteral("grid'pw");
    const QString Database = QStringLiteral("griddb");

    // FStarted is tested before Get(), because Get() would itself build the object and start a
    // cluster just to stop it.
    static void StopIfStarted()
    {
        if (FStarted && !Get().FDir.isEmpty())
            run({QStringLiteral("stop"), Get().FDir});
    }

private:
    TPgCluster()
    {
        // Set before the start is tried, so a cluster that came up only in part is still stopped
        // at the end.
        FStarted = true;
        Port = vnTestFreePort();
        // A new name for each run keeps test programs that run side by side out of each other's
        // data folder.
        FDir = QStringLiteral("/tmp/vorna_pg_grid_") + QUuid::createUuid().toString(QUuid::Id128);
        QString output;
        const int code = run({QStringLiteral("start"), FDir, QString::number(Port), User, Password, Database}, &output);
        // Exit code 77 means there is nothing to run against, which skips the tests. Any other
        // code but 0 is a real failure and must not pass as a skip.
        if (code == 77)
            SkipReason = QStringLiteral("PostgreSQL server binaries are not installed");
        else if (code != 0)
            SkipReason = QStringLiteral("ERROR: the test cluster did not start: ") + output;
    }

    static int run(const QStringList& AArgs, QString* AOutput = nullptr)
    {
        return vnRunPgClusterScript(AArgs, AOutput);
    }

    QString FDir;
    // Static, so that it can be read without building the single instance.
    static inline bool FStarted = false;
};

// Stops the cluster after the last test, while the application object still exists.
class TPgClusterStop : public ::testing::Environment
{
public:
    void TearDown() override { TPgCluster::StopIfStarted(); }
};
// GoogleTest takes ownership of the environment and deletes it. Registering it while globals are
// initialised puts it in place before main() runs the tests.
const ::testing::Environment* const gPgClusterStop = ::testing::AddGlobalTestEnvironment(new TPgClusterStop);

// Runs every test once for each backend, on a fresh table "items" with three records. The
// parameter is the backend's name, and everything below SetUp() is the same for both.
class DataGrid : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        // Qt finds connections by name. A unique one keeps the tests apart, and TearDown() needs
        // the same name to remove the connection.
        FName = QStringLiteral("grid_") + QUuid::createUuid().toString(QUuid::Id128);
        const QString backend = QString::fromLatin1(GetParam());
        if (backend == QLatin1String("sqlite")) {
            ASSERT_TRUE(FFolder.isValid());
            FDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FName);
            FDb.setDatabaseName(FFolder.filePath(QStringLiteral("grid.db")));
        } else {
            TPgCluster& cluster = TPgCluster::Get();
            // A cluster that should have started but did not fails the test. FAIL() and
            // GTEST_SKIP() both return at once, which leaves FDb invalid and FGrid empty for
            // TearDown().
            if (cluster.SkipReason.startsWith(QLatin1String("ERROR")))
                FAIL() << cluster.SkipReason.toStdString();
            if (!cluster.SkipReason.isEmpty())
                GTEST_SKIP() << cluster.SkipReason.toStdString();
            FDb = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FName);
            FDb.setHostName(QStringLiteral("127.0.0.1"));
            FDb.setPort(cluster.Port);
            FDb.setUserName(cluster.User);
            FDb.setPassword(cluster.Password);
            FDb.setDatabaseName(cluster.Database);
        }
        ASSERT_TRUE(FDb.open()) << FDb.lastError().text().toStdString();
        // The PostgreSQL database is shared by all tests of the run, so the table of the test
        // before may still be there. SQLite gets a new file each time.
        exec(QStringLiteral("DROP TABLE IF EXISTS items"));
        exec(QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name VARCHAR(2000), price NUMERIC(10, 2))"));
        // The ids 10, 20 and 30 differ from the positions 0, 1 and 2, so a key taken from the
        // wrong source shows up. The NULL price serves the tests of empty cells.
        exec(QStringLiteral("INSERT INTO items (id, name, price) VALUES (10, 'pen', 1.5), (20, 'ink', NULL), "
                            "(30, 'paper', 4.25)"));
        FGrid = std::make_unique<TStringGrid>();
    }

    void TearDown() override
    {
        FGrid.reset();
        // Not valid if SetUp() skipped or failed before it added a connection.
        if (FDb.isValid()) {
            FDb.close();
            // The member has to let go of the connection first; removeDatabase() warns and leaves
            // queries unusable while a QSqlDatabase for that name is still held.
            FDb = QSqlDatabase();
            QSqlDatabase::removeDatabase(FName);
        }
    }

    void exec(const QString& ASql)
    {
        QSqlQuery query(FDb);
        ASSERT_TRUE(query.exec(ASql)) << ASql.toStdString() << ": " << query.lastError().text().toStdString();
    }

    // Fills the grid with SELECT <columns> FROM items ORDER BY id.
    int fill(TVNDataGrid& AList, const QString& AColumns = QStringLiteral("id, name, price"))
    {
        QSqlQuery query(FDb);
        // A forward-only query cannot be stepped back, so Fill() has to manage with a single pass
        // over the records.
        query.setForwardOnly(true);
        EXPECT_TRUE(query.exec(QStringLiteral("SELECT ") + AColumns + QStringLiteral(" FROM items ORDER BY id")))
            << query.lastError().text().toStdString();
        return AList.Fill(query);
    }

    // Reads the table itself and not the grid, so the checks see what was really stored.
    QStringList names()
    {
        QStringList out;
        QSqlQuery query(FDb);
        query.exec(QStringLiteral("SELECT name FROM items ORDER BY id"));
        while (query.next())
            out << query.value(0).toString();
        return out;
    }

    QTemporaryDir FFolder;
    QString FName;
    QSqlDatabase FDb;
    std::unique_ptr<TStringGrid> FGrid;
};

TEST_P(DataGrid, FillsHeaderRowsAndKeys)
{
    TVNDataGrid list(FGrid.get());
    EXPECT_EQ(fill(list), 3);
    // Three records and the header row.
    EXPECT_EQ(FGrid->RowCount(), 4);
    EXPECT_EQ(FGrid->ColCount(), 3);
    EXPECT_EQ(FGrid->FixedRows(), 1);
    EXPECT_EQ(FGrid->FixedCols(), 0);
    EXPECT_EQ(FGrid->Rows(0), (QStringList{"id", "name", "price"}));
    EXPECT_EQ(FGrid->Cells(1, 1), QStringLiteral("pen"));
    EXPECT_EQ(FGrid->Cells(2, 2), QString());  // NULL reads as empty
    // Without a key column the key is the record's position.
    EXPECT_EQ(list.Key(1).toInt(), 0);
    EXPECT_EQ(list.Key(3).toInt(), 2);

    // Captions, a hidden key column and a formatter.
    list.SetCaptions({QStringLiteral("Name")});
    list.SetKeyColumn(0);
    // The formatter is given the column's index in the query, not in the grid: price is still 2
    // here although hiding id moves it to grid column 1. The NULL of "ink" arrives as a null value
    // and becomes "-".
    list.SetFormatter([](int AColumn, const QVariant& AValue) {
        return AColumn == 2 ? (AValue.isNull() ? QStringLiteral("-") : QString::number(AValue.toDouble(), 'f', 2))
                            : AValue.toString();
    });
    EXPECT_EQ(fill(list), 3);
    // The key column is read but not shown, which leaves two of the three columns. Captions count
    // from the first column shown, so "Name" goes to name.
    EXPECT_EQ(FGrid->ColCount(), 2);
    EXPECT_EQ(FGrid->Rows(0), (QStringList{"Name", "price"}));  // a missing caption: the column name
    EXPECT_EQ(FGrid->Rows(2), (QStringList{"ink", "-"}));
    EXPECT_EQ(FGrid->Rows(3), (QStringList{"paper", "4.25"}));
    EXPECT_EQ(list.Key(1).toInt(), 10);
    EXPECT_EQ(list.Key(3).toInt(), 30);
    EXPECT_EQ(list.RowOfKey(20), 2);
    // A key may be given as text: "30" finds the record whose id is the number 30.
    EXPECT_EQ(list.RowOfKey(QStringLiteral("30")), 3);
    EXPECT_EQ(list.RowOfKey(99), -1);
    EXPECT_EQ(list.RowOfKey(QVariant()), -1);
}

TEST_P(DataGrid, RowsOutsideTheRecordsHaveNoKey)
{
    TVNDataGrid list(FGrid.get());
    list.SetKeyColumn(0);
    fill(list);
    // Row 0 is the header and row 4 the first one past three records. The lowest int is written as
    // a subtraction because 2147483648 does not fit an int literal. Taking 1 from it to get a
    // record index would overflow, so the range has to be checked first.
    for (int row : {-2147483647 - 1, -1, 0, 4, 5, 1000000, 2147483647}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(list.HasRecord(row));
        EXPECT_FALSE(list.Key(row).isValid());
    }
    EXPECT_TRUE(list.HasRecord(3));
}

TEST_P(DataGrid, AFillReplacesEverythingOfTheLastOne)
{
    TVNDataGrid list(FGrid.get());
    list.SetKeyColumn(0);
    fill(list);
    // The selection and the scroll position are put on the last record, a row that the next fill
    // no longer has.
    FGrid->SetRow(3);
    FGrid->SetTopRow(3);
    exec(QStringLiteral("DELETE FROM items WHERE id > 10"));
    EXPECT_EQ(fill(list), 1);
    EXPECT_EQ(FGrid->RowCount(), 2);
    // With one record left, rows 0 and 1 remain, so both the selected row and the top row must
    // come back to 1.
    EXPECT_EQ(FGrid->Row(), 1);
    EXPECT_EQ(FGrid->TopRow(), 1);
    EXPECT_FALSE(list.Key(2).isValid());

    // No record: the header stays, over one blank row that has no key.
    exec(QStringLiteral("DELETE FROM items"));
    EXPECT_EQ(fill(list), 0);
    // The grid has two rows for one record and for none alike, so RowCount() does not tell how
    // many records there are; HasRecord() or the result of Fill() does.
    EXPECT_EQ(FGrid->RowCount(), 2);
    EXPECT_EQ(FGrid->Cells(0, 0), QStringLiteral("name"));
    EXPECT_EQ(FGrid->Rows(1), (QStringList{"", ""}));
    EXPECT_FALSE(list.HasRecord(1));
}

TEST_P(DataGrid, StopsAtTheRowLimit)
{
    TVNDataGrid list(FGrid.get());
    list.SetMaxRows(2);
    EXPECT_EQ(fill(list), 2);
    EXPECT_TRUE(list.Truncated());
    EXPECT_EQ(FGrid->RowCount(), 3);
    // A limit equal to the number of records cuts nothing off. Truncated() therefore means that
    // another record existed, not merely that the limit was reached.
    list.SetMaxRows(3);
    EXPECT_EQ(fill(list), 3);
    EXPECT_FALSE(list.Truncated());
}

TEST_P(DataGrid, WritersBindEveryValue)
{
    // Texts that would break a statement they were pasted into are stored as they are.
    const QString hostile = QStringLiteral("x'); DROP TABLE items; --\"\\ 中");
    // Holds a quote, a closing bracket, a comment mark, a backslash and a character outside ASCII;
    // names() must give it back unchanged.
    QString error;
    ASSERT_TRUE(vnInsertRow(FDb, QStringLiteral("items"),
                            {{QStringLiteral("id"), 40}, {QStringLiteral("name"), hostile}, {QStringLiteral("price"), 2.5}},
                            &error))
        << error.toStdString();
    ASSERT_TRUE(vnUpdateRow(FDb, QStringLiteral("items"), QStringLiteral("id"), 10,
                            {{QStringLiteral("name"), QStringLiteral("it's")}}, &error))
        << error.toStdString();
    EXPECT_EQ(names(), (QStringList{"it's", "ink", "paper", hostile}));
    // A key is bound too: a key text that reads as SQL matches nothing.
    EXPECT_FALSE(vnDeleteRow(FDb, QStringLiteral("items"), QStringLiteral("id"), QStringLiteral("10 OR 1=1"), &error));
    // Still the three first records and number 40. Pasted into the statement, "10 OR 1=1" would
    // have matched every row.
    EXPECT_EQ(names().size(), 4);
    ASSERT_TRUE(vnDeleteRow(FDb, QStringLiteral("items"), QStringLiteral("id"), 40, &error)) << error.toStdString();
    EXPECT_EQ(names(), (QStringList{"it's", "ink", "paper"}));
}

// A call that changes nothing is a failure too: an update or delete that meets no row returns
// false with "no row", so a caller learns that the record is gone.
TEST_P(DataGrid, WritersRefuseWhatTheyCannotDo)
{
    const QString table = QStringLiteral("items");
    const QString id = QStringLiteral("id");
    const QList<TVNColumnValue> name{{QStringLiteral("name"), QStringLiteral("n")}};
    struct TCase
    {
        const char* What;
        std::function<bool(QString*)> Call;
        const char* ErrorPart;
    };
    // Names of tables and columns cannot be bound as values, so they are checked against the rules
    // for an identifier before they go into the statement. A semicolon, a quote, a leading digit
    // or a length of 64 is refused.
    const TCase cases[] = {
        {"update of a missing key", [&](QString* e) { return vnUpdateRow(FDb, table, id, 99, name, e); }, "no row"},
        {"delete of a missing key", [&](QString* e) { return vnDeleteRow(FDb, table, id, 99, e); }, "no row"},
        {"null key", [&](QString* e) { return vnDeleteRow(FDb, table, id, QVariant(), e); }, "key"},
        {"no column", [&](QString* e) { return vnInsertRow(FDb, table, {}, e); }, "no column"},
        {"statement in a table name",
         [&](QString* e) { return vnDeleteRow(FDb, QStringLiteral("items; DROP TABLE items"), id, 10, e); }, "no table"},
        {"quote in a column name",
         [&](QString* e) { return vnUpdateRow(FDb, table, id, 10, {{QStringLiteral("name\" = 'x"), 1}}, e); },
         "not a column name"},
        {"digit first", [&](QString* e) { return vnInsertRow(FDb, table, {{QStringLiteral("1name"), 1}}, e); }, "not a column"},
        {"too long a name",
         [&](QString* e) { return vnInsertRow(FDb, table, {{QString(64, QLatin1Char('a')), 1}}, e); }, "not a column"},
        {"no such column",
         [&](QString* e) { return vnInsertRow(FDb, table, {{QStringLiteral("colour"), 1}}, e); }, ""},
        {"closed database", [&](QString* e) { return vnDeleteRow(QSqlDatabase(), table, id, 10, e); }, "no open database"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        QString error;
        EXPECT_FALSE(c.Call(&error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.ErrorPart))) << error.toStdString();
    }
    // One check after all the calls: none of the refused ones may have touched the table.
    EXPECT_EQ(names(), (QStringList{"pen", "ink", "paper"}));
    EXPECT_TRUE(vnIsSqlIdentifier(QStringLiteral("_a9")));
    // 63 characters is the longest name accepted; the table above refuses 64.
    EXPECT_TRUE(vnIsSqlIdentifier(QString(63, QLatin1Char('a'))));
    // Only ASCII letters count, although Unicode has ï as a letter too.
    EXPECT_FALSE(vnIsSqlIdentifier(QStringLiteral("naïve")));
    EXPECT_FALSE(vnIsSqlIdentifier(QString()));
}

TEST_P(DataGrid, WritesAnEditedCellBack)
{
    TVNDataGrid list(FGrid.get());
    list.SetKeyColumn(0);
    // The list of table columns runs along the grid's columns, without the hidden key: grid column
    // 0 writes to name, and the empty entry makes grid column 1 read-only.
    list.SetTable(QStringLiteral("items"), QStringLiteral("id"), {QStringLiteral("name"), QString()});
    list.SetMaxTextLength(10);
    fill(list);
    QString error;
    // Row 2 holds the record with key 20, so "ink" is the one changed. The new text has 8
    // characters, within the limit of 10, and its quote and comment mark are stored as text.
    ASSERT_TRUE(list.WriteCell(FDb, 0, 2, QStringLiteral("ink'; --"), &error)) << error.toStdString();
    EXPECT_EQ(names(), (QStringList{"pen", "ink'; --", "paper"}));

    struct TCase
    {
        int Col;
        int Row;
        int Length;
        const char* ErrorPart;
    };
    // Each row breaks one rule and leaves the others intact: the last one names a good cell but
    // sends 11 characters against the limit of 10.
    const TCase refused[] = {
        {0, 0, 1, "holds no record"},   // the header
        {0, 4, 1, "holds no record"},   // past the records
        {0, -1, 1, "holds no record"},
        {0, 2147483647, 1, "holds no record"},
        {1, 1, 1, "cannot be written"},  // no table column behind it
        {2, 1, 1, "cannot be written"},  // outside the grid
        {-1, 1, 1, "cannot be written"},
        {0, 1, 11, "longer than 10"},
    };
    for (const TCase& c : refused) {
        SCOPED_TRACE(QStringLiteral("col %1 row %2").arg(c.Col).arg(c.Row).toStdString());
        // Emptied each time, so that the message of the case before cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(list.WriteCell(FDb, c.Col, c.Row, QString(c.Length, QLatin1Char('z')), &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.ErrorPart))) << error.toStdString();
    }
    EXPECT_EQ(names(), (QStringList{"pen", "ink'; --", "paper"}));
}

// The last argument puts the backend's name in place of a number at the end of the test name, for
// example Backends/DataGrid.StopsAtTheRowLimit/sqlite, which can be used in a filter.
INSTANTIATE_TEST_SUITE_P(Backends, DataGrid, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<const char*>& AInfo) { return std::string(AInfo.param); });

} // namespace
