// State that survives the end of the server: with snapshots after every answered event, a server
// ended with kill -9 between two clicks loses nothing of what the page showed. The page's next
// message names its gone instance; the recreation builds a new one of the same application and
// gives it the label, the typed text, the selected item and the application's own member.
#include "../support/pgClusterScript.h"
#include "e2eServer.h"

#include "vnForms.h"
#include "vnGrids.h"
#include "engine/vnSnapshotState.h"
#include "vnStdCtrls.h"
#include "vnVcl.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace {

std::string event(long long AHandle, const std::string& AControl, const std::string& AEvent,
                  const std::string& AValue = {})
{
    return "{\"m\":\"event\",\"i\":" + std::to_string(AHandle) + ",\"c\":\"" + AControl + "\",\"v\":\"" + AValue
        + "\",\"e\":\"" + AEvent + "\"}";
}

// The page's first message after loading, which recreates a gone instance from its address.
std::string mouseUp(long long AHandle, const std::string& AApp)
{
    return "{\"m\":\"onmouseup\",\"i\":" + std::to_string(AHandle) + ",\"os\":1,\"canvasid\":\"c\","
        "\"fullurl\":\"http%3A//127.0.0.1/" + AApp + "\",\"ua\":\"t\",\"clientwidth\":800,\"clientheight\":600,"
        "\"bodywidth\":800,\"bodyheight\":600,\"innerwidth\":800,\"innerheight\":600,\"screenwidth\":800,"
        "\"screenheight\":600,\"availwidth\":800,\"availheight\":600,\"devicepixelratio\":1,\"orientation\":\"0\"}";
}

// The state the store holds for a handle ("" when none), read the way any reader of the file would.
std::string storedState(const QString& AFolder, long long AHandle)
{
    std::string state;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(AFolder + QStringLiteral("snapshots.db"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT state FROM vorna_snapshots WHERE handle = ?"));
            query.addBindValue(AHandle);
            if (query.exec() && query.next())
                state = query.value(0).toString().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return state;
}

// A throw-away PostgreSQL cluster on loopback for one test (tests/support/pg_cluster.sh).
class TPgCluster
{
public:
    TPgCluster()
    {
        Port = vnE2EFreePort();
        FDir = QStringLiteral("/tmp/vorna_pg_snap_") + QUuid::createUuid().toString(QUuid::Id128);
        QString output;
        const int code = run({QStringLiteral("start"), FDir, QString::number(Port), QString::fromStdString(User),
                              QString::fromStdString(Password), QString::fromStdString(Database)}, &output);
        if (code == 77)
            SkipReason = "PostgreSQL server binaries are not installed";
        else if (code != 0)
            Error = "the test cluster did not start: " + output.toStdString();
    }
    ~TPgCluster()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("pgprobe"), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pgprobe"));
        run({QStringLiteral("stop"), FDir});
    }

    // An account entry of config.json for this cluster's database.
    std::string AccountEntry(const std::string& AName) const
    {
        return R"({"name":")" + AName + R"(","remark":"","params":[],"string":"DriverID=PG;Server=127.0.0.1;Port=)"
            + std::to_string(Port) + ";Database=" + Database + ";User_Name=" + User + R"(;Password=\")" + Password
            + R"(\""})";
    }

    // The state the shared table holds for a handle ("" when none; rows of every origin joined).
    std::string StoredState(long long AHandle)
    {
        std::string state;
        QSqlQuery query(probe());
        query.prepare(QStringLiteral("SELECT state FROM vorna_snapshots WHERE handle = ?"));
        query.addBindValue(AHandle);
        if (query.exec())
            while (query.next())
                state += query.value(0).toString().toStdString();
        return state;
    }

    bool Exec(const QString& ASql, const QVariantList& AValues = {})
    {
        QSqlQuery query(probe());
        query.prepare(ASql);
        for (const QVariant& value : AValues)
            query.addBindValue(value);
        return query.exec();
    }

    int Port = 0;
    std::string SkipReason;
    std::string Error;
    const std::string User = "snapUser";
    const std::string Password = "snap;pw'7";
    const std::string Database = "snapdb";

