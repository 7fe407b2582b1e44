// The request processor: classification of the request text, forbidden files, the restart
// command, the start page, direct-API calls, long key names and unknown message kinds.
#include "engineFixture.h"

#include "vnBasePrivate.h"
#include "engine/vnPrefetch.h"
#include "vnForms.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QThread>

namespace {

// Sends request texts through the processor and checks both the answer and the log lines that show
// which path was taken. Files placed under the test directory by writeFile matter because the
// outcome often depends on what exists on disk, such as index.html, the restart program or a
// forbidden file. Most tests go through Get, Post or GetResponse, while the path check and the
// classifier are also called directly with tables of cases. The log is cleared between steps where
// an earlier line could satisfy a later check.
void writeFile(const QString& ARelative, const QByteArray& ABytes = "x")
{
    const QString path = vnTestDir() + ARelative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failed ASSERT returns from this helper only; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ABytes);
}

} // namespace

TEST_F(EngineTest, ForbiddenFilesAreJudgedByWhatThePathReallyNames)
{
    writeFile(QStringLiteral("secret.ini"));
    writeFile(QStringLiteral("config.json"), "{}");
    writeFile(QStringLiteral("dist/app.ini"));
    writeFile(QStringLiteral("upload/u.ini"));
    writeFile(QStringLiteral("readme.txt"));
    writeFile(QStringLiteral("favicon.ico"));
    writeFile(QStringLiteral("notes.HTM"));
    writeFile(QStringLiteral("_vntemp.html"));

    // The path is resolved before it is judged: dist/../config.json names config.json in the root
    // and is refused, while dist/./app.ini stays inside dist and is allowed. Back slashes count as
    // separators. A file that does not exist, like missing.ini, is not forbidden, but a path
    // climbing above the root is, though the test creates no such file. A JSON message is not read
    // as a path, whatever its values contain.
    const struct {
        const char* text;
        bool forbidden;
    } cases[] = {
        {"secret.ini", true},          {"config.json", true},
        {"dist/app.ini", false},       {"upload/u.ini", false},
        {"readme.txt", false},         {"favicon.ico", false},
        {"notes.HTM", false},          {"missing.ini", false},
        {"dist/../config.json", true}, {"DIST/../config.json", true},
        {"./config.json", true},       {"a/../secret.ini", true},
        {"dist\\..\\secret.ini", true}, {"dist/./app.ini", false},
        {"../outside.ini", true},      {"dist/../../etc/passwd", true},
        {"", false},                   {"{\"m\":\"heart\",\"v\":\"/../../x\"}", false},
        {"_vntemp.html", true},        {"dist/../_vntemp.html", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vnIsForbiddenFile(QString::fromUtf8(c.text)), c.forbidden) << c.text;

    EXPECT_EQ(Get(QStringLiteral("secret.ini")), QStringLiteral("404"));
    // The %2F sequences are decoded before the check, so this is judged as dist/../config.json.
    EXPECT_EQ(Get(QStringLiteral("dist%2F..%2Fconfig.json")), QStringLiteral("404"));
    // A refusal leaves before the usual closing log line is written.
    EXPECT_FALSE(vnTestLogHas(QStringLiteral(" -> End of vnProcessData 0")));
    // A file that may be served is left to the front end: nothing to say, normal closing line.
    vnTestClearLog();
    EXPECT_EQ(Get(QStringLiteral("readme.txt")), QString());
    EXPECT_TRUE(vnTestLogHas(QStringLiteral(" -> Exist without response")));
    EXPECT_TRUE(vnTestLogHas(QStringLiteral(" -> End of vnProcessData 0")));
}

TEST_F(EngineTest, RestartStartsTheRestartProgramDetached)
{
    const QString marker = vnTestDir() + QLatin1String("restarted.txt");
    // The program runs detached, so there is no process to wait on and its output file is polled
    // every 20 ms. The last exists() call still counts a file that appears just as the time runs
    // out.
    const auto startedWithin = [&](int AMs) {
        QDeadlineTimer deadline(AMs);
        while (!QFileInfo::exists(marker) && !deadline.hasExpired())
            QThread::msleep(20);
        return QFileInfo::exists(marker);
    };
    // A marker left from an earlier run would make startedWithin succeed at once.
    QFile::remove(marker);

    // Without the restart program the command is still answered; nothing is started.
    QFile::remove(vnRestartProgram());
    EXPECT_EQ(Get(QStringLiteral("%5F%5Frestart")), QStringLiteral("   ---   restarting   ---"));
    EXPECT_TRUE(vnTestLogHas(QStringLiteral(" -> Exit with restart")));

    // The script appends, so the file holds one line per run and can be counted. Its relative file
    // name only matches marker if the program is started with the test directory as its working
    // directory.
    writeFile(QStringLiteral("vnsaux"), "#!/bin/sh\necho started >> restarted.txt\n");
    // writeFile makes a plain file; without the execute permission the script could not be
    // started.
    QFile::setPermissions(vnRestartProgram(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Only from this machine: another machine gets no answer and starts nothing.
    TVNRequest remote = vnTestRequest();
    remote.PeerAddr = QStringLiteral("192.0.2.7");
    EXPECT_EQ(Get(QStringLiteral("__restart"), remote), QString());
    EXPECT_FALSE(startedWithin(300));

    // Neither the missing program nor the refusal counted as a start: this one runs at once.
    EXPECT_EQ(Get(QStringLiteral("__restart")), QStringLiteral("   ---   restarting   ---"));
    EXPECT_TRUE(startedWithin(10000));

    // From here not again within the minute: answered, but the program ran only the once.
    EXPECT_EQ(Get(QStringLiteral("__restart")), QStringLiteral("   ---   restarting   ---"));
    // Gives a wrongly started second run time to write its line; the file would then hold
    // "started" twice.
    QThread::msleep(300);
    QFile runs(marker);
    ASSERT_TRUE(runs.open(QIODevice::ReadOnly));
    EXPECT_EQ(runs.readAll(), QByteArray("started\n"));
    QFile::remove(vnRestartProgram());
}

TEST_F(EngineTest, StartPageAndDefaultApplication)
{
    writeFile(QStringLiteral("index.html"), "<html></html>");
    // With index.html present the empty path yields no answer and no closing log line at all,
    // hence the count of 0.
    EXPECT_EQ(Get(QString()), QString());
    EXPECT_EQ(vnTestLogCount(QStringLiteral(" -> End of vnProcessData")), 0);
    QFile::remove(vnTestDir() + QLatin1String("index.html"));

    vnTestClearLog();
    // No index.html: the site root is the application "default", which does not exist here.
    EXPECT_EQ(Get(QString()), QStringLiteral("<html>error page</html>"));
    EXPECT_TRUE(vnTestLogHas(QStringLiteral(" -> error at : hInst = 0. (3) 2")));
    EXPECT_TRUE(vnTestLogHas(QStringLiteral(" -> End of vnProcessData 0")));
}

TEST_F(EngineTest, PathsWithoutApplicationsAnswerNothing)
{
    EXPECT_EQ(Get(QStringLiteral("missing")), QString());
    EXPECT_TRUE(vnTestLogHasInOrder({QStringLiteral("-> get app but not exists"),
                                     QStringLiteral(" -> Exist without response"),
                                     QStringLiteral(" -> End of vnProcessData 0")}));
    vnTestClearLog();
    EXPECT_EQ(Get(QStringLiteral("favicon.ico")), QString());
    EXPECT_TRUE(vnTestLogHas(QStringLiteral(" -> get favicon.ico")));
    // The query text alone decides this: no application called blog is needed to get the refresh
    // page.
    EXPECT_EQ(Get(QStringLiteral("blog?iblog_show")), QStringLiteral("<meta http-equiv=\"refresh\" content=\"1;url=/\">"));
}

TEST_F(EngineTest, ApplicationWithoutVnLoadGivesTheErrorPage)
{
    // The module is found and loading begins, but it has no load function. The ordered log lines
    // pin down that point, and the closing line still reports code 0.
    EXPECT_EQ(Get(QStringLiteral("EngineApi")), QStringLiteral("<html>error page</html>"));
    EXPECT_TRUE(vnTestLogHasInOrder({QStringLiteral("-> get app"),
                                     QStringLiteral(" -> Enter Create SEO HTML"),
                                     QStringLiteral(" -> Start Load Apps dll"),
                                     QStringLiteral(" -> error at : not Assigned( fLoad). (3)"),
                                     QStringLiteral("11 Before joPara."),
                                     QStringLiteral(" -> End of vnProcessData 0")}));
}

TEST_F(EngineTest, DirectApiCalls)
{
    // The request body reaches the module unchanged, even when it looks like a json parameter.
    EXPECT_EQ(Get(QStringLiteral("engineapi.dll"), vnTestRequest(QStringLiteral("x=1"))), QStringLiteral("echo:x=1"));
    EXPECT_EQ(Get(QStringLiteral("engineapi.dll"), vnTestRequest(QStringLiteral("json=1"))), QStringLiteral("echo:json=1"));

    // The .wx form calls the same module but wraps the body as the "data" value of a JSON object.
    EXPECT_EQ(Get(QStringLiteral("engineapi.wx"), vnTestRequest(QStringLiteral("k=v"))),
              QStringLiteral("echo:{\"data\":\"k=v\"}"));
    EXPECT_EQ(Get(QStringLiteral("nothing.dll")), QStringLiteral("no library"));

    TJson direct = TJson::object();
    direct["m"] = "direct";
    // The message names the module without an extension, and "data" is passed on as its input.
    direct["n"] = "engineapi";
    direct["data"] = "hello";
    EXPECT_EQ(Post(direct), QStringLiteral("echo:hello"));
    direct["n"] = "nothing";
    EXPECT_EQ(Post(direct), QStringLiteral("no library"));
    // A module that is no direct-API module ends the step with its code.
    vnTestClearLog();
    // This module exists, so the reply is not "no library"; the answer is empty and the failure
    // shows only as the code in the log.
    direct["n"] = "engineapp";
    EXPECT_EQ(Post(direct), QString());
    EXPECT_TRUE(vnTestLogHas(QStringLiteral(" -> End of vnProcessData -801")));
}

TEST_F(EngineTest, UnknownMessageKindAnswersNothingWithCodeZero)
{
    EXPECT_EQ(GetResponse(vnTestRequest(), QStringLiteral("{\"m\":\"wechat\",\"i\":1}")), QString());
    EXPECT_TRUE(vnTestLogHasInOrder({QStringLiteral(" -> is JSON"), QStringLiteral(" -> Get Json"),
                                     QStringLiteral(" -> End of vnProcessData 0")}));
    // Kinds compare exactly.
    EXPECT_EQ(GetResponse(vnTestRequest(), QStringLiteral("{\"m\":\"Reload\"}")), QString());
    // Key names are matched without regard to case, unlike the kind itself: "M" works as "m", but
    // "Reload" is not "reload".
    EXPECT_EQ(GetResponse(vnTestRequest(), QStringLiteral("{\"M\":\"reload\"}")),
              QStringLiteral("this.Label1__cap=\"Vornareload\";"));
    // The cast selects the overload that takes a connection pointer. Valid JSON that is an array,
    // with no connection, gives an empty answer.
    EXPECT_EQ(GetResponse(static_cast<TVNHttpConnection*>(nullptr), QStringLiteral("[1,2]")), QString());
}

TEST_F(EngineTest, ClassificationPicksTheFirstKindThatFits)
{
    // Both files must exist: secret.ini is refused only when present, and readme.txt shows that a
    // present, permitted file still classifies as Nothing.
    writeFile(QStringLiteral("secret.ini"));
    writeFile(QStringLiteral("readme.txt"));
    // The rows depend on the order of the checks and on the disk. A .dll ending alone makes a
    // direct call, in any case and without the module existing, whereas a bare name gains ".vn"
    // only when the application is there: engineapp does, missing does not. Long keys are
    // rewritten to short ones, so mode and cid become m and i.
    const struct {
        const char* text;
        TVNRequestKind kind;
        const char* rewritten;  // the text the answer works on
    } cases[] = {
        {"%5F%5Frestart", TVNRequestKind::Restart, "__restart"},
        {"secret.ini", TVNRequestKind::ForbiddenFile, "secret.ini"},
        {"../x.dll", TVNRequestKind::ForbiddenFile, "../x.dll"},       // climbing out wins over the module
        {"", TVNRequestKind::Document, "default.vn"},                   // no index.html here
        {"app/iblog_show", TVNRequestKind::Redirect, "app/iblog_show"},
        {"{\"m\":\"iblog_show\"}", TVNRequestKind::Redirect, "{\"m\":\"iblog_show\"}"},  // before messages
        {"{\"mode\":\"heart\",\"cid\":3}", TVNRequestKind::Message, "{\"m\":\"heart\",\"i\":3}"},
        {"engineapi.dll", TVNRequestKind::DirectCall, "engineapi.dll"},
        {"Sub/Missing.DLL", TVNRequestKind::DirectCall, "Sub/Missing.DLL"},
        {"engineapi.wx", TVNRequestKind::WeChatCall, "engineapi.wx"},
        {"engineapp", TVNRequestKind::Document, "engineapp.vn"},
        {"missing", TVNRequestKind::Nothing, "missing"},
        {"readme.txt", TVNRequestKind::Nothing, "readme.txt"},
        {"favicon.ico", TVNRequestKind::Nothing, "favicon.ico"},
        {"a.vnx/page", TVNRequestKind::Document, "a.vnx/page"},        // ".vn" anywhere names an application
    };
    for (const auto& c : cases) {
        const TVNClassified classified = vnClassifyRequest(vnTestRequest(), QString::fromUtf8(c.text));
        // The casts make a mismatch print as plain numbers.
        EXPECT_EQ(int(classified.Kind), int(c.kind)) << c.text;
        EXPECT_EQ(classified.Text, QString::fromUtf8(c.rewritten)) << c.text;
        // Error stays 0 for the forbidden and Nothing rows too, so callers have to look at Kind to
        // tell them apart.
        EXPECT_EQ(classified.Error, 0) << c.text;
    }
    // A message that does not parse is no message: a text with an extension but no ".vn".
    const TVNClassified broken = vnClassifyRequest(vnTestRequest(), QStringLiteral("{\"m\":"));
    EXPECT_EQ(int(broken.Kind), int(TVNRequestKind::Nothing));
    EXPECT_EQ(broken.Error, 0);
}

// The id an interaction post names, read from its first bytes before the request is parsed (to
// fetch the instance ahead of its turn): only the interaction road, only the id as the page or a
// plain JSON body writes it, never a number that cannot be a handle.
TEST(RequestReadAhead, TheInstanceOfAnInteractionPostIsSeenInItsFirstBytes)
{
    const std::string head = "POST /vorna/post HTTP/1.1\r\nHost: x\r\nContent-Length: 99\r\n\r\n";
    const struct
    {
        std::string request;
        std::int64_t id;
    } cases[] = {
        {head + "%7B%22m%22%3A%22event%22%2C%22i%22%3A12345%2C%22c%22%3A%22button1%22%7D", 12345},
        {head + "{\"m\":\"event\",\"i\":987,\"c\":\"b\"}", 987},
        {head + "%7B%22m%22%3A%22event%22%2C%22i%22%3A", -1},                   // cut before the id
        {head + "%7B%22i%22%3A%22x%22%7D", -1},                                  // not a number
        {head + "%7B%22i%22%3A1234567890123456789%7D", -1},                      // too long for a handle
        {"POST /vorna/post HTTP/1.1\r\nHost: x\r\nX: %22i%22%3A5\r\n", -1},      // head not complete
        {"POST /other HTTP/1.1\r\nHost: x\r\n\r\n%22i%22%3A5", -1},              // another road
        {"GET /vorna/post HTTP/1.1\r\n\r\n%22i%22%3A5", -1},
        {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vnRequestedInstance(c.request), c.id) << c.request;
}

TEST_F(EngineTest, ReadingAheadForALiveInstanceChangesNothing)
{
    const qint64 handle = NewInstance();
    TCustomForm* form = Form(handle);
    ASSERT_NE(form, nullptr);
    const std::string request = "POST /vorna/post HTTP/1.1\r\n\r\n%7B%22i%22%3A" + std::to_string(handle) + "%7D";
    ASSERT_EQ(vnRequestedInstance(request), handle);
    const quint64 stamp = form->StateStamp();
    // Three turns ahead, then two and one, each with what the turn before answered; or from two
    // turns ahead, or one turn only.
    EXPECT_EQ(vnPrefetchForRequest(request, 1, vnPrefetchForRequest(request, 2, vnPrefetchForRequest(request, 3, 0))),
              handle);
    EXPECT_EQ(vnPrefetchForRequest(request, 1, vnPrefetchForRequest(request, 2, 0)), handle);
    EXPECT_EQ(vnPrefetchForRequest(request, 1, 0), handle);
    EXPECT_EQ(vnPrefetchForRequest("POST /vorna/post HTTP/1.1\r\n\r\n%7B%22i%22%3A1%7D", 1, 0), 1);  // no such instance
    EXPECT_EQ(vnPrefetchForRequest("GET / HTTP/1.1\r\n\r\n", 2, 0), -1);
    EXPECT_EQ(form->StateStamp(), stamp);
}
