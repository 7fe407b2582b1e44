// Pools built at start against SQLite: open and closed accounts, native handles that really
// work, gDbHandles, automatic connect, and entries that cannot be read.
#include "accounts_fixture.h"

#include "accounts/vnAccountGrid.h"
#include "accounts/vnCipher.h"

#include "vorna/vnDatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QFileInfo>
#include <set>
#include <sqlite3.h>

namespace {

// Checks that an account's number stays the same in the grid, in gDbHandles, in the pooled
// connections and in the native handles. Each test writes its configuration first and then opens
// the window, which builds the pools and fills the grid and gDbHandles. After that, gDbHandles
// serves as a record of the start, while vnPoolHandle looks at the live pool and may open a
// connection on demand or throw EVNConnectionError. Entries that cannot be built still take up
// their row and number, so the accounts after them are reached by their position in the
// configuration.
class PoolsSqlite : public AccountsProgramFolder {};

// Handles travel as 64-bit integers; the step through quintptr brings the number to pointer width
// before it becomes a pointer again.
sqlite3* asSqlite(qint64 handle)
{
    return reinterpret_cast<sqlite3*>(static_cast<quintptr>(handle));
}

TEST_F(PoolsSqlite, StartBuildsFiveConnectionsPerAccountAndTheHandleDocument)
{
    TJson accounts = TJson::array();
    accounts.push_back(entry(QStringLiteral("main"), QStringLiteral("DriverID=SQLite;Database=main.db")));
    TJson closed = entry(QStringLiteral("off"), QStringLiteral("DriverID=SQLite;Database=off.db"));
    // An account with enabled 0 gets its pooled connections but none of them is opened at start,
    // hence the zeros checked below.
    closed["enabled"] = 0;
    accounts.push_back(closed);
    TJson secret = entry(QStringLiteral("hidden"), vnEncrypt(QStringLiteral("DriverID=SQLite;Database=hidden.db"), vnPassPhrase()));
    secret["secret"] = 1;
    accounts.push_back(secret);
    writeConfig(configWith(accounts));
    openWindow();

    // gDbHandles: one object per account, five handles each, 0 for closed connections
    const TJson& db = gDbHandles["db"];
    ASSERT_EQ(db.size(), 3u);
    EXPECT_EQ(db[0]["name"], "main");
    EXPECT_EQ(db[1]["name"], "off");
    EXPECT_EQ(db[2]["name"], "hidden");
    std::set<qint64> distinct;
    for (int n = 0; n < 5; ++n) {
        const qint64 h = db[0]["handle"][size_t(n)].get<qint64>();
        EXPECT_NE(h, 0) << n;
        // Connection names carry the account number and then the connection number, as in
        // "FDConnection_1_2" for connection 2 of account 1.
        EXPECT_EQ(h, pooled(TVNAccountPools::connectionName(0, n))->handle());
        distinct.insert(h);
        EXPECT_EQ(db[1]["handle"][size_t(n)].get<qint64>(), 0) << n;
        EXPECT_NE(db[2]["handle"][size_t(n)].get<qint64>(), 0) << n;  // opened with the deciphered text
    }
    // The set drops duplicates, so five insertions leave five members only if no two connections
    // share a handle.
    EXPECT_EQ(distinct.size(), 5u) << "every pooled connection is a connection of its own";

    // the grid: status per account, the cipher text as stored for the encrypted one
    EXPECT_EQ(cell(0, 0), "  0");
    EXPECT_EQ(cell(0, 2), vnAccountConnectedText);
    EXPECT_EQ(cell(1, 2), vnAccountNotConnectedText);
    EXPECT_EQ(cell(2, 2), vnAccountConnectedText);
    EXPECT_EQ(cell(2, 3), vnQ(secret["string"].get<std::string>()));
    // The file name stands only inside the cipher text, so the file can exist only if the string
    // was deciphered before opening.
    EXPECT_TRUE(QFileInfo::exists(sqlitePath(QStringLiteral("hidden.db"))));

    // the native handle is the live sqlite3 connection of the pool's database file
    char* error = nullptr;
    // The table is written through connection 0 and read through connection 3, which works only if
    // both have the same database file open; separate in-memory databases would not share it.
    ASSERT_EQ(sqlite3_exec(asSqlite(vnPoolHandle(0, 0)), "CREATE TABLE t(x); INSERT INTO t VALUES (42);",
                           nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(asSqlite(vnPoolHandle(0, 3)), "SELECT x FROM t", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 42);
    // An unfinished SELECT keeps its read lock and could block the inserts that follow on the
    // other connections.
    sqlite3_finalize(statement);
    // SQLite reports an absolute path, so the expected one is made canonical too.
    // canonicalFilePath is empty for a file that does not exist, which means this check needs the
    // database to have been created already.
    EXPECT_STREQ(sqlite3_db_filename(asSqlite(vnPoolHandle(0, 0)), "main"),
                 QFileInfo(sqlitePath(QStringLiteral("main.db"))).canonicalFilePath().toUtf8().constData());

    // The module's way through Qt: vnDatabase gives the pool's own connection (what it writes,
    // the native handle sees at once), with bound parameters; unknown handles give no database.
    for (int n = 0; n < 5; ++n) {
        const void* handle = reinterpret_cast<const void*>(quintptr(vnPoolHandle(0, n)));
        QSqlDatabase db = vnDatabase(handle);
        ASSERT_TRUE(db.isValid() && db.isOpen()) << n;
        QSqlQuery insert(db);
        ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO t VALUES (?)")));
        insert.addBindValue(100 + n);
        ASSERT_TRUE(insert.exec()) << n;
        // SQLite keeps the last row id per connection. If Qt had written through another
        // connection to the same file, the native handle would still report its own earlier value.
        EXPECT_EQ(sqlite3_last_insert_rowid(asSqlite(vnPoolHandle(0, n))), insert.lastInsertId().toLongLong()) << n;
        QSqlQuery count(db);
        ASSERT_TRUE(count.exec(QStringLiteral("SELECT count(*) FROM t")) && count.next());
        // The row holding 42 is there before the loop and each pass adds one: 2 rows after n = 0,
        // 6 after n = 4.
        EXPECT_EQ(count.value(0).toInt(), 2 + n);
    }
    // A valid address that belongs to no pooled connection, to tell an unknown handle from a null
    // one.
    int notAHandle = 0;
    EXPECT_FALSE(vnDatabase(nullptr).isValid());
    EXPECT_FALSE(vnDatabase(&notAHandle).isValid());

    // a closed connection opens when its handle is taken; gDbHandles keeps its start values
    EXPECT_FALSE(pooled(QStringLiteral("FDConnection_1_2"))->connected());
    EXPECT_NE(vnPoolHandle(1, 2), 0);
    EXPECT_TRUE(pooled(QStringLiteral("FDConnection_1_2"))->connected());
    EXPECT_EQ(gDbHandles["db"][1]["handle"][2].get<qint64>(), 0);
}

TEST_F(PoolsSqlite, AConnectionThatCannotOpenGivesTheDriversErrorToTheCaller)
{
    TJson accounts = TJson::array();
    // SQLite can create a missing file but not the missing folders above it, so this open fails on
    // every machine without that path.
    accounts.push_back(entry(QStringLiteral("gone"), QStringLiteral("DriverID=SQLite;Database=no/such/dir/x.db")));
    writeConfig(configWith(accounts));
    openWindow();

    EXPECT_EQ(cell(0, 2), vnAccountNotConnectedText);
    EXPECT_EQ(gDbHandles["db"][0]["handle"][0].get<qint64>(), 0);
    EXPECT_THROW(vnPoolHandle(0, 0), EVNConnectionError);
    EXPECT_THROW(vnPoolHandle(1, 0), EVNConnectionError);        // no such account
    EXPECT_THROW(vnConnectionHandle(QStringLiteral("x")), EVNConnectionError);
}

TEST_F(PoolsSqlite, UnreadableEntriesAreReportedAndLaterAccountsKeepTheirNames)
{
    TJson accounts = TJson::array();
    TJson noRemark = entry(QStringLiteral("no remark"), QStringLiteral("Database=a.db"));
    // The remark is a required field: without it the whole entry is refused, although its
    // connection string is usable.
    noRemark.erase("remark");
    accounts.push_back(noRemark);
    // The hexadecimal pairs give the Base64 text "ABCD", which decodes to 3 bytes; the cipher
    // works on blocks of 16, so the length is rejected before any deciphering.
    TJson badCipher = entry(QStringLiteral("bad cipher"), QStringLiteral("41424344"));  // "ABCD": 3 bytes
    badCipher["secret"] = 1;
    accounts.push_back(badCipher);
    accounts.push_back(entry(QStringLiteral("fine"), QStringLiteral("Database=fine.db")));
    writeConfig(configWith(accounts));
    openWindow();

    EXPECT_NE(log().indexOf(QStringLiteral("Account 0 cannot be built")), -1) << log().toStdString();
    EXPECT_NE(log().indexOf(QStringLiteral("Invalid buffer size for decryption")), -1) << log().toStdString();
    ASSERT_EQ(FWindow->StringGrid_Account->rowCount(), 3);
    EXPECT_EQ(cell(0, 2), vnAccountNotConnectedText);
    EXPECT_EQ(cell(1, 2), vnAccountNotConnectedText);
    // The row shows why, as its tool tip.
    ASSERT_NE(FWindow->StringGrid_Account->item(1, 2), nullptr);
    EXPECT_TRUE(FWindow->StringGrid_Account->item(1, 2)->toolTip().contains("Invalid buffer size for decryption"));
    EXPECT_EQ(cell(2, 2), vnAccountConnectedText);
    EXPECT_THROW(vnPoolHandle(1, 0), EVNConnectionError);
    // Two refused entries come before this one, yet it is still account 2; the numbers are not
    // closed up.
    EXPECT_NE(vnPoolHandle(2, 0), 0);
    EXPECT_EQ(gDbHandles["db"].size(), 3u);
}

TEST_F(PoolsSqlite, NoEntriesGiveOnlyTheTitleRowAndNoConnection)
{
    writeConfig(configWith(TJson::array()));
    openWindow();
    QTableWidget* grid = FWindow->StringGrid_Account;
    // The titles live in the horizontal header, which rowCount does not include, so an empty list
    // means 0 rows.
    EXPECT_EQ(grid->rowCount(), 0);
    const QStringList titles = {QStringLiteral("序号"), QStringLiteral("             账套名称"),
                                QStringLiteral("  连接状态"), QStringLiteral("            连接字符串"),
                                QStringLiteral("      备注")};
    const int widths[] = {50, 200, 100, 250, 100};
    ASSERT_EQ(grid->columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), titles[c]);
        if (c != 3)  // column 3 takes the rest of the width
            EXPECT_EQ(grid->columnWidth(c), widths[c]);
    }
    // The "db" array is present even when empty, so readers can take its size without first
    // testing for the key.
    EXPECT_EQ(gDbHandles, TJson::parse(R"({"db":[]})"));
    EXPECT_TRUE(TVNAccountPools::current()->findChildren<TVNPooledConnection*>().isEmpty());
}

// A configuration with a single top-level connectionstring and no account list is read as one
// account named "default". Handle 4 is the last of its five connections, so the whole pool is
// reachable.
TEST_F(PoolsSqlite, LegacyConnectionStringBecomesAccountZero)
{
    TJson config = TJson::object();
    config["port"] = 9000;
    config["connectionstring"] = "DriverID=SQLite;Database=legacy.db";
    writeConfig(config);
    openWindow();
    EXPECT_EQ(cell(0, 1), "default");
    EXPECT_EQ(cell(0, 2), vnAccountConnectedText);
    EXPECT_NE(vnPoolHandle(0, 4), 0);
}

}  // namespace

