// The whole server through its real process: document routing, the forbidden-file rule, the
// restart command, the interaction protocol with the busy mark, and every POST road.
#include "e2eServer.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace {

std::string event(long long AHandle, const std::string& AControl, const std::string& AEvent)
{
    return "{\"m\":\"event\",\"i\":" + std::to_string(AHandle) + ",\"c\":\"" + AControl
        + "\",\"v\":\"\",\"e\":\"" + AEvent + "\"}";
}

std::string message(const std::string& AKind, long long AHandle)
{
    return "{\"m\":\"" + AKind + "\",\"i\":" + std::to_string(AHandle) + "}";
}

} // namespace

class E2EServer : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        FFolder = new TE2EFolder;
        FFolder->AddModule(QStringLiteral("apps/e2eapp_base.dll"), QStringLiteral("apps/myapp.dll"));
        FFolder->AddModule(QStringLiteral("apps/e2eapp_base.dll"), QStringLiteral("apps/default.dll"));
        FFolder->AddModule(QStringLiteral("apps/e2eapi.dll"), QStringLiteral("apps/e2eapi.dll"));
        FFolder->AddModule(QStringLiteral("apps/e2eapi.dll"), QStringLiteral("apps/sub/deep.dll"));
        FFolder->AddModule(QStringLiteral("vcls/vntform.dll"), QStringLiteral("vcls/vntform.dll"));
        FFolder->AddModule(QStringLiteral("vcls/vntbutton.dll"), QStringLiteral("vcls/vntbutton.dll"));
        FFolder->AddModule(QStringLiteral("vcls/vntlabel.dll"), QStringLiteral("vcls/VNTLABEL.dll"));
        FFolder->AddModule(QStringLiteral("vcls/vntedit.dll"), QStringLiteral("vcls/vntedit.dll"));
        FFolder->AddModule(QStringLiteral("publics/e2epublic.dll"), QStringLiteral("publics/e2epublic.dll"));
        FFolder->AddModule(QStringLiteral("publics/e2epublic.dll"), QStringLiteral("publics/libmysql.dll"));
        // The command-line port wins over this one; the body limit is 1 MiB.
        FFolder->WriteFile(QStringLiteral("config.json"), "{\"port\": 1, \"max_upload_size\": 1}");
        FFolder->WriteFile(QStringLiteral("index.html"), "<html>start page</html>");
        FFolder->WriteFile(QStringLiteral("readme.txt"), "read me");
        FFolder->WriteFile(QStringLiteral("secret.ini"), "[secret]");
        FFolder->WriteFile(QStringLiteral("dist/secret.ini"), "[public]");
        FFolder->WriteFile(QStringLiteral("dist/app.js"), "var app = 1;");
        FFolder->WriteFile(QStringLiteral("vnsaux"), "#!/bin/sh\necho restarted > restart.marker\n", true);
        FServer = new TE2EServer(FFolder->Path());
        ASSERT_TRUE(FServer->Start()) << FServer->Log().toStdString();
    }

    static void TearDownTestSuite()
    {
        delete FServer;
        FServer = nullptr;
        delete FFolder;
        FFolder = nullptr;
    }

    static TE2EFolder* FFolder;
    static TE2EServer* FServer;
};

TE2EFolder* E2EServer::FFolder = nullptr;
TE2EServer* E2EServer::FServer = nullptr;

TEST_F(E2EServer, ApplicationPagesAndMissingApplications)
{
    for (const char* path : {"/myapp", "/myapp.vn", "/MyApp"}) {
        const THttpReply page = FServer->Get(path);
        EXPECT_EQ(page.Status, 200) << path;
        EXPECT_EQ(page.Header("content-type"), "text/html") << path;
        EXPECT_GT(vnE2EClientIdOf(page.Body), 0) << path;
        // Markers filled, controls rendered (the label's renderer file is spelt in capitals).
        EXPECT_EQ(page.Body.find("[!"), std::string::npos) << path;
        EXPECT_NE(page.Body.find("label1__cap:\"Start\""), std::string::npos) << path;
        EXPECT_NE(page.Body.find("versionbase"), std::string::npos) << path;
    }

    EXPECT_TRUE(FServer->WaitForLog(QStringLiteral(" -> Enter OnGetDocument")));
    EXPECT_TRUE(FServer->WaitForLog(QStringLiteral(" Resp = HTML")));

    const THttpReply missing = FServer->Get("/missing");
    EXPECT_EQ(missing.Status, 404);
    EXPECT_TRUE(FServer->WaitForLog(QStringLiteral("-> get app but not exists")));
}