private:
    QSqlDatabase probe()
    {
        if (QSqlDatabase::contains(QStringLiteral("pgprobe")))
            return QSqlDatabase::database(QStringLiteral("pgprobe"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pgprobe"));
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(Port);
        db.setUserName(QString::fromStdString(User));
        db.setPassword(QString::fromStdString(Password));
        db.setDatabaseName(QString::fromStdString(Database));
        db.open();
        return db;
    }

    static int run(const QStringList& AArgs, QString* AOutput = nullptr)
    {
        return vnRunPgClusterScript(AArgs, AOutput);
    }

    QString FDir;
};

struct TSnapshotWorld
{
    explicit TSnapshotWorld(const std::string& AConfig)
    {
        Folder.AddModule(QStringLiteral("apps/e2eapp_base.dll"), QStringLiteral("apps/myapp.dll"));
        Folder.AddModule(QStringLiteral("apps/e2eapp_base.dll"), QStringLiteral("apps/otherapp.dll"));
        for (const char* renderer : {"vntform", "vntbutton", "vntlabel", "vntedit"})
            Folder.AddModule(QStringLiteral("vcls/%1.dll").arg(QLatin1String(renderer)),
                             QStringLiteral("vcls/%1.dll").arg(QLatin1String(renderer)));
        Folder.WriteFile(QStringLiteral("config.json"), QByteArray::fromStdString(AConfig));
    }
    TE2EFolder Folder;
};

} // namespace

TEST(E2ESnapshots, StateSurvivesAKillBetweenTwoClicks)
{
    TSnapshotWorld world(R"({"snapshot_interval": 0})");
    auto server = std::make_unique<TE2EServer>(world.Folder.Path());
    ASSERT_TRUE(server->Start()) << server->Log().toStdString();
    const long long h = vnE2EClientIdOf(server->Get("/myapp").Body);
    ASSERT_GT(h, 0);
    const long long other = vnE2EClientIdOf(server->Get("/myapp").Body);
    ASSERT_GT(other, 0);
    for (int i = 0; i < 2; ++i)
        server->Post("/vorna/post", event(h, "Button1", "onclick"));
    server->Post("/vorna/post", event(h, "ButtonPick", "onclick"));
    const std::string typed = server->Post("/vorna/post", event(h, "Edit1", "onchange", "typed")).Body;
    ASSERT_NE(typed.find("Edittyped"), std::string::npos) << typed;
    // The write follows the answer; wait until it holds the last change.
    for (int i = 0; i < 100 && storedState(world.Folder.Path(), h).find("Edittyped") == std::string::npos; ++i)
        QThread::msleep(50);
    const std::string stored = storedState(world.Folder.Path(), h);
    ASSERT_NE(stored.find("Edittyped"), std::string::npos) << stored;

    ::kill(server->Pid(), SIGKILL);
    for (int i = 0; i < 200 && !vnE2EProcessGone(server->Pid()); ++i)
        QThread::msleep(20);
    server = std::make_unique<TE2EServer>(world.Folder.Path());
    ASSERT_TRUE(server->Start()) << server->Log().toStdString();

    // A recreation of another application under this handle does not get this page's state.
    const std::string foreign = server->Post("/vorna/post", mouseUp(h, "otherapp")).Body;
    ASSERT_EQ(foreign.rfind("{\"m\":\"recreate\"", 0), 0u) << foreign.substr(0, 200);
    EXPECT_EQ(foreign.find("Edittyped"), std::string::npos);
    EXPECT_FALSE(storedState(world.Folder.Path(), h).empty()) << "still there for its own page";
    // A page that never had an event has no snapshot: its recreation starts afresh.
    EXPECT_EQ(server->Post("/vorna/post", mouseUp(other, "myapp")).Body.find("Edittyped"), std::string::npos);

    // The gone page's next message: the new instance shows what the old one showed.
    const std::string recreated = server->Post("/vorna/post", mouseUp(h, "myapp")).Body;
    ASSERT_EQ(recreated.rfind("{\"m\":\"recreate\"", 0), 0u) << recreated.substr(0, 200);
    EXPECT_NE(recreated.find("Edittyped"), std::string::npos) << "the label as it was";
    const long long h2 = vnE2EClientIdOf(recreated.substr(0, recreated.size()));
    ASSERT_GT(h2, 0);
    EXPECT_NE(h2, h);
    const std::string shown = server->Post("/vorna/post", event(h2, "ButtonShow", "onclick")).Body;
    EXPECT_NE(shown.find("item2-typed-clicks2"), std::string::npos) << shown;
    EXPECT_NE(server->Post("/vorna/post", event(h2, "Button1", "onclick")).Body.find("Clicked3"), std::string::npos);
    // A snapshot is taken back once.
    EXPECT_TRUE(storedState(world.Folder.Path(), h).empty());
}

