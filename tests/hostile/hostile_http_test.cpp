// The HTTP connection layer against clients that hold connections, dribble, never read, lie
// about lengths, probe for files or ask for a restart: the real server process, real sockets.
#include "e2eServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {

// Pastes AControl into the JSON as it stands, so it must be a name without quotes or backslashes.
// The value is empty and the event is onclick, which is what the buttons in these tests need.
std::string event(long long AHandle, const std::string& AControl)
{
    return "{\"m\":\"event\",\"i\":" + std::to_string(AHandle) + ",\"c\":\"" + AControl
        + "\",\"v\":\"\",\"e\":\"onclick\"}";
}

// Resident memory of a process in KiB.
long residentKb(pid_t APid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(APid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:     5120 kB" loses its first six characters, is trimmed to "5120 kB"
    // and yields 5120. If no line matches, the result is -1, as for a process whose status cannot
    // be opened.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// A raw socket for what THttpClient does not do: HEAD answers, small receive buffers, waiting
// for the server to hang up.
class TRawClient
{
public:
    explicit TRawClient(int APort, int AReceiveBuffer = 0)
    {
        FFd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Has to come before connect(): the receive window is negotiated in the handshake, so a
        // small buffer set later would not hold the server back in the same way.
        if (AReceiveBuffer > 0)
            ::setsockopt(FFd, SOL_SOCKET, SO_RCVBUF, &AReceiveBuffer, sizeof AReceiveBuffer);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(quint16(APort));
        // After a failed connect FFd is -1, which makes Send and Receive return false.
        // ClosedWithin then returns false too, since FClosed is set only by a hang-up that was
        // seen.
        if (::connect(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(FFd);
            FFd = -1;
        }
    }
    ~TRawClient()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    bool Send(const std::string& ABytes)
    {
        // MSG_NOSIGNAL turns a write to a connection the server has already closed into a false
        // result; without it SIGPIPE would end the whole test process. A partial send counts as
        // failure too.
        return FFd >= 0 && ::send(FFd, ABytes.data(), ABytes.size(), MSG_NOSIGNAL) == ssize_t(ABytes.size());
    }
    // Reads until the head of an answer is complete; its text, or empty.
    std::string ReadHead(int ATimeoutMs = 10000)
    {
        // The timeout applies to each wait for data, not to the whole head. Nothing is taken out
        // of FIn, so a second call returns the same first head again.
        while (FIn.find("\r\n\r\n") == std::string::npos && Receive(ATimeoutMs)) {
        }
        const size_t end = FIn.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : FIn.substr(0, end + 4);
    }
    // True when the server closes the connection within the time (whatever it sent first).
    bool ClosedWithin(int ATimeoutMs)
    {
        // The time limits silence: each chunk that arrives starts it afresh. The loop ends on a
        // quiet period or on a hang-up, and FClosed tells the two apart.
        while (Receive(ATimeoutMs)) {
        }
        return FClosed;
    }
    bool Closed() const { return FClosed; }

private:
    bool Receive(int ATimeoutMs)
    {
        pollfd p{FFd, POLLIN, 0};
        // A timeout returns false without touching FClosed, so the caller can try again on the
        // same connection.
        if (FFd < 0 || FClosed || ::poll(&p, 1, ATimeoutMs) <= 0)
            return false;
        char buffer[16384];
        const ssize_t n = ::recv(FFd, buffer, sizeof buffer, 0);
        // Zero is an orderly close by the server; a negative result, such as a reset, is counted
        // as closed as well.
        if (n <= 0) {
            FClosed = true;
            return false;
        }
        FIn.append(buffer, size_t(n));
        return true;
    }

    int FFd = -1;
    std::string FIn;
    bool FClosed = false;
};

int statusOf(const std::string& AHead)
{
    // For "HTTP/1.1 503 ..." the first space is at index 8 and atoi reads 503 up to the next one.
    // An empty head gives 0, so an answer that never came fails the comparison with any real
    // status.
    const size_t space = AHead.find(' ');
    return space == std::string::npos ? 0 : std::atoi(AHead.c_str() + space + 1);
}

class HostileHttp : public testing::Test
{
protected:
    // A server with small limits, so that every bound can be reached quickly.
    void StartServer(const QByteArray& AConfig)
    {
        FFolder = std::make_unique<TE2EFolder>();
        FFolder->AddModule(QStringLiteral("apps/e2eapp_base.dll"), QStringLiteral("apps/myapp.dll"));
        FFolder->AddModule(QStringLiteral("apps/e2eapi.dll"), QStringLiteral("apps/e2eapi.dll"));
        for (const char* renderer : {"vntform", "vntbutton", "vntlabel", "vntedit"})
            FFolder->AddModule(QStringLiteral("vcls/%1.dll").arg(QLatin1String(renderer)),
                               QStringLiteral("vcls/%1.dll").arg(QLatin1String(renderer)));
        FFolder->WriteFile(QStringLiteral("config.json"), AConfig);
        FFolder->WriteFile(QStringLiteral("readme.txt"), "read me");
        FServer = std::make_unique<TE2EServer>(FFolder->Path());
        // Fatal assertions need a function returning void, which is why StartServer reports
        // failure through gtest and not through a result.
        ASSERT_TRUE(FServer->Start()) << FServer->Log().toStdString();
    }

    long long NewInstance()
    {
        // Each call loads the page afresh and takes the handle out of its body. Callers check that
        // it is above 0 before they post events with it.
        return vnE2EClientIdOf(FServer->Get("/myapp").Body);
    }

    // Declared before FServer so that it is destroyed after it: the server object goes first, then
    // the folder it was started on.
    std::unique_ptr<TE2EFolder> FFolder;
    std::unique_ptr<TE2EServer> FServer;
};

} // namespace

TEST_F(HostileHttp, ConnectionsPastTheCapAreTold503AndRoomComesBack)
{
    StartServer(R"({"max_connections": 3})");
    std::vector<std::unique_ptr<THttpClient>> held;
    for (int i = 0; i < 3; ++i) {
        // The vector keeps the clients alive beyond the loop, so that three connections are still
        // open when the fourth one asks.
        held.push_back(std::make_unique<THttpClient>(FServer->Port()));
        ASSERT_TRUE(held.back()->Send(vnE2ERequest("GET", "/readme.txt", "")));
        ASSERT_EQ(held.back()->Read().Status, 200);  // now certainly accepted, and kept alive
    }
    THttpClient extra(FServer->Port());
    extra.Send(vnE2ERequest("GET", "/readme.txt", ""));
    const THttpReply refused = extra.Read();
    EXPECT_EQ(refused.Status, 503);
    EXPECT_FALSE(refused.Header("retry-after").empty());

    held.clear();
    // Gives the server time to notice the hang-ups; asked at once, it could still count the old
    // connections and refuse this one.
    QThread::msleep(300);
    EXPECT_EQ(FServer->Get("/readme.txt").Body, "read me");
}

TEST_F(HostileHttp, SlowAndSilentClientsAreClosed)
{
    StartServer(R"({"header_timeout": 2, "keepalive_timeout": 2})");
    const struct {
        const char* what;
        std::string first;  // sent at once
        bool dribble;       // then one header byte every 200 ms
    } cases[] = {
        {"silent after connecting", "", false},
        {"head dribbled in", "GET /readme.txt HTTP/1.1\r\nHost: x\r\n", true},
        {"idle after an answer", vnE2ERequest("GET", "/readme.txt", ""), false},
    };
    for (const auto& c : cases) {
        TRawClient client(FServer->Port());
        ASSERT_TRUE(client.Send(c.first) || c.first.empty()) << c.what;
        QElapsedTimer clock;
        clock.start();
        bool closed = false;
        // ClosedWithin paces the loop at up to 200 ms a turn, so a dribbling client sends about
        // five bytes a second into a header line that never ends. A server that restarted its
        // header clock on each byte would never close it and would fail here. The 8000 ms bound
        // only keeps such a failure from running forever.
        while (!closed && clock.elapsed() < 8000) {
            if (c.dribble)
                client.Send("X");
            closed = client.ClosedWithin(200);
        }
        EXPECT_TRUE(closed) << c.what;
        EXPECT_LT(clock.elapsed(), 6000) << c.what;
    }
    // An event channel is no idle connection: it stays.
    TRawClient channel(FServer->Port());
    channel.Send(vnE2ERequest("GET", "/vns_sse_start_123", ""));
    EXPECT_EQ(statusOf(channel.ReadHead()), 200);
    EXPECT_FALSE(channel.ClosedWithin(4000));
}

TEST_F(HostileHttp, AClientThatNeverReadsDoesNotGrowTheServer)
{
    StartServer(R"({"max_unsent_kb": 1024})");
    FFolder->WriteFile(QStringLiteral("dist/big.js"), QByteArray(60 * 1024, 'j'));
    // Besides proving that the file is served whole, this puts whatever memory the first serving
    // takes into the baseline measured next.
    ASSERT_EQ(FServer->Get("/dist/big.js").Body.size(), size_t(60 * 1024));
    const long before = residentKb(FServer->Pid());

    // 3000 pipelined requests would be 180 MB of answers.
    TRawClient reader(FServer->Port(), 4096);
    std::string requests;
    for (int i = 0; i < 3000; ++i)
        requests += vnE2ERequest("GET", "/dist/big.js", "");
    ASSERT_TRUE(reader.Send(requests));
    long most = before;
    QElapsedTimer clock;
    clock.start();
    // Stops early once growth reaches 40 * 1024 KiB, since the result is then decided. The peak is
    // kept, not the last sample, so a rise that is released again still counts, and a failed
    // reading of -1 cannot lower it.
    while (clock.elapsed() < 5000 && most - before < 40 * 1024) {
        QThread::msleep(100);
        most = qMax(most, residentKb(FServer->Pid()));
    }
    EXPECT_LT(most - before, 40 * 1024) << before << " KiB before, " << most << " KiB at most";
    // Others are served meanwhile.
    EXPECT_EQ(FServer->Get("/readme.txt").Body, "read me");
}

TEST_F(HostileHttp, DisconnectWhileAHandlerPumpsTheEventLoop)
{
    StartServer("{}");
    const long long h = NewInstance();
    ASSERT_GT(h, 0);
    for (int round = 0; round < 5; ++round) {
        {
            THttpClient gone(FServer->Port());
            ASSERT_TRUE(gone.Send(vnE2ERequest("POST", "/vorna/post", event(h, "ButtonPump"))));
            // The wait must be long enough for the request to reach the handler and short enough
            // that it is still running when the scope ends and the client goes away.
            QThread::msleep(60);  // the handler is pumping now
        }
        QThread::msleep(400);
        ASSERT_EQ(FServer->Get("/readme.txt").Body, "read me") << "round " << round;
    }
    // The instance is still there and works.
    EXPECT_EQ(FServer->Post("/vorna/post", event(h, "Button1")).Body,
              "{\"m\":\"update\",\"o\":\"this.label1__cap=\\\"Clicked1\\\";\"}");
}

TEST_F(HostileHttp, ForbiddenFilesStayHiddenWhateverTheMethodOrSpelling)
{
    StartServer("{}");
    FFolder->WriteFile(QStringLiteral("_vntemp.html"), "<html>someone's page</html>");
    // The name is given here as a character and in the paths below as its UTF-8 bytes C3 A9, once
    // percent-encoded and once raw. The next file's name is likewise E7 A7 98 E5 AF 86 in its
    // path.
    FFolder->WriteFile(QStringLiteral("geheim-\u00e9.ini"), "[secret]");
    FFolder->WriteFile(QStringLiteral("\u79d8\u5bc6.json"), "{\"secret\":1}");
    const struct {
        const char* path;
        const char* secret;  // must not show in a GET answer
    } cases[] = {
        {"/config.json", "{"},
        {"/apps/myapp.dll", "ELF"},
        {"/_vntemp.html", "someone"},
        {"/geheim-%C3%A9.ini", "[secret]"},
        {"/geheim-\xC3\xA9.ini", "[secret]"},
        {"/%E7%A7%98%E5%AF%86.json", "secret"},
        {"/dist/..%2Fgeheim-%C3%A9.ini", "[secret]"},
    };
    for (const auto& c : cases) {
        const THttpReply got = FServer->Get(c.path);
        EXPECT_EQ(got.Body.find(c.secret), std::string::npos) << c.path;
        // A GET may report the refusal in its status or as the body "404". HEAD has no body to
        // look at, so below the status itself must be 404.
        EXPECT_TRUE(got.Status == 404 || got.Body == "404") << c.path << " " << got.Status;

        TRawClient head(FServer->Port());
        head.Send("HEAD " + std::string(c.path) + " HTTP/1.1\r\nHost: x\r\n\r\n");
        const std::string answer = head.ReadHead();
        EXPECT_EQ(statusOf(answer), 404) << c.path << "\n" << answer;
        // A modification date would reveal that the file exists even though its content is
        // withheld.
        EXPECT_EQ(answer.find("Last-Modified"), std::string::npos) << c.path;
    }
    // Files that may be served still are, by HEAD too.
    TRawClient head(FServer->Port());
    head.Send("HEAD /readme.txt HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(statusOf(head.ReadHead()), 200);
}

TEST_F(HostileHttp, LengthsThatDoNotFitAreRefused)
{
    StartServer("{}");
    // The first is 2^63, one more than a signed 64-bit integer holds; the second is 2^64 - 1,
    // which becomes -1 when converted to signed. Either could pass a plain "greater than the
    // limit" check after wrapping round.
    for (const char* length : {"9223372036854775808", "18446744073709551615"}) {
        for (const char* method : {"POST /vorna/post", "POST /upload", "GET /readme.txt"}) {
            TRawClient client(FServer->Port());
            client.Send(std::string(method) + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + length + "\r\n\r\nabc");
            EXPECT_EQ(statusOf(client.ReadHead()), 413) << method << " " << length;
            // The connection cannot be reused after such a head, because there is no telling where
            // the announced body ends and a next request begins.
            EXPECT_TRUE(client.ClosedWithin(3000)) << method << " " << length;
        }
    }
    EXPECT_EQ(FServer->Get("/readme.txt").Body, "read me");
}

TEST_F(HostileHttp, RestartOnlyOnceAMinute)
{
    StartServer("{}");
    // The script appends one line per run, so the marker's content counts the restarts that were
    // really carried out.
    FFolder->WriteFile(QStringLiteral("vnsaux"), "#!/bin/sh\necho restarted >> restart.marker\n", true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(FServer->Get("/__restart").Body, "   ---   restarting   ---");
    // The answers do not wait for the script, so it gets time to write before the marker is read.
    QThread::msleep(1500);
    QFile marker(FFolder->Path() + QStringLiteral("restart.marker"));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), "restarted\n");  // the later two were answered but ran nothing
}

TEST_F(HostileHttp, InteractionBodiesHaveTheirOwnSmallLimit)
{
    // No uploads at all, and interactions of at most 4 KiB.
    StartServer(R"({"max_upload_size": 0, "max_post_kb": 4})");
    const long long h = NewInstance();
    ASSERT_GT(h, 0);
    // Spaces after the JSON leave the event itself valid, so that only the size, over 5000 bytes
    // against 4096, can be the reason for a refusal.
    const std::string padded = event(h, "Button1") + std::string(5000, ' ');
    const struct {
        const char* path;
        std::string body;
        int status;
    } cases[] = {
        {"/vorna/post", padded, 413},
        {"/e2eapi.dll", std::string(5000, 'x'), 413},
        {"/e2eapi.wx", std::string(5000, 'x'), 413},
        {"/%7B%22m%22:%22heart%22%7D", std::string(5000, 'x'), 413},
        {"/upload", "x", 403},
    };
    // The heart path decodes to {"m":"heart"}, a message carried in the URL, whose body is limited
    // as well. The upload of a single byte gets 403 and not 413, as uploads are switched off
    // altogether.
    for (const auto& c : cases)
        EXPECT_EQ(FServer->Post(c.path, c.body).Status, c.status) << c.path;
    // Nothing was lost: the instance answers its next event as the first one.
    EXPECT_EQ(FServer->Post("/vorna/post", event(h, "Button1")).Body,
              "{\"m\":\"update\",\"o\":\"this.label1__cap=\\\"Clicked1\\\";\"}");
}

TEST_F(HostileHttp, BodiesInFlightHaveAGlobalBound)
{
    StartServer(R"({"max_inflight_mb": 1, "max_post_kb": 1024})");
    // One body of 700000 bytes fits into 1 MB, two make 1400000 and do not. The per-request limit
    // of 1024 KB is above both, so it cannot be what refuses the second.
    const std::string head = "POST /vorna/post HTTP/1.1\r\nHost: x\r\nContent-Length: 700000\r\n\r\n";
    THttpClient first(FServer->Port());
    ASSERT_TRUE(first.Send(head + std::string(1000, ' ')));  // accepted, still coming
    // The first head must have been read, and its length counted, before the second arrives;
    // otherwise the second might be the one accepted.
    QThread::msleep(300);
    THttpClient second(FServer->Port());
    // Only the head is sent: the refusal has to come from the announced length, before a single
    // body byte.
    ASSERT_TRUE(second.Send(head));
    const THttpReply refused = second.Read();
    EXPECT_EQ(refused.Status, 503);
    EXPECT_FALSE(refused.Header("retry-after").empty());

    // Once the first body has gone, there is room again.
    const long long h = NewInstance();
    ASSERT_GT(h, 0);
    // Completes the body: 1000 + 699000 = 700000 bytes, exactly the announced length.
    ASSERT_TRUE(first.Send(std::string(699000, ' ')));
    EXPECT_EQ(first.Read().Status, 200);
    // Over 600000 bytes would not fit beside the first 700000, so a normal answer shows that the
    // first body's share was given back.
    EXPECT_EQ(FServer->Post("/vorna/post", event(h, "Button1") + std::string(600000, ' ')).Body,
              "{\"m\":\"update\",\"o\":\"this.label1__cap=\\\"Clicked1\\\";\"}");
}

TEST_F(HostileHttp, AcceptingResumesAfterDescriptorsRanOut)
{
    StartServer("{}");
    const pid_t pid = FServer->Pid();
    struct rlimit original;
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, nullptr, &original), 0);
    const int open = int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
    struct rlimit tight = original;
    tight.rlim_cur = rlim_t(open + 3);
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &tight, nullptr), 0);
    {
        std::vector<std::unique_ptr<THttpClient>> flood;
        for (int i = 0; i < 10; ++i) {
            flood.push_back(std::make_unique<THttpClient>(FServer->Port()));
            flood.back()->Send(vnE2ERequest("GET", "/readme.txt", ""));
        }
        QThread::msleep(500);
    }
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &original, nullptr), 0);
    QThread::msleep(500);
    const THttpReply after = FServer->Get("/readme.txt");
    EXPECT_EQ(after.Status, 200) << FServer->Log().toStdString();
    EXPECT_EQ(after.Body, "read me");
}