// Deciphering with a wrong phrase need not raise an error, so the resulting text has to be judged
// as well. That is why an encrypted string without a database is reported as a deciphering
// problem, while the same gap in a plain string is reported as "neither". The last case, with no
// reason, is the control: it must connect, which shows that the five refusals before it do not
// disturb a good account.
TEST_F(PoolsSqlite, StringsThatDoNotDecipherOrNameNoDatabaseStayUnconnected)
{
    const struct {
        const char* name;
        QString string;
        int secret;
        const char* reason;  // a word the log and the tool tip give
    } cases[] = {
        {"other phrase", vnEncrypt(QStringLiteral("DriverID=SQLite;Database=other.db"), QStringLiteral("NotOurPhrase1")),
         1, "decipher"},
        {"empty cipher", QString(), 1, "decipher"},
        {"cipher of nothing", vnEncrypt(QStringLiteral("   "), vnPassPhrase()), 1, "nothing"},
        {"no database", QStringLiteral("User_Name=u;Password=p"), 0, "neither"},
        {"cipher of no database", vnEncrypt(QStringLiteral("User_Name=u"), vnPassPhrase()), 1, "decipher"},
        {"right phrase", vnEncrypt(QStringLiteral("DriverID=SQLite;Database=right.db"), vnPassPhrase()), 1, nullptr},
    };
    TJson accounts = TJson::array();
    for (const auto& c : cases) {
        TJson e = entry(QString::fromUtf8(c.name), c.string);
        e["secret"] = c.secret;
        accounts.push_back(e);
    }
    writeConfig(configWith(accounts));
    openWindow();

    // Taken after the start but before any handle is requested. The final comparisons therefore
    // cover both moments: the start created right.db alone, and the failed requests in the loop
    // added nothing.
    const QStringList before = QDir(dir()).entryList({QStringLiteral("*.db")}, QDir::Files);
    // Cases were added to the configuration in order, so i is at once the case, the grid row and
    // the account number.
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].name);
        QTableWidgetItem* status = FWindow->StringGrid_Account->item(i, 2);
        ASSERT_NE(status, nullptr);
        if (!cases[i].reason) {
            EXPECT_EQ(status->text(), vnAccountConnectedText);
            EXPECT_NE(vnPoolHandle(i, 0), 0);
            continue;
        }
        EXPECT_EQ(status->text(), vnAccountNotConnectedText);
        EXPECT_TRUE(status->toolTip().contains(QLatin1String(cases[i].reason))) << status->toolTip().toStdString();
        EXPECT_NE(log().indexOf(QStringLiteral("Account %1 cannot be built").arg(i)), -1) << log().toStdString();
        EXPECT_THROW(vnPoolHandle(i, 0), EVNConnectionError);  // nothing opens in its place
        EXPECT_EQ(gDbHandles["db"][i]["handle"][0].get<qint64>(), 0);
    }
    // No stand-in database file appeared for any of them.
    EXPECT_EQ(QDir(dir()).entryList({QStringLiteral("*.db")}, QDir::Files), before);
    EXPECT_EQ(before, QStringList{QStringLiteral("right.db")});
}