TEST_F(E2EServer, SiteRootServesIndexElseTheDefaultApplication)
{
    const THttpReply start = FServer->Get("/");
    EXPECT_EQ(start.Status, 200);
    EXPECT_EQ(start.Body, "<html>start page</html>");

    QFile::remove(FFolder->Path() + QLatin1String("index.html"));
    const THttpReply app = FServer->Get("/");
    EXPECT_EQ(app.Status, 200);
    EXPECT_GT(vnE2EClientIdOf(app.Body), 0);
    FFolder->WriteFile(QStringLiteral("index.html"), "<html>start page</html>");
}

TEST_F(E2EServer, ForbiddenAndServedFiles)
{
    const struct {
        const char* path;
        int status;
        const char* body;
    } cases[] = {
        {"/secret.ini", 200, "404"},          // the engine refuses it with the text "404"
        {"/config.json", 200, "404"},
        {"/dist/../config.json", 200, "404"},  // judged by what it really names
        {"/../secret.ini", 200, "404"},         // climbing out: the engine's answer replaces the 403
        {"/dist/secret.ini", 200, "[public]"},
        {"/dist/app.js", 200, "var app = 1;"},
        {"/readme.txt", 200, "read me"},
        {"/nothing.txt", 404, nullptr},
        {"/%7B%22m%22:%22heart%22%7D", 404, nullptr},  // a message in a GET path names no file
    };
    for (const auto& c : cases) {
        const THttpReply reply = FServer->Get(c.path);
        EXPECT_EQ(reply.Status, c.status) << c.path;
        if (c.body)
            EXPECT_EQ(reply.Body, c.body) << c.path;
    }
    EXPECT_EQ(FServer->Get("/dist/app.js").Header("content-type"), "text/javascript");
}

TEST_F(E2EServer, RestartStartsTheRestartProgram)
{
    const THttpReply reply = FServer->Get("/__restart");
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body, "   ---   restarting   ---");
    for (int i = 0; i < 250 && !FFolder->Exists(QStringLiteral("restart.marker")); ++i)
        QThread::msleep(20);
    EXPECT_TRUE(FFolder->Exists(QStringLiteral("restart.marker")));
}

TEST_F(E2EServer, MessagesThroughTheInteractionEndpoint)
{
    const long long h = vnE2EClientIdOf(FServer->Get("/myapp").Body);
    ASSERT_GT(h, 0);

    // Only the statement that changed comes back.
    THttpReply reply = FServer->Post("/vorna/post", event(h, "Button1", "onclick"));
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Header("content-type"), "text/html");
    EXPECT_EQ(reply.Body, "{\"m\":\"update\",\"o\":\"this.label1__cap=\\\"Clicked1\\\";\"}");

    // The path in any letter case, and the message escaped as the page sends it.
    reply = FServer->Post("/VORNA/Post", "%7B%22m%22%3A%22event%22%2C%22i%22%3A" + std::to_string(h)
                                             + "%2C%22c%22%3A%22button1%22%2C%22v%22%3A%22%22%2C%22e%22%3A%22onclick%22%7D");
    EXPECT_EQ(reply.Body, "{\"m\":\"update\",\"o\":\"this.label1__cap=\\\"Clicked2\\\";\"}");

    EXPECT_EQ(FServer->Post("/vorna/post", message("mounted", h)).Body,
              "{\"m\":\"update\",\"o\":\"this.label1__cap=\\\"Mounted\\\";\"}");
    EXPECT_EQ(FServer->Post("/vorna/post", message("heart", h)).Body, "{\"m\":\"ok\"}");

    // An unknown kind answers an empty text; so does an empty body.
    reply = FServer->Post("/vorna/post", message("bogus", h));
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body, "");
    reply = FServer->Post("/vorna/post", "");
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body, "");

    // A message in the path of a POST, with or without a body.
    const std::string inPath = "/%7B%22m%22:%22heart%22,%22i%22:" + std::to_string(h) + "%7D";
    EXPECT_EQ(FServer->Post(inPath, "").Body, "{\"m\":\"ok\"}");
    EXPECT_EQ(FServer->Post(inPath, "ignored body").Body, "{\"m\":\"ok\"}");
    reply = FServer->Post("/%7B%22m%22:%22bogus%22%7D", "");
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(reply.Body, "");
}

