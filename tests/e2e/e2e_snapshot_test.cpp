// State that survives the end of the server: with snapshots after every answered event, a server
// ended with kill -9 between two clicks loses nothing of what the page showed. The page's next
// message names its gone instance; the recreation builds a new one of the same application and
// gives it the label, the typed text, the selected item and the application's own member.
#include "e2eServer.h"

#include "vnForms.h"
#include "vnGrids.h"
#include "engine/vnSnapshotState.h"
#include "vnStdCtrls.h"
#include "vnVcl.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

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
