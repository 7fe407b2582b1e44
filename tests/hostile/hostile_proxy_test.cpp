// Clients behind a reverse proxy: X-Forwarded-For names the client only when the connection comes
// from a proxy the settings trust. A client must not choose the address its per-client limit, the
// restart command's machine test and the log lines see.
#include "e2eServer.h"

#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A GET from the loopback address AFrom (127.0.0.1 plays the proxy, others play clients) with
// X-Forwarded-For lines as given.
THttpReply getFrom(const char* AFrom, int APort, const std::string& APath, const std::string& AForwardedLines)
{
    THttpReply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return reply;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, AFrom, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(quint16(APort));
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    std::string in;
    const std::string request = vnE2ERequest("GET", APath, "", AForwardedLines + "Connection: close\r\n");
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0
        && ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0
        && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            in.append(buffer, size_t(n));
        }
    }
    ::close(fd);
    const size_t headEnd = in.find("\r\n\r\n");
    if (in.rfind("HTTP/1.1 ", 0) != 0 || headEnd == std::string::npos)
        return reply;
    reply.Status = std::atoi(in.c_str() + 9);
    reply.Body = in.substr(headEnd + 4);
    return reply;
}

bool isPage(const THttpReply& AReply)
{
    return AReply.Status == 200 && AReply.Body.find("clientid:") != std::string::npos;
}

std::string forwarded(const std::string& AList)
{
    return "X-Forwarded-For: " + AList + "\r\n";
}

class HostileProxy : public testing::Test
{
protected:
    void StartWith(const QByteArray& AConfig)
    {
        FFolder.AddModule(QStringLiteral("apps/e2eapp_base.dll"), QStringLiteral("apps/myapp.dll"));
        for (const char* name : {"vntform", "vntbutton", "vntlabel", "vntedit"})
            FFolder.AddModule(QStringLiteral("vcls/%1.dll").arg(QLatin1String(name)),
                              QStringLiteral("vcls/%1.dll").arg(QLatin1String(name)));
        FFolder.WriteFile(QStringLiteral("config.json"), AConfig);
        ASSERT_TRUE(FServer.Start()) << FServer.Log().toStdString();
    }

    TE2EFolder FFolder;
    TE2EServer FServer{FFolder.Path()};
};

} // namespace

TEST_F(HostileProxy, ForwardedForIsBelievedOnlyFromTrustedProxies)
{
    StartWith("{\"port\":9000,\"max_instances_per_client\":2,\"trusted_proxies\":[\"127.0.0.1\"]}");
    const int port = FServer.Port();

    // Two clients behind the proxy: each has its own budget of two instances.
    struct Step { const char* from; std::string forwardedLines; bool page; const char* why; };
    const Step steps[] = {
        {"127.0.0.1", forwarded("198.51.100.1"), true, "first client, 1"},
        {"127.0.0.1", forwarded("198.51.100.1"), true, "first client, 2"},
        {"127.0.0.1", forwarded("198.51.100.1"), false, "first client over its cap"},
        {"127.0.0.1", forwarded("198.51.100.2"), true, "second client behind the same proxy"},
        // Whatever the client wrote stands left of what the proxy appended: the proxy's entry counts.
        {"127.0.0.1", forwarded("198.51.100.77, 198.51.100.1"), false, "forged entry before the real one"},
        {"127.0.0.1", forwarded("198.51.100.77") + forwarded("198.51.100.1"), false, "forged line before the proxy's"},
        // A chain of trusted proxies is walked past.
        {"127.0.0.1", forwarded("198.51.100.3, 127.0.0.1"), true, "client behind two proxies"},
        // A client that is not a trusted proxy names whoever it likes and is counted as itself.
        {"127.0.0.2", forwarded("198.51.100.4"), true, "untrusted peer, 1"},
        {"127.0.0.2", forwarded("198.51.100.5"), true, "untrusted peer, 2"},
        {"127.0.0.2", forwarded("198.51.100.6"), false, "untrusted peer over its cap whatever it names"},
        // Text that is no address stops at the proxy that passed it on: counted as the proxy.
        {"127.0.0.1", forwarded("not-an-address"), true, "garbage, 1"},
        {"127.0.0.1", forwarded("also garbage"), true, "garbage, 2"},
        {"127.0.0.1", forwarded("<script>"), false, "garbage counts as the proxy itself"},
    };
    for (const Step& step : steps)
        EXPECT_EQ(isPage(getFrom(step.from, port, "/myapp", step.forwardedLines)), step.page) << step.why;
}

TEST_F(HostileProxy, RestartThroughAProxyIsRefusedForRemoteClients)
{
    FFolder.WriteFile(QStringLiteral("vnsaux"), "#!/bin/sh\necho restarted > restart.marker\n", true);
    StartWith("{\"port\":9000,\"trusted_proxies\":\"127.0.0.1, 192.0.2.0/24\"}");
    // The connection comes from this machine, but the client behind the proxy does not.
    const THttpReply reply = getFrom("127.0.0.1", FServer.Port(), "/__restart", forwarded("203.0.113.5"));
    EXPECT_NE(reply.Body, "   ---   restarting   ---");
    EXPECT_TRUE(FServer.WaitForLog(QStringLiteral("not from this machine (203.0.113.5")));
    QThread::msleep(300);
    EXPECT_FALSE(FFolder.Exists(QStringLiteral("restart.marker")));
}

TEST_F(HostileProxy, WithoutTrustedProxiesTheHeaderIsIgnored)
{
    StartWith("{\"port\":9000,\"max_instances_per_client\":1}");
    EXPECT_TRUE(isPage(getFrom("127.0.0.3", FServer.Port(), "/myapp", forwarded("198.51.100.8"))));
    EXPECT_FALSE(isPage(getFrom("127.0.0.3", FServer.Port(), "/myapp", forwarded("198.51.100.9"))));
    // Naming this machine instead changes nothing either.
    EXPECT_FALSE(isPage(getFrom("127.0.0.3", FServer.Port(), "/myapp", forwarded("127.0.0.1"))));
}
