// Supervision through the real programs: vnsaux --watchdog keeps a real VornaServer running (a
// kill -9 is undone within two seconds and the page's next messages find their way through the
// protocol's answers for a lost instance), backs off from a server that keeps dying, ends both on
// SIGTERM, and the "__restart" command brings the server back under the watchdog and without it.
#include "e2eServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iostream>
#include <functional>
#include <memory>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The tail of the answers for an instance the server no longer holds.
const std::string kGone = ",\"gone\":\"The page had expired on the server and is being reopened.\"}";

// The sanitizer build starts the server several times slower; the limits are about supervision,
// not about the speed of an instrumented start.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSlowFactor = 4;
#else
constexpr int kSlowFactor = 1;
#endif
// A killed server must listen again within 2 s. The server's own start is part of that time; on a
// machine that starts it slower than that (a loaded one, the sanitizer build) the limit is the
// twice the measured first start.
constexpr int kRelistenLimitMs = 2000;

THttpReply request(int APort, const std::string& AMethod, const std::string& APath, const std::string& ABody = {})
{
    THttpClient client(APort);
    client.Send(vnE2ERequest(AMethod, APath, ABody));
    return client.Read(15000 * kSlowFactor);
}

std::string readFile(const QString& APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

int countOf(const std::string& AText, const std::string& APart)
{
    int n = 0;
    for (size_t at = AText.find(APart); at != std::string::npos; at = AText.find(APart, at + 1))
        ++n;
    return n;
}

bool waitUntil(const std::function<bool()>& ACondition, int ATimeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!ACondition()) {
        if (clock.elapsed() > ATimeoutMs)
            return false;
        QThread::msleep(10);
    }
    return true;
}

