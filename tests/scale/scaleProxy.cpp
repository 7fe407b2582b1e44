/*
 * Runs HAProxy as a child process on a rewritten copy of its shipped configuration and talks raw
 * HTTP/1.1 over loopback sockets. Start writes the file, forks the child and tries the port until
 * a connection succeeds; Stop, which the destructor also calls, ends and reaps it. vnScaleRequest
 * uses a new connection per request and reads until the peer closes before it parses.
 * TScaleChannel keeps its connection open and gathers the raw bytes, head and chunk framing
 * included, in FIn, which both of its waits examine.
 */
#include "scaleProxy.h"

#include "e2eServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int connectTo(int APort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(APort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Keeps the length, so a position found in the lowered text also holds in the original;
// vnScaleRequest finds the cookie header this way and cuts out its value with the case intact.
std::string lower(std::string AText)
{
    for (char& c : AText)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return AText;
}

std::string requestText(const std::string& AMethod, const std::string& APath, const std::string& ACookie,
                        const std::string& ABody, bool AClose)
{
    std::string r = AMethod + " " + APath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Scale/1.0\r\n";
    if (!ACookie.empty())
        r += "Cookie: " + ACookie + "\r\n";
    if (AMethod == "POST")
        r += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(ABody.size()) + "\r\n";
    // Closing after the answer is what ends the read loop of vnScaleRequest. A channel passes
    // false, since its connection has to stay open.
    if (AClose)
        r += "Connection: close\r\n";
    return r + "\r\n" + ABody;
}

// Joins the data between the size lines. In "5\r\nhello\r\n0\r\n\r\n" the first line break is at 1
// and the size is 5, so the data starts at 3 and the next size line at 3 + 5 + 2 = 10, where the 0
// ends the loop.
std::string dechunk(const std::string& AText)
{
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t line = AText.find("\r\n", at);
        if (line == std::string::npos)
            break;
        const size_t size = std::strtoul(AText.c_str() + at, nullptr, 16);
        if (size == 0)
            break;
        out += AText.substr(line + 2, size);
        at = line + 2 + size + 2;
    }
    return out;
}

} // namespace

QString vnScaleProxyConfig(const QString& AShipped, int AListenPort, const std::vector<int>& AServerPorts)
{
    // maxconn needs descriptors a test may not raise its limit to.
    static const QStringList privileged = {QStringLiteral("log"), QStringLiteral("chroot"), QStringLiteral("user"),
                                           QStringLiteral("group"), QStringLiteral("daemon"), QStringLiteral("maxconn")};
    QStringList out;
    bool serversWritten = false;
    for (const QString& line : AShipped.split(QLatin1Char('\n'))) {
        const QString first = line.trimmed().section(QLatin1Char(' '), 0, 0);
        if (privileged.contains(first))
            continue;  // a test runs unprivileged, without the system log
        if (first == QLatin1String("bind")) {
            out << QStringLiteral("    bind 127.0.0.1:%1").arg(AListenPort);
        } else if (first == QLatin1String("server")) {
            if (serversWritten)
                continue;
            for (const int port : AServerPorts)
                out << QStringLiteral("    server vorna%1 127.0.0.1:%1 cookie vorna%1").arg(port);
            serversWritten = true;
        } else {
            out << line;
        }
    }
    return out.join(QLatin1Char('\n'));
}

TScaleProxy::~TScaleProxy()
{
    Stop();
}

bool TScaleProxy::Start(const QString& AFolder, const std::vector<int>& AServerPorts)
{
    FFolder = AFolder;
    QFile shipped(QStringLiteral(VN_HAPROXY_CFG));
    if (!shipped.open(QIODevice::ReadOnly))
        return false;
    const QString text = QString::fromUtf8(shipped.readAll());
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt takes a new port, because another process may grab the one found before
        // HAProxy binds it; the child then exits and the next round tries again.
        FPort = vnE2EFreePort();
        QFile cfg(FFolder + QStringLiteral("haproxy.cfg"));
        if (!cfg.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        cfg.write(vnScaleProxyConfig(text, FPort, AServerPorts).toUtf8());
        cfg.close();
        const QByteArray cfgPath = QFile::encodeName(cfg.fileName());
        const QByteArray logPath = QFile::encodeName(FFolder + QStringLiteral("haproxy.log"));
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
            const int log = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(log, 1);
            ::dup2(log, 2);
            ::execl(VN_HAPROXY, "haproxy", "-db", "-f", cfgPath.constData(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid < 0)
            return false;
        FPid = pid;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            const int fd = connectTo(FPort);
            if (fd >= 0) {
                ::close(fd);
                return true;
            }
            int status = 0;
            // The child has already exited, for instance with 127 after a failed exec. This call
            // reaped it, so FPid is reset and the Stop below does not signal a stale process
            // number.
            if (::waitpid(FPid, &status, WNOHANG) == FPid) {
                FPid = -1;
                break;
            }
            QThread::msleep(20);
        }
        Stop();
    }
    return false;
}

