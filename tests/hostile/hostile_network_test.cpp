// Bursts of connections against the real server process: a thousand clients that connect at the
// same moment, while the server is too busy to accept any of them, must all be held by the
// kernel's listen queue and all get their answers.
#include "e2eServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

constexpr int kBurst = 1000;

int kernelListenCap()
{
    QFile file(QStringLiteral("/proc/sys/net/core/somaxconn"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

// The process state letter of /proc/<pid>/stat ('T' once stopped).
char processState(pid_t APid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(APid));
    if (!file.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray stat = file.readAll();
    const int close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat[close + 2] : '?';
}

// Stops the server for the time of a scope, so that nothing is accepted meanwhile.
class TStopped
{
public:
    explicit TStopped(pid_t APid) : FPid(APid)
    {
        ::kill(FPid, SIGSTOP);
        for (int i = 0; i < 200 && processState(FPid) != 'T'; ++i)
            QThread::msleep(10);
    }
    ~TStopped() { Resume(); }
    void Resume()
    {
        if (FPid > 0)
            ::kill(FPid, SIGCONT);
        FPid = -1;
    }

private:
    pid_t FPid;
};

struct TBurstClient
{
    int Fd = -1;
    std::string In;
    bool Connected = false;
    bool Answered = false;
};

int startConnect(int APort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(APort));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True once `in` holds one whole answer (head and Content-Length bytes).
bool wholeAnswer(const std::string& AIn)
{
    const size_t end = AIn.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    const size_t length = AIn.find("Content-Length: ");
    if (length == std::string::npos || length > end)
        return false;
    return AIn.size() >= end + 4 + std::stoul(AIn.substr(length + 16));
}

} // namespace

TEST(HostileNetwork, AThousandConnectionsAtOnceAreHeldAndAllAnswered)
{
    if (kernelListenCap() < kBurst)
        GTEST_SKIP() << "net.core.somaxconn is below " << kBurst << ": the kernel caps the listen queue";
    struct rlimit files;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_cur < rlim_t(kBurst + 100)) {
        files.rlim_cur = qMin<rlim_t>(files.rlim_max, kBurst + 100);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < rlim_t(kBurst + 100))
        GTEST_SKIP() << "this test process may not open " << kBurst << " sockets";

    TE2EFolder folder;
    const std::string content = "burst answered\n";
    folder.WriteFile(QStringLiteral("dist/burst.txt"), QByteArray::fromStdString(content));
    TE2EServer server(folder.Path());
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();

    std::vector<TBurstClient> clients(kBurst);
    {
        // The server accepts nothing now: every connection must wait in the listen queue.
        TStopped stopped(server.Pid());
        for (TBurstClient& c : clients) {
            c.Fd = startConnect(server.Port());
            ASSERT_GE(c.Fd, 0) << std::strerror(errno);
        }
        // A queue too short drops the rest of the handshakes; their clients stay waiting.
        QElapsedTimer clock;
        clock.start();
        int connected = 0;
        while (connected < kBurst && clock.elapsed() < 5000) {
            std::vector<pollfd> waiting;
            std::vector<TBurstClient*> of;
            for (TBurstClient& c : clients)
                if (!c.Connected) {
                    waiting.push_back({c.Fd, POLLOUT, 0});
                    of.push_back(&c);
                }
            if (::poll(waiting.data(), waiting.size(), 200) <= 0)
                continue;
            for (size_t i = 0; i < waiting.size(); ++i) {
                int error = 0;
                socklen_t length = sizeof error;
                if ((waiting[i].revents & POLLOUT)
                    && ::getsockopt(waiting[i].fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
                    of[i]->Connected = true;
                    ++connected;
                }
            }
        }
        ASSERT_EQ(connected, kBurst) << "connections the listen queue held while nothing was accepted";
        const std::string request = vnE2ERequest("GET", "/dist/burst.txt", "");
        for (TBurstClient& c : clients)
            ASSERT_EQ(::send(c.Fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    }

    // Resumed: the whole queue is accepted and every request answered.
    QElapsedTimer clock;
    clock.start();
    int answered = 0;
    while (answered < kBurst && clock.elapsed() < 120000) {
        std::vector<pollfd> waiting;
        std::vector<TBurstClient*> of;
        for (TBurstClient& c : clients)
            if (!c.Answered) {
                waiting.push_back({c.Fd, POLLIN, 0});
                of.push_back(&c);
            }
        if (::poll(waiting.data(), waiting.size(), 500) <= 0)
            continue;
        for (size_t i = 0; i < waiting.size(); ++i) {
            if (!(waiting[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(waiting[i].fd, buffer, sizeof buffer, 0);
            if (n > 0)
                of[i]->In.append(buffer, size_t(n));
            if (n <= 0 || wholeAnswer(of[i]->In)) {
                of[i]->Answered = true;
                ++answered;
            }
        }
    }
    int ok = 0;
    for (TBurstClient& c : clients) {
        if (c.In.rfind("HTTP/1.1 200 OK\r\n", 0) == 0 && c.In.size() >= content.size()
            && c.In.compare(c.In.size() - content.size(), content.size(), content) == 0)
            ++ok;
        ::close(c.Fd);
    }
    EXPECT_EQ(ok, kBurst) << "answers of 200 with the file";
    EXPECT_GT(server.Get("/dist/burst.txt").Status, 0);  // and the server goes on
}