// What goes into a snapshot and what comes back, on the library's own classes.
TEST(E2ESnapshots, CapturedStateLeavesOutSecretsAndEngineMarks)
{
    TForm source(nullptr);
    source.SetName(QStringLiteral("Form1"));
    auto* login = vnCreate<TEdit>(&source, &source, QStringLiteral("Login"));
    login->SetText(QStringLiteral("ann"));
    auto* password = vnCreate<TEdit>(&source, &source, QStringLiteral("Password"));
    password->SetPasswordChar(QLatin1Char('*'));
    password->SetText(QStringLiteral("secret"));
    auto* grid = vnCreate<TStringGrid>(&source, &source, QStringLiteral("Grid"));
    grid->SetColCount(2);
    grid->SetRowCount(2);
    grid->SetCells(1, 1, QStringLiteral("cell"));
    login->SetHint(QStringLiteral(R"({"screenwidth":"800"})"));
    login->SetParentCustomHint(false);

    const TJson state = vnCaptureFormState(&source);
    const std::string text = state.dump();
    EXPECT_EQ(text.find("secret"), std::string::npos) << "a password edit's text is never written";
    EXPECT_EQ(text.find("screenwidth"), std::string::npos) << "the hint document is the page's, not the user's";
    EXPECT_EQ(text.find("ParentCustomHint"), std::string::npos);

    TForm target(nullptr);
    target.SetName(QStringLiteral("Form1"));
    auto* login2 = vnCreate<TEdit>(&target, &target, QStringLiteral("Login"));
    auto* password2 = vnCreate<TEdit>(&target, &target, QStringLiteral("Password"));
    password2->SetPasswordChar(QLatin1Char('*'));
    auto* grid2 = vnCreate<TStringGrid>(&target, &target, QStringLiteral("Grid"));
    vnRestoreFormState(&target, state);
    EXPECT_EQ(login2->Text(), QStringLiteral("ann"));
    EXPECT_EQ(password2->Text(), QString());
    EXPECT_EQ(grid2->Cells(1, 1), QStringLiteral("cell"));
    EXPECT_TRUE(login2->ParentCustomHint());

    // Values of another kind, unknown components and broken documents change nothing.
    TJson odd = state;
    odd["components"]["Login"]["Text"] = 42;
    odd["components"]["Login"]["Caption"] = 42;  // an edit's caption is its text
    odd["components"]["Gone"] = TJson::object({{"Text", "x"}});
    login2->SetText(QStringLiteral("kept"));
    vnRestoreFormState(&target, odd);
    EXPECT_EQ(login2->Text(), QStringLiteral("kept"));
    vnRestoreFormState(&target, TJson::array());
    vnRestoreFormState(&target, TJson::object({{"components", "x"}, {"form", 1}}));
}

// At an interval, only the instances that answered an event since the last write are written.
TEST(E2ESnapshots, IntervalWritesOnlyTheInstancesThatAnswered)
{
    TSnapshotWorld world(R"({"snapshot_interval": 1})");
    TE2EServer server(world.Folder.Path());
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    const long long busy = vnE2EClientIdOf(server.Get("/myapp").Body);
    const long long quiet = vnE2EClientIdOf(server.Get("/myapp").Body);
    ASSERT_GT(busy, 0);
    ASSERT_GT(quiet, 0);
    server.Post("/vorna/post", event(busy, "Button1", "onclick"));
    for (int i = 0; i < 100 && storedState(world.Folder.Path(), busy).empty(); ++i)
        QThread::msleep(50);
    EXPECT_NE(storedState(world.Folder.Path(), busy).find("Clicked1"), std::string::npos);
    EXPECT_TRUE(storedState(world.Folder.Path(), quiet).empty());
}

