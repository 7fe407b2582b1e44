// The route table: for one request of every road, the road the table picks (in this process, on
// the same program folder) and the answer the real server gives for it.
#include "e2eServer.h"

#include "http/vnRoutes.h"
#include "vnGlobals.h"

#include <set>

#include <gtest/gtest.h>

// Checks the route table twice over for each kind of request: RoadOf fills in a request and asks
// vnRoadOf in the test process, then the same method, target and body go to the child server,
// whose status, type and body are compared. Both sides work on one program folder, which the suite
// creates once and shares through static pointers. The folder has to be filled before the server
// starts and has to outlive it.
class E2ERoutes : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        FFolder = new TE2EFolder;
        FFolder->AddModule(QStringLiteral("apps/e2eapp_base.dll"), QStringLiteral("apps/myapp.dll"));
        FFolder->AddModule(QStringLiteral("apps/e2eapi.dll"), QStringLiteral("apps/e2eapi.dll"));
        FFolder->AddModule(QStringLiteral("vcls/vntform.dll"), QStringLiteral("vcls/vntform.dll"));
        FFolder->AddModule(QStringLiteral("vcls/vntbutton.dll"), QStringLiteral("vcls/vntbutton.dll"));
        FFolder->AddModule(QStringLiteral("vcls/vntlabel.dll"), QStringLiteral("vcls/vntlabel.dll"));
        FFolder->AddModule(QStringLiteral("vcls/vntedit.dll"), QStringLiteral("vcls/vntedit.dll"));
        FFolder->WriteFile(QStringLiteral("index.html"), "<html>start page</html>");
        FFolder->WriteFile(QStringLiteral("readme.txt"), "read me");
        // The file really exists, so the body "404" in its row shows a refusal; a file that is
        // merely absent, like /missing, gives the status 404 instead.
        FFolder->WriteFile(QStringLiteral("secret.ini"), "[secret]");
        FServer = new TE2EServer(FFolder->Path());
        ASSERT_TRUE(FServer->Start()) << FServer->Log().toStdString();
        // The child process has its own globals, so this sets the folder only for the vnRoadOf
        // calls made here. It is reached only when the start succeeded, since ASSERT_TRUE returns
        // on failure.
        gAppDir = FFolder->Path();
    }

    static void TearDownTestSuite()
    {
        // The server goes first: its destructor stops the child, which runs out of the folder that
        // the second delete removes.
        delete FServer;
        FServer = nullptr;
        delete FFolder;
        FFolder = nullptr;
    }

    // The road the table picks for a request head.
    static TVNRoad RoadOf(const std::string& AMethod, const std::string& ATarget, const std::string& AContentType)
    {
        const QString target = QString::fromStdString(ATarget);
        // Position of the first "?", or -1 without a query. "/e2eapi.dll?x=1" gives 11, so RawPath
        // becomes "/e2eapi.dll" and Params "x=1".
        const int question = int(target.indexOf(QLatin1Char('?')));
        TVNHttpRequest request;
        request.Method = QString::fromStdString(AMethod);
        request.RawPath = question < 0 ? target : target.left(question);
        // Derived from RawPath, so it must follow the line that cuts the query off.
        request.Path = vnRoutingPath(request.RawPath);
        request.ContentType = QString::fromStdString(AContentType);
        request.Facts.Params = question < 0 ? QString() : target.mid(question + 1);
        return vnRoadOf(request);
    }

    // Static because the suite's set-up and tear-down are static; pointers so that both objects
    // live exactly from one to the other.
    static TE2EFolder* FFolder;
    static TE2EServer* FServer;
};

TE2EFolder* E2ERoutes::FFolder = nullptr;
TE2EServer* E2ERoutes::FServer = nullptr;