TEST_F(E2EServer, SecondEventWhileTheFirstPumpsIsTurnedAway)
{
    const long long h = vnE2EClientIdOf(FServer->Get("/myapp").Body);
    ASSERT_GT(h, 0);

    // The second request goes out once the server has entered the first handler.
    const QString entered = QStringLiteral(" -> Enter Process : vntbutton.dll");
    const int before = FServer->Log().count(entered);
    THttpClient first(FServer->Port());
    ASSERT_TRUE(first.Send(vnE2ERequest("POST", "/vorna/post", event(h, "ButtonPump", "onclick"))));
    for (int i = 0; i < 250 && FServer->Log().count(entered) == before; ++i)
        QThread::msleep(5);
    THttpClient second(FServer->Port());
    ASSERT_TRUE(second.Send(vnE2ERequest("POST", "/vorna/post", event(h, "Button1", "onclick"))));

    const THttpReply turnedAway = second.Read();
    const THttpReply pumped = first.Read();
    EXPECT_EQ(turnedAway.Body, "{\"m\":\"none\",\"o\":\"\"}");
    EXPECT_EQ(pumped.Body, "{\"m\":\"update\",\"o\":\"this.label1__cap=\\\"Pumped\\\";\"}");

    // The mark is gone afterwards.
    EXPECT_EQ(FServer->Post("/vorna/post", event(h, "Button1", "onclick")).Body,
              "{\"m\":\"update\",\"o\":\"this.label1__cap=\\\"Clicked1\\\";\"}");
}

TEST_F(E2EServer, DirectAndWeChatModules)
{
    const struct {
        const char* path;
        const char* body;
        int status;
        const char* contentType;
        const char* answer;
    } cases[] = {
        {"/e2eapi.dll", "a=1", 200, "text/html", "echo:a=1"},
        {"/e2eapi.dll?q=2", "a=1&json=1", 200, "application/json", "echo:a=1&json=1"},
        {"/E2EApi.DLL", "", 200, "text/html", "echo:"},
        {"/sub/deep.dll", "\xe4\xb8\xad", 200, "text/html", "echo:\xe4\xb8\xad"},  // UTF-8 body
        {"/e2eapi.wx?x=1", "hi json=1", 200, "application/json",
         "echo:{\"path\":\"/e2eapi.wx\",\"params\":\"x=1\",\"data\":\"hi%20json%3D1\"}"},
        {"/e2eapi.wx", "", 200, "text/html", "echo:{\"path\":\"/e2eapi.wx\",\"params\":\"\",\"data\":\"\"}"},
        {"/nomodule.dll", "a=1", 200, "text/html", "no library"},
        {"/nomodule.wx", "a=1", 200, "text/html", "no library"},
        {"/../e2eapi.dll", "a=1", 200, "text/html", "no library"},  // never outside apps/
        {"/myapp.dll", "a=1", 200, "text/html", "no library"},      // no vnDirectInteraction
        {"/e2eapi.dll", "throw", 500, nullptr, nullptr},             // the module fails
    };
    for (const auto& c : cases) {
        const THttpReply reply = FServer->Post(c.path, c.body);
        EXPECT_EQ(reply.Status, c.status) << c.path << " " << c.body;
        if (c.contentType)
            EXPECT_EQ(reply.Header("content-type"), c.contentType) << c.path << " " << c.body;
        if (c.answer)
            EXPECT_EQ(reply.Body, c.answer) << c.path << " " << c.body;
    }
}

TEST_F(E2EServer, BodyLimits)
{
    // Declared above 1 MiB: an upload gets 403, an interaction (over its own limit, also 1 MiB by
    // default) 413; nothing is read.
    for (const auto& [path, status] : {std::pair{"/vorna/post", 413}, std::pair{"/upload", 403}}) {
        THttpClient client(FServer->Port());
        ASSERT_TRUE(client.Send("POST " + std::string(path) + " HTTP/1.1\r\nHost: x\r\nContent-Length: 1048577\r\n\r\n"));
        EXPECT_EQ(client.Read().Status, status) << path;
    }
    // Exactly the limit is accepted: a raw body of 1 MiB is stored whole in the upload folder.
    const THttpReply stored = FServer->Post("/rawfile/limit.bin", std::string(1048576, 'x'),
                                            "Content-Type: application/binary\r\n");
    EXPECT_EQ(stored.Status, 200);
    EXPECT_EQ(QFileInfo(FFolder->Path() + QStringLiteral("upload/limit.bin")).size(), 1048576);

    // A module call declared over the interaction limit: 413 at once.
    THttpClient client(FServer->Port());
    ASSERT_TRUE(client.Send("POST /e2eapi.dll HTTP/1.1\r\nHost: x\r\nContent-Length: 2097152\r\n\r\n"));
    EXPECT_EQ(client.Read().Status, 413);

    // The server goes on serving.
    EXPECT_EQ(FServer->Get("/readme.txt").Body, "read me");
}

TEST_F(E2EServer, DiscoveryLoadedPublicModulesOnce)
{
    // The test's public module writes one line per vnLoad call.
    QFile loads(FFolder->Path() + QLatin1String("public_loaded.txt"));
    ASSERT_TRUE(loads.open(QIODevice::ReadOnly));
    EXPECT_EQ(loads.readAll(), QByteArray("public module loaded: {\"db\":[]} connection=null screen=host\n"));
    EXPECT_FALSE(FServer->Log().contains(QStringLiteral("no Vorna Component!")));
}