// A write that takes more than one turn of the event loop (it goes in slices of a few ms) still
// reaches every instance that answered, whether it runs at an interval or after every answer.
TEST(E2ESnapshots, WritesLongerThanASliceReachEveryInstance)
{
    for (const char* config : {R"({"snapshot_interval": 1})", R"({"snapshot_interval": 0})"}) {
        SCOPED_TRACE(config);
        TSnapshotWorld world(config);
        TE2EServer server(world.Folder.Path());
        ASSERT_TRUE(server.Start()) << server.Log().toStdString();
        std::vector<long long> handles;
        for (int i = 0; i < 150; ++i) {
            handles.push_back(vnE2EClientIdOf(server.Get("/myapp").Body));
            ASSERT_GT(handles.back(), 0);
        }
        for (const long long handle : handles)
            server.Post("/vorna/post", event(handle, "Button1", "onclick"));
        const auto missing = [&] {
            int count = 0;
            for (const long long handle : handles)
                count += storedState(world.Folder.Path(), handle).find("Clicked1") == std::string::npos;
            return count;
        };
        int left = missing();
        for (int i = 0; i < 50 && left > 0; ++i) {
            QThread::msleep(100);
            left = missing();
        }
        EXPECT_EQ(left, 0);
    }
}

// Several servers behind a proxy share one store in PostgreSQL: a page built on server A and
// left there comes back on server B, after A was killed with kill -9, as the user left it.
TEST(E2ESnapshots, ServersSharingAPostgreSqlStoreRestoreEachOthersPages)
{
    TPgCluster cluster;
    if (!cluster.SkipReason.empty())
        GTEST_SKIP() << cluster.SkipReason;
    ASSERT_TRUE(cluster.Error.empty()) << cluster.Error;
    const std::string config = R"({"snapshot_interval": 0, "snapshot_account": "shared", "database": [)"
        + cluster.AccountEntry("shared") + "]}";
    TSnapshotWorld worldA(config), worldB(config);
    auto a = std::make_unique<TE2EServer>(worldA.Folder.Path());
    TE2EServer b(worldB.Folder.Path());
    ASSERT_TRUE(a->Start()) << a->Log().toStdString();
    ASSERT_TRUE(b.Start()) << b.Log().toStdString();

    const long long h = vnE2EClientIdOf(a->Get("/myapp").Body);
    const long long clash = vnE2EClientIdOf(a->Get("/myapp").Body);
    ASSERT_GT(h, 0);
    ASSERT_GT(clash, 0);
    for (int i = 0; i < 2; ++i)
        a->Post("/vorna/post", event(h, "Button1", "onclick"));
    a->Post("/vorna/post", event(h, "ButtonPick", "onclick"));
    a->Post("/vorna/post", event(h, "Edit1", "onchange", "typed"));
    a->Post("/vorna/post", event(clash, "Button1", "onclick"));
    for (int i = 0; i < 100 && (cluster.StoredState(h).find("Edittyped") == std::string::npos
                                || cluster.StoredState(clash).empty()); ++i)
        QThread::msleep(50);
    ASSERT_NE(cluster.StoredState(h).find("Edittyped"), std::string::npos) << a->Log().toStdString();
    // Another process once handed out the same handle and left its own row: neither row can be
    // told to be the page's, so neither is restored.
    ASSERT_TRUE(cluster.Exec(QStringLiteral("INSERT INTO vorna_snapshots (handle, origin, app, saved, state) "
                                            "VALUES (?, 0, 'myapp', ?, ?)"),
                             {clash, QDateTime::currentSecsSinceEpoch(),
                              QStringLiteral(R"({"components":{"Label1":{"Caption":"Foreign"}}})")}));

    ::kill(a->Pid(), SIGKILL);
    ASSERT_NE(a->WaitForEnd(5000), -1);

    const std::string recreated = b.Post("/vorna/post", mouseUp(h, "myapp")).Body;
    ASSERT_EQ(recreated.rfind("{\"m\":\"recreate\"", 0), 0u) << recreated.substr(0, 200);
    EXPECT_NE(recreated.find("Edittyped"), std::string::npos) << "the label as it was";
    const long long h2 = vnE2EClientIdOf(recreated);
    ASSERT_GT(h2, 0);
    EXPECT_NE(b.Post("/vorna/post", event(h2, "ButtonShow", "onclick")).Body.find("item2-typed-clicks2"),
              std::string::npos);
    EXPECT_NE(b.Post("/vorna/post", event(h2, "Button1", "onclick")).Body.find("Clicked3"), std::string::npos);
    // Taken once: a second recreation of the same handle, on any server, starts afresh.
    EXPECT_EQ(b.Post("/vorna/post", mouseUp(h, "myapp")).Body.find("Edittyped"), std::string::npos);

    const std::string ambiguous = b.Post("/vorna/post", mouseUp(clash, "myapp")).Body;
    ASSERT_EQ(ambiguous.rfind("{\"m\":\"recreate\"", 0), 0u) << ambiguous.substr(0, 200);
    EXPECT_EQ(ambiguous.find("Clicked1"), std::string::npos);
    EXPECT_EQ(ambiguous.find("Foreign"), std::string::npos);

    EXPECT_FALSE(b.Log().contains(QString::fromStdString(cluster.Password)));
    EXPECT_FALSE(b.Log().contains(QStringLiteral("Snapshot store"))) << b.Log().toStdString();
}