// The rows share one running server and go in order, so those after the Restart row also need it
// to be still answering.
TEST_F(E2ERoutes, EveryRoadTakesItsRequestsToItsAnswer)
{
    const std::string reload = "{\"m\":\"reload\"}";
    const std::string reloaded = "this.Label1__cap=\"Vornareload\";";
    // Larger than what arrives with the head: collected piece by piece by the listener.
    const std::string paddedReload = "{\"m\":\"reload\",\"pad\":\"" + std::string(300000, 'p') + "\"}";
    // Each delimiter is "--" plus the boundary, so BND here must match the boundary=BND in the
    // content type of the upload row.
    const std::string multipart = "--BND\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n\r\n"
                                  "hello\r\n--BND--\r\n";
    // The escaping level matters in the message rows: "%7B" decodes once to "{", while "%257B"
    // decodes once to "%7B" only, and the two GET forms take different roads.
    const struct {
        const char* method;
        std::string target;
        std::string body;
        std::string contentType;
        TVNRoad road;
        int status;  // 0: the answer is not read here (the event channel stays open)
        // Null leaves the content type unchecked.
        const char* answerType;
        std::string answer;  // the whole body, or a part of it when it starts with "..."
    } cases[] = {
        {"GET", "/vns_sse_start_5", "", "", TVNRoad::EventChannel, 0, nullptr, ""},
        {"GET", "/%7B%22m%22:%22reload%22%7D", "", "", TVNRoad::MessageFile, 404, nullptr, ""},
        {"GET", "/__restart", "", "", TVNRoad::Restart, 200, "text/html", "   ---   restarting   ---"},
        {"GET", "/secret.ini", "", "", TVNRoad::ForbiddenFile, 200, "text/html", "404"},
        {"GET", "/../outside.txt", "", "", TVNRoad::ForbiddenFile, 200, "text/html", "404"},
        {"GET", "/", "", "", TVNRoad::StartPage, 200, "text/html", "<html>start page</html>"},
        {"GET", "/blog/iblog_show", "", "", TVNRoad::Redirect, 200, "text/html",
         "<meta http-equiv=\"refresh\" content=\"1;url=/\">"},
        {"GET", "/%257B%2522m%2522:%2522reload%2522%257D", "", "", TVNRoad::MessageGet, 200, "text/html", reloaded},
        {"GET", "/e2eapi.dll?x=1", "", "", TVNRoad::DirectGet, 200, "text/html", "echo:x=1"},
        {"GET", "/E2EAPI.DLL?json=1", "", "", TVNRoad::DirectGet, 200, "text/html", "echo:json=1"},
        {"GET", "/nomodule.dll", "", "", TVNRoad::DirectGet, 200, "text/html", "no library"},
        {"GET", "/e2eapi.wx?k=v", "", "", TVNRoad::WeChatGet, 200, "text/html", "echo:{\"data\":\"k=v\"}"},
        {"GET", "/myapp", "", "", TVNRoad::Application, 200, "text/html", "...clientid:"},
        {"GET", "/myapp.vn", "", "", TVNRoad::Application, 200, "text/html", "...clientid:"},
        {"GET", "/readme.txt", "", "", TVNRoad::StaticFile, 200, "text/plain", "read me"},
        {"GET", "/missing", "", "", TVNRoad::StaticFile, 404, nullptr, ""},
        {"POST", "/%7B%22m%22:%22reload%22%7D", "dropped", "", TVNRoad::MessageInPath, 200, "text/html", reloaded},
        {"POST", "/vorna/post", reload, "", TVNRoad::Interaction, 200, "text/html", reloaded},
        {"POST", "/Vorna/POST", paddedReload, "", TVNRoad::Interaction, 200, "text/html", reloaded},
        {"POST", "/vorna/post", "", "", TVNRoad::Interaction, 200, "text/html", ""},
        {"POST", "/e2eapi.dll?q=1", "a=1", "", TVNRoad::DirectPost, 200, "text/html", "echo:a=1"},
        {"POST", "/e2eapi.dll", "a=1&json=1", "", TVNRoad::DirectPost, 200, "application/json", "echo:a=1&json=1"},
        {"POST", "/nomodule.dll", "a=1", "", TVNRoad::DirectPost, 200, "text/html", "no library"},
        {"POST", "/e2eapi.dll", "throw", "", TVNRoad::DirectPost, 500, nullptr, ""},
        {"POST", "/e2eapi.wx?x=1", "hi", "", TVNRoad::WeChatPost, 200, "text/html",
         "echo:{\"path\":\"/e2eapi.wx\",\"params\":\"x=1\",\"data\":\"hi\"}"},
        {"POST", "/upload", multipart, "multipart/form-data; boundary=BND", TVNRoad::Upload, 200, "text/html",
         "...\"source\":\"a%2Etxt\""},
        {"POST", "/rawfile/routes.bin", "raw", "application/binary", TVNRoad::Upload, 200, "text/html",
         "...Your file has been saved1:"},
        {"POST", "/upload", "plain", "text/plain", TVNRoad::Upload, 403, nullptr, ""},
        {"POST", "/upload", "", "text/plain", TVNRoad::Upload, 200, "text/html", ""},
    };
    std::set<TVNRoad> seen;
    for (const auto& c : cases) {
        const std::string what = std::string(c.method) + " " + c.target;
        EXPECT_EQ(int(RoadOf(c.method, c.target, c.contentType)), int(c.road)) << what;
        // Recorded before the skip below, so that the event channel counts as covered although its
        // answer is not read.
        seen.insert(c.road);
        if (c.status == 0)
            continue;
        // Ends in CRLF because Post takes whole header lines; an empty type sends no such header.
        const std::string headers = c.contentType.empty() ? std::string() : "Content-Type: " + c.contentType + "\r\n";
        const THttpReply reply = std::string(c.method) == "GET" ? FServer->Get(c.target)
                                                                : FServer->Post(c.target, c.body, headers);
        EXPECT_EQ(reply.Status, c.status) << what;
        if (c.answerType)
            EXPECT_EQ(reply.Header("content-type"), c.answerType) << what;
        // rfind from position 0 matches only at the start. "...clientid:" then searches the body
        // for "clientid:", while an empty answer with status 200 demands an empty body. Bodies of
        // other statuses are not compared.
        if (c.answer.rfind("...", 0) == 0)
            EXPECT_NE(reply.Body.find(c.answer.substr(3)), std::string::npos) << what << ": " << reply.Body.substr(0, 200);
        else if (c.status == 200)
            EXPECT_EQ(reply.Body, c.answer) << what;
    }
    // Every road of the table has its request above.
    EXPECT_EQ(seen.size(), size_t(TVNRoad::Upload) + 1);
}
