// Pools against a real PostgreSQL server: a throw-away cluster on loopback, started for this
// suite and stopped after it.
#include "accounts_fixture.h"
#include "../support/freePort.h"

#include "accounts/vnAccountGrid.h"

#include "vorna/vnDatabase.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTcpServer>
#include <QUuid>
#include <libpq-fe.h>

namespace {

const QString kUser = QStringLiteral("vnuser");
// An unquoted value would end at the semicolon and be read as "s3cret", so this password only
// works when the quotes written by connectionString are honoured.
const QString kPassword = QStringLiteral("s3cret;pw");
const QString kDatabase = QStringLiteral("vndb");

int freeLoopbackPort()
{
    return vnTestFreePort();
}

// The cluster's directory, port and start result are static because one cluster serves the whole
// suite, while each test gets its own fixture object.
class PoolsPostgres : public AccountsProgramFolder {
protected:
    static QString FClusterDir;
    static int FPort;
    // Empty while the cluster is usable. Text beginning with "ERROR" makes each test fail; other
    // text makes it skip.
    static QString FSkipReason;

    static int runScript(const QStringList& args, QString* output)
    {
        QProcess p;
        // Error output joins normal output, so the reason kept in FSkipReason can quote both.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("bash"), QStringList{QStringLiteral(VORNA_PG_CLUSTER_SCRIPT)} + args);
        p.waitForFinished(180000);
        *output = QString::fromLocal8Bit(p.readAll());
        // An exit code means nothing after a crash; -1 is neither 0 nor 77, so SetUpTestSuite
        // takes it as an error.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    static void SetUpTestSuite()
    {
        FPort = freeLoopbackPort();
        // A fresh name for each run keeps it apart from other runs' directories.
        FClusterDir = QStringLiteral("/tmp/vorna_pg_") + QUuid::createUuid().toString(QUuid::Id128);
        QString output;
        const int code = runScript({QStringLiteral("start"), FClusterDir, QString::number(FPort), kUser,
                                    kPassword, kDatabase}, &output);
        if (code == 77)
            FSkipReason = QStringLiteral("PostgreSQL server binaries are not installed: ") + output;
        else if (code != 0)
            FSkipReason = QStringLiteral("ERROR: the test cluster did not start: ") + output;
    }

    static void TearDownTestSuite()
    {
        QString output;
        runScript({QStringLiteral("stop"), FClusterDir}, &output);
    }

    void SetUp() override
    {
        // This test must come before the next one: an "ERROR" text is not empty either, and would
        // turn a failed start into a skip.
        if (FSkipReason.startsWith(QLatin1String("ERROR")))
            FAIL() << FSkipReason.toStdString();
        if (!FSkipReason.isEmpty())
            GTEST_SKIP() << FSkipReason.toStdString();
    }

    static QString connectionString(const QString& password)
    {
        // The password goes between the quotes as it is, so it must not contain a double quote.
        // The last call fills %2 to %4 in one pass, so a percent sign in a value is not taken for
        // a placeholder.
        return QStringLiteral("DriverID=PG;Server=127.0.0.1;Port=%1;Database=%2;User_Name=%3;Password=\"%4\"")
            .arg(FPort).arg(kDatabase, kUser, password);
    }
};

QString PoolsPostgres::FClusterDir;
int PoolsPostgres::FPort = 0;
QString PoolsPostgres::FSkipReason;

TEST_F(PoolsPostgres, ConnectedAccountHandsOutLivePgConnections)
{
    TJson accounts = TJson::array();
    TJson good = entry(QStringLiteral("pg"), connectionString(kPassword));
    good["params"] = TJson::array({"ApplicationName=vorna-test"});
    // The order of insertion gives the account index used below for grid rows, vnPoolHandle and
    // gDbHandles: 0 connects, 1 has the wrong password.
    accounts.push_back(good);
    accounts.push_back(entry(QStringLiteral("pg wrong"), connectionString(QStringLiteral("wrong"))));
    writeConfig(configWith(accounts));
    openWindow();

    EXPECT_EQ(cell(0, 2), QStringLiteral("   已连接"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("  连接失败"));
    // the grid never shows the password
    EXPECT_EQ(cell(0, 3).indexOf(kPassword), -1);
    // Finding the mask shows that the password is hidden, not that the cell is merely empty.
    EXPECT_NE(cell(0, 3).indexOf(QStringLiteral("Password=****")), -1);

    for (int n = 0; n < 5; ++n) {
        auto* conn = reinterpret_cast<PGconn*>(static_cast<quintptr>(vnPoolHandle(0, n)));
        ASSERT_NE(conn, nullptr);
        // The number published in gDbHandles is the address of the same PGconn.
        EXPECT_EQ(gDbHandles["db"][0]["handle"][size_t(n)].get<qint64>(), qint64(reinterpret_cast<quintptr>(conn)));
        EXPECT_EQ(PQstatus(conn), CONNECTION_OK);
        EXPECT_STREQ(PQuser(conn), "vnuser");
        EXPECT_STREQ(PQdb(conn), "vndb");
    }
    // a statement through the native handle, with the parameter line in effect
    PGresult* r = PQexec(reinterpret_cast<PGconn*>(static_cast<quintptr>(vnPoolHandle(0, 2))),
                         "SELECT current_setting('application_name')");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "vorna-test");
    // libpq leaves the result to the caller to free; the connection itself stays open for the
    // checks below.
    PQclear(r);

    // The module's way through Qt: the QSqlDatabase of the very connection behind the handle
    // (the same server process answers both), with bound parameters.
    for (int n = 0; n < 5; ++n) {
        auto* conn = reinterpret_cast<PGconn*>(static_cast<quintptr>(vnPoolHandle(0, n)));
        QSqlDatabase db = vnDatabase(conn);
        ASSERT_TRUE(db.isValid() && db.isOpen()) << n;
        QSqlQuery query(db);
        ASSERT_TRUE(query.prepare(QStringLiteral("SELECT pg_backend_pid(), ?::text")));
        // Pasted into the SQL, this text would close a literal and start a second statement;
        // coming back unchanged shows it travelled as data.
        query.addBindValue(QStringLiteral("x'); DROP TABLE y; --"));
        ASSERT_TRUE(query.exec()) << n;
        ASSERT_TRUE(query.next());
        // Equal process ids prove one shared session, where a second connection with the same
        // settings would differ.
        EXPECT_EQ(query.value(0).toInt(), PQbackendPID(conn)) << n;
        EXPECT_EQ(query.value(1).toString(), QStringLiteral("x'); DROP TABLE y; --"));
    }
    // a handle of a connection that never opened is no database
    EXPECT_FALSE(vnDatabase(reinterpret_cast<const void*>(quintptr(gDbHandles["db"][1]["handle"][0].get<qint64>()))).isValid());

    // wrong password: not connected, zeros in gDbHandles, the driver's error on demand, no crash
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(gDbHandles["db"][1]["handle"][size_t(n)].get<qint64>(), 0);
    // The exception is caught by hand because its message is checked too.
    try {
        vnPoolHandle(1, 0);
        ADD_FAILURE() << "a wrong password must not give a handle";
    } catch (const EVNConnectionError& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QStringLiteral("password authentication failed")), -1) << e.what();
        // The account is named "pg wrong", so this also fails if the message quotes the account's
        // name.
        EXPECT_EQ(QString::fromUtf8(e.what()).indexOf(QStringLiteral("wrong")), -1) << "no password in errors";
    }
}

}  // namespace