// Allows about 5 seconds (250 rounds of 20 ms) for the exit after SIGTERM, then kills. FPid ends
// as -1, so a second call, such as the destructor's, returns at once.
void TScaleProxy::Stop()
{
    if (FPid <= 0)
        return;
    ::kill(FPid, SIGTERM);
    for (int i = 0; i < 250; ++i) {
        int status = 0;
        if (::waitpid(FPid, &status, WNOHANG) == FPid) {
            FPid = -1;
            return;
        }
        QThread::msleep(20);
    }
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
    FPid = -1;
}

QString TScaleProxy::Log() const
{
    QFile log(FFolder + QStringLiteral("haproxy.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

TScaleReply vnScaleRequest(int APort, const std::string& AMethod, const std::string& APath, const std::string& ACookie,
                           const std::string& ABody)
{
    TScaleReply reply;
    const int fd = connectTo(APort);
    if (fd < 0)
        return reply;
    const std::string request = requestText(AMethod, APath, ACookie, ABody, true);
    std::string in;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        char buffer[65536];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            // The 20 seconds apply to each wait, not to the whole answer. After a timeout the
            // bytes that did arrive are still parsed.
            if (::poll(&p, 1, 20000) <= 0)
                break;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            in.append(buffer, size_t(n));
        }
    }
    ::close(fd);
    const size_t headEnd = in.find("\r\n\r\n");
    // Without a complete head Status stays 0, which no real answer has.
    if (in.rfind("HTTP/1.", 0) != 0 || headEnd == std::string::npos)
        return reply;
    reply.Status = std::atoi(in.c_str() + 9);
    const std::string head = in.substr(0, headEnd + 2);
    reply.Head = head;
    const std::string headLower = lower(head);
    const size_t cookie = headLower.find("\r\nset-cookie:");
    if (cookie != std::string::npos) {
        // 13 is the length of "\r\nset-cookie:". The value stops at the first semicolon, so
        // "VNSRV=vorna9001; path=/" gives "VNSRV=vorna9001", which can go back as a Cookie header.
        const size_t start = head.find_first_not_of(' ', cookie + 13);
        reply.SetCookie = head.substr(start, head.find_first_of(";\r", start) - start);
    }
    reply.Body = in.substr(headEnd + 4);
    if (headLower.find("\r\ntransfer-encoding: chunked") != std::string::npos)
        reply.Body = dechunk(reply.Body);
    return reply;
}

TScaleChannel::TScaleChannel(int APort, const std::string& APath, const std::string& ACookie)
{
    FFd = connectTo(APort);
    if (FFd < 0)
        return;
    const std::string request = requestText("GET", APath, ACookie, {}, false);
    if (::send(FFd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
        ::close(FFd);
        FFd = -1;
    }
}

TScaleChannel::~TScaleChannel()
{
    if (FFd >= 0)
        ::close(FFd);
}

void TScaleChannel::ReadFor(int ATimeoutMs)
{
    if (FFd < 0 || FClosed)
        return;
    pollfd p{FFd, POLLIN, 0};
    if (::poll(&p, 1, ATimeoutMs) <= 0)
        return;
    char buffer[65536];
    // poll may report data that is then not there, so this read must not block. EAGAIN and EINTR
    // leave the channel open; 0 or another error marks it closed for good.
    const ssize_t n = ::recv(FFd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
        FClosed = true;
    else if (n > 0)
        FIn.append(buffer, size_t(n));
}

// Searches everything since the channel opened, so text that came before the call counts too. The
// last find covers text that arrived together with the close.
bool TScaleChannel::WaitFor(const std::string& AText, int ATimeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (FIn.find(AText) == std::string::npos && !FClosed && clock.elapsed() < ATimeoutMs)
        ReadFor(50);
    return FIn.find(AText) != std::string::npos;
}

bool TScaleChannel::WaitEnded(int ATimeoutMs)
{
    // The end of a chunked stream is 7 bytes: the break after the previous chunk, the 0, its own
    // break and an empty line. They count only as the very last bytes of FIn.
    const auto ended = [this] {
        return FClosed || FFd < 0 || (FIn.size() >= 7 && FIn.compare(FIn.size() - 7, 7, "\r\n0\r\n\r\n") == 0);
    };
    QElapsedTimer clock;
    clock.start();
    while (!ended() && clock.elapsed() < ATimeoutMs)
        ReadFor(50);
    return ended();
}