// A program folder with the e2e application as myapp, its renderers and the real vnsaux.
void prepareFolder(TE2EFolder& AFolder)
{
    AFolder.AddModule(QStringLiteral("apps/e2eapp_base.dll"), QStringLiteral("apps/myapp.dll"));
    for (const char* renderer : {"vntform", "vntbutton", "vntlabel", "vntedit"})
        AFolder.AddModule(QStringLiteral("vcls/%1.dll").arg(QLatin1String(renderer)),
                          QStringLiteral("vcls/%1.dll").arg(QLatin1String(renderer)));
    const QString vnsaux = AFolder.Path() + QLatin1String("vnsaux");
    QFile::copy(QStringLiteral(VN_VNSAUX), vnsaux);
    QFile::setPermissions(vnsaux, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// "vnsaux --watchdog <port>" started in a folder, its standard error (and the server's) in a file.
class TWatchdogProcess
{
public:
    TWatchdogProcess(const QString& AFolder, int APort) : FFolder(AFolder), FPort(APort)
    {
        const QByteArray folder = QFile::encodeName(AFolder);
        const QByteArray program = folder + "vnsaux";
        const QByteArray log = folder + "watchdog.log";
        const std::string port = std::to_string(APort);
        FPid = ::fork();
        if (FPid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test; the server follows
            if (::chdir(folder.constData()) != 0)
                ::_exit(126);
            const int out = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(out, 2);
            ::setenv("VORNA_DEBUG", "1", 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            ::execl(program.constData(), "vnsaux", "--watchdog", port.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }

    ~TWatchdogProcess()
    {
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
        }
        for (pid_t server : vnE2EServersOf(FFolder))  // left behind only when the watchdog was killed
            ::kill(server, SIGKILL);
    }

    std::string Log() const { return readFile(FFolder + QLatin1String("watchdog.log")); }
    int Listened() const
    {
        return countOf(Log(), "Vorna Server listening on port " + std::to_string(FPort));
    }
    bool WaitListened(int ACount, int ATimeoutMs) const
    {
        return waitUntil([&] { return Listened() >= ACount; }, ATimeoutMs);
    }
    // The process id of the server the watchdog started last.
    pid_t ServerPid() const
    {
        static const QRegularExpression started(QStringLiteral("started server (\\d+)"));
        pid_t pid = -1;
        auto it = started.globalMatch(QString::fromStdString(Log()));
        while (it.hasNext())
            pid = pid_t(it.next().captured(1).toInt());
        return pid;
    }
    // Sends a signal and waits for the watchdog's end; its exit status, or -1 when it did not end.
    int StopWith(int ASignal, int ATimeoutMs)
    {
        ::kill(FPid, ASignal);
        int status = 0;
        if (!waitUntil([&] { return ::waitpid(FPid, &status, WNOHANG) == FPid; }, ATimeoutMs))
            return -1;
        FPid = -1;
        return status;
    }
    pid_t Pid() const { return FPid; }

private:
    QString FFolder;
    int FPort;
    pid_t FPid = -1;
};

// The messages a page sends, for an instance id.
std::string message(const std::string& AKind, long long AId, const std::string& AMore = {})
{
    return "{\"m\":\"" + AKind + "\",\"i\":" + std::to_string(AId) + AMore + "}";
}

} // namespace

// --- the watchdog over the real server ---

class SuperviseWatchdog : public testing::Test
{
protected:
    void SetUp() override
    {
        prepareFolder(FFolder);
        FPort = vnE2EFreePort();
        QElapsedTimer clock;
        clock.start();
        FWatchdog = std::make_unique<TWatchdogProcess>(FFolder.Path(), FPort);
        ASSERT_TRUE(FWatchdog->WaitListened(1, 20000 * kSlowFactor)) << FWatchdog->Log();
        FFirstStartMs = int(clock.elapsed());
    }

    TE2EFolder FFolder;
    int FPort = 0;
    int FFirstStartMs = 0;
    std::unique_ptr<TWatchdogProcess> FWatchdog;
};

TEST_F(SuperviseWatchdog, KilledServerListensAgainAndThePageRecovers)
{
    const long long id = vnE2EClientIdOf(request(FPort, "GET", "/myapp").Body);
    ASSERT_GT(id, 0);
    const pid_t first = FWatchdog->ServerPid();
    ASSERT_GT(first, 0);

    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    // The watchdog learns of the death when the last thread ended and the port is free.
    ASSERT_TRUE(waitUntil([&] { return FWatchdog->Log().find("killed by signal 9") != std::string::npos; }, 5000))
        << FWatchdog->Log();
    ASSERT_TRUE(vnE2EProcessGone(first));
    const int limit = std::max(kRelistenLimitMs, 2 * FFirstStartMs);
    ASSERT_TRUE(waitUntil([&] { return THttpClient(FPort).Connected(); }, limit))
        << "not listening again after " << clock.elapsed() << " ms (first start " << FFirstStartMs << " ms)\n"
        << FWatchdog->Log();
    std::cout << "listening again " << clock.elapsed() << " ms after kill -9 (first start took " << FFirstStartMs
              << " ms)\n";
    EXPECT_NE(FWatchdog->ServerPid(), first);

    // The restarted server knows nothing of the page's instance: each message gets the answer for
    // a lost instance, and onmouseup recreates the application from the page's address.
    const struct {
        std::string body;
        std::string answer;
    } lost[] = {
        {message("heart", id), "{\"m\":\"ok\"" + kGone},
        {message("event", id, ",\"c\":\"Button1\",\"v\":\"\",\"e\":\"onclick\""), "{\"m\":\"update\",\"o\":\"\"" + kGone},
        {message("mounted", id), "{\"m\":\"no form\"" + kGone},
        {message("popstate", id), "{\"m\":\"update\",\"o\":\"location.reload();\"}"},
    };
    for (const auto& c : lost) {
        const THttpReply reply = request(FPort, "POST", "/vorna/post", c.body);
        EXPECT_EQ(reply.Status, 200) << c.body;
        EXPECT_EQ(reply.Body, c.answer) << c.body;
    }

    const std::string fullUrl = ",\"fullurl\":\"http://127.0.0.1:" + std::to_string(FPort) + "/myapp.vn\"";
    const THttpReply recreated = request(FPort, "POST", "/vorna/post", message("onmouseup", id, fullUrl));
    ASSERT_EQ(recreated.Status, 200);
    ASSERT_EQ(recreated.Body.rfind("{\"m\":\"recreate\",\"o\":", 0), 0u) << recreated.Body.substr(0, 200);
    const long long newId = vnE2EClientIdOf(recreated.Body);
    ASSERT_GT(newId, 0);
    const THttpReply click = request(FPort, "POST", "/vorna/post",
                                     message("event", newId, ",\"c\":\"Button1\",\"v\":\"\",\"e\":\"onclick\""));
    EXPECT_EQ(click.Body, "{\"m\":\"update\",\"o\":\"this.label1__cap=\\\"Clicked1\\\";\"}");
}

TEST_F(SuperviseWatchdog, RestartCommandGivesAFreshServer)
{
    const pid_t first = FWatchdog->ServerPid();
    const long long id = vnE2EClientIdOf(request(FPort, "GET", "/myapp").Body);
    ASSERT_GT(id, 0);

    const THttpReply reply = request(FPort, "GET", "/__restart");
    EXPECT_EQ(reply.Body, "   ---   restarting   ---");
    ASSERT_TRUE(FWatchdog->WaitListened(2, 15000 * kSlowFactor)) << FWatchdog->Log();
    EXPECT_TRUE(vnE2EProcessGone(first));
    EXPECT_NE(FWatchdog->ServerPid(), first);
    EXPECT_NE(FWatchdog->Log().find("restart asked for"), std::string::npos) << FWatchdog->Log();
    EXPECT_EQ(request(FPort, "POST", "/vorna/post", message("mounted", id)).Body, "{\"m\":\"no form\"" + kGone);
}

TEST_F(SuperviseWatchdog, SigtermEndsServerAndWatchdog)
{
    const pid_t server = FWatchdog->ServerPid();
    const int status = FWatchdog->StopWith(SIGTERM, 20000 * kSlowFactor);
    ASSERT_NE(status, -1) << FWatchdog->Log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(vnE2EProcessGone(server));
    EXPECT_FALSE(THttpClient(FPort).Connected());
}

// --- a server that cannot stay up ---

class SuperviseCrashLoop : public testing::Test
{
};

TEST_F(SuperviseCrashLoop, DyingServerIsRestartedWithGrowingPausesAndACleanEndEndsTheWatchdog)
{
    // Stand-ins for a server that dies at once: the watchdog's answer to each way of ending.
    const struct {
        const char* script;
        bool watchdogEnds;
    } cases[] = {
        {"#!/bin/sh\nexit 3\n", false},
        {"#!/bin/sh\nkill -SEGV $$\n", false},
        {"#!/bin/sh\nexit 0\n", true},
    };
    for (const auto& c : cases) {
        TE2EFolder folder;
        prepareFolder(folder);
        QFile::remove(folder.Path() + QLatin1String("VornaServer"));
        folder.WriteFile(QStringLiteral("VornaServer"), c.script, true);
        TWatchdogProcess watchdog(folder.Path(), vnE2EFreePort());
        if (c.watchdogEnds) {
            const int status = watchdog.StopWith(0, 5000);  // signal 0: only wait
            ASSERT_NE(status, -1) << watchdog.Log();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            EXPECT_EQ(countOf(watchdog.Log(), "started server"), 1) << watchdog.Log();
            EXPECT_NE(watchdog.Log().find("ended normally"), std::string::npos) << watchdog.Log();
            continue;
        }
        // Pauses of 0.25, 0.5, 1 and 2 s: starts at 0, 0.25, 0.75 and 1.75 s, the next at 3.75 s.
        QThread::msleep(3000);
        const std::string log = watchdog.Log();
        const int starts = countOf(log, "started server");
        EXPECT_GE(starts, 3) << log;
        EXPECT_LE(starts, 5) << log;
        for (const char* pause : {"restarting in 0.25 s", "restarting in 0.50 s", "restarting in 1.00 s"})
            EXPECT_NE(log.find(pause), std::string::npos) << pause << "\n" << log;
        EXPECT_EQ(watchdog.StopWith(SIGTERM, 5000) != -1, true) << watchdog.Log();
    }
}

// --- the restart command without a watchdog ---

class SuperviseRestartCommand : public testing::Test
{
};

TEST_F(SuperviseRestartCommand, ServerIsReplacedWithTheSameCommandLine)
{
    TE2EFolder folder;
    prepareFolder(folder);
    TE2EServer server(folder.Path());
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    const std::vector<pid_t> before = vnE2EServersOf(folder.Path());
    ASSERT_EQ(before.size(), 1u);
    const long long id = vnE2EClientIdOf(server.Get("/myapp").Body);
    ASSERT_GT(id, 0);

    EXPECT_EQ(server.Get("/__restart").Body, "   ---   restarting   ---");
    const QString listening = QStringLiteral("Vorna Server listening on port %1").arg(server.Port());
    const bool back = waitUntil([&] { return server.Log().count(listening) >= 2; }, 20000 * kSlowFactor);
    const std::vector<pid_t> after = vnE2EServersOf(folder.Path());
    // The new server is not the harness's child: it is ended here, by its process id.
    struct TEnd
    {
        std::vector<pid_t> Pids;
        pid_t Old;
        ~TEnd()
        {
            for (pid_t pid : Pids)
                if (pid != Old)
                    ::kill(pid, SIGKILL);
        }
    } end{after, before.front()};
    ASSERT_TRUE(back) << server.Log().toStdString();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after.front(), before.front());
    EXPECT_TRUE(server.Log().contains(QStringLiteral("restarting server"))) << server.Log().toStdString();
    // Same port (the old command line), fresh instances.
    EXPECT_EQ(server.Post("/vorna/post", message("mounted", id)).Body, "{\"m\":\"no form\"" + kGone);
    EXPECT_GT(vnE2EClientIdOf(server.Get("/myapp").Body), 0);
}