// A store that cannot be used costs the pages nothing and is logged once, without the password.
TEST(E2ESnapshots, UnusableStoreIsLoggedOnceAndPagesGoOn)
{
    const auto account = [](const char* AName, int APort) {
        return std::string(R"({"name":")") + AName + R"(","remark":"","params":[],"string":"DriverID=PG;Server=127.0.0.1;Port=)"
            + std::to_string(APort) + R"(;Database=d;User_Name=u;Password=sesame4711"})";
    };
    // A peer that takes the connection and never says a word: only the time bounds end the wait.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    struct TCase
    {
        const char* name;
        std::string config;
    } cases[] = {
        {"unreachable database", R"({"snapshot_interval": 0, "snapshot_account": "gone", "database": [)"
                                     + account("gone", vnE2EFreePort()) + "]}"},
        {"silent database", R"({"snapshot_interval": 0, "db_connect_timeout": 1, "snapshot_account": "mute", "database": [)"
                                + account("mute", silent.serverPort()) + "]}"},
        {"no such account", R"({"snapshot_interval": 0, "snapshot_account": "missing", "database": [)"
                                + account("gone", vnE2EFreePort()) + "]}"},
        {"not PostgreSQL", R"({"snapshot_interval": 0, "snapshot_account": "lite", "database": [{"name":"lite","remark":"","params":[],"string":"DriverID=SQLite;Database=lite.db"}]})"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSnapshotWorld world(c.config);
        TE2EServer server(world.Folder.Path());
        ASSERT_TRUE(server.Start()) << server.Log().toStdString();
        const long long h = vnE2EClientIdOf(server.Get("/myapp").Body);
        ASSERT_GT(h, 0);
        // The store was tried once, at the start; the pages do not wait for it again.
        QElapsedTimer clock;
        clock.start();
        for (int i = 1; i <= 3; ++i) {
            const std::string answer = server.Post("/vorna/post", event(h, "Button1", "onclick")).Body;
            EXPECT_NE(answer.find("Clicked" + std::to_string(i)), std::string::npos) << answer;
            QThread::msleep(100);
        }
        ASSERT_EQ(server.Post("/vorna/post", mouseUp(123456789, "myapp")).Body.rfind("{\"m\":\"recreate\"", 0), 0u);
        EXPECT_LT(clock.elapsed(), 2500) << "a wait of a second per write or take";
        const QString log = server.Log();
        EXPECT_EQ(log.count(QStringLiteral("Snapshot store")), 1) << log.toStdString();
        EXPECT_FALSE(log.contains(QStringLiteral("sesame4711")));
        EXPECT_FALSE(world.Folder.Exists(QStringLiteral("snapshots.db"))) << "no silent second store";
    }
}

// A file written before rows had an origin is taken over with its snapshots.
TEST(E2ESnapshots, OlderStoreFileKeepsItsSnapshots)
{
    TSnapshotWorld world(R"({"snapshot_interval": 0})");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(world.Folder.Path() + QStringLiteral("snapshots.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE vorna_snapshots (handle INTEGER PRIMARY KEY, "
                                              "app TEXT NOT NULL, saved INTEGER NOT NULL, state TEXT NOT NULL)")));
        query.prepare(QStringLiteral("INSERT INTO vorna_snapshots VALUES (4242, 'myapp', ?, ?)"));
        query.addBindValue(QDateTime::currentSecsSinceEpoch());
        query.addBindValue(QStringLiteral(R"({"components":{"Label1":{"Caption":"Older"}}})"));
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    TE2EServer server(world.Folder.Path());
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    EXPECT_NE(server.Post("/vorna/post", mouseUp(4242, "myapp")).Body.find("Older"), std::string::npos);
    EXPECT_TRUE(storedState(world.Folder.Path(), 4242).empty());
}

// SIGTERM is a clean stop: every live instance's snapshot is written although the interval is
// far off, and the process still ends as killed by SIGTERM, which the watchdog and systemd expect.
TEST(E2ESnapshots, StopSignalWritesEverySnapshotFirst)
{
    struct TCase
    {
        const char* name;
        bool headless;
        int signal;
    } cases[] = {
        {"window, SIGTERM", false, SIGTERM},
        {"headless, SIGTERM", true, SIGTERM},
        {"headless, SIGINT", true, SIGINT},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSnapshotWorld world(R"({"snapshot_interval": 3600})");
        auto server = std::make_unique<TE2EServer>(world.Folder.Path());
        server->Headless = c.headless;
        ASSERT_TRUE(server->Start()) << server->Log().toStdString();
        const long long h = vnE2EClientIdOf(server->Get("/myapp").Body);
        ASSERT_GT(h, 0);
        // The edit's change handler writes the label; the click after it writes it again. The
        // restore of the edit runs that handler, and the page must still show the click's label.
        server->Post("/vorna/post", event(h, "Edit1", "onchange", "typed"));
        server->Post("/vorna/post", event(h, "Button1", "onclick"));
        EXPECT_TRUE(storedState(world.Folder.Path(), h).empty()) << "not before the interval";

        ::kill(server->Pid(), c.signal);
        const int status = server->WaitForEnd(5000);
        ASSERT_NE(status, -1) << "the stop did not end the process";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "wait status " << status;
        EXPECT_NE(storedState(world.Folder.Path(), h).find("Clicked1"), std::string::npos);

        server = std::make_unique<TE2EServer>(world.Folder.Path());
        ASSERT_TRUE(server->Start()) << server->Log().toStdString();
        const std::string recreated = server->Post("/vorna/post", mouseUp(h, "myapp")).Body;
        EXPECT_NE(recreated.find("Clicked1"), std::string::npos) << recreated.substr(0, 200);
        EXPECT_EQ(recreated.find("Edittyped"), std::string::npos);
        const long long h2 = vnE2EClientIdOf(recreated);
        EXPECT_NE(server->Post("/vorna/post", event(h2, "ButtonShow", "onclick")).Body.find("item-1-typed-clicks1"),
                  std::string::npos);
    }
}

// A handler that never returns holds the loop: the stop still ends, as killed by SIGTERM, after
// its grace, and a second signal ends it at once.
TEST(E2ESnapshots, StopSignalIsBoundedByAStuckHandler)
{
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "a second SIGTERM" : "one SIGTERM");
        TSnapshotWorld world(R"({"snapshot_interval": 3600})");
        TE2EServer server(world.Folder.Path());
        ASSERT_TRUE(server.Start()) << server.Log().toStdString();
        const long long h = vnE2EClientIdOf(server.Get("/myapp").Body);
        ASSERT_GT(h, 0);
        THttpClient stuck(server.Port());
        ASSERT_TRUE(stuck.Send(vnE2ERequest("POST", "/vorna/post", event(h, "ButtonStall", "onclick"))));
        QThread::msleep(500);
        QElapsedTimer clock;
        clock.start();
        ::kill(server.Pid(), SIGTERM);
        if (second) {
            QThread::msleep(200);
            ::kill(server.Pid(), SIGTERM);
        }
        const int status = server.WaitForEnd(20000);
        ASSERT_NE(status, -1);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
        if (second)
            EXPECT_LT(clock.elapsed(), 3000);
        else
            EXPECT_GE(clock.elapsed(), 7000);
    }
}
