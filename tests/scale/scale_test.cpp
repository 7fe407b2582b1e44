// Three real servers behind a real HAProxy that runs the shipped deploy/haproxy.cfg: every page
// stays with the server that built it, pushes come through the proxy, and when one server dies
// its pages are rebuilt on the others at their next message while the other pages go on.
#include "e2eServer.h"
#include "scaleProxy.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <memory>

namespace {

constexpr int kPages = 100;

// What a page's "onmouseup" message says about its screen besides its address.
const std::string kScreenFacts =
    "\"os\":1,\"screenwidth\":1280,\"screenheight\":800,\"innerwidth\":1280,\"innerheight\":700,"
    "\"clientwidth\":1280,\"clientheight\":700,\"availwidth\":1280,\"availheight\":780,\"bodywidth\":1280,"
    "\"bodyheight\":700,\"orientation\":\"landscape-primary\",\"devicepixelratio\":1";

std::string click(long long AId, const char* AControl)
{
    return "{\"m\":\"event\",\"i\":" + std::to_string(AId) + ",\"c\":\"" + AControl + "\",\"v\":\"\",\"e\":\"onclick\"}";
}

std::string counterAnswer(int AClicks)
{
    return "{\"m\":\"update\",\"o\":\"this.label1__cap=\\\"Clicked" + std::to_string(AClicks) + "\\\";\"}";
}

struct TServer
{
    std::unique_ptr<TE2EFolder> Folder;
    std::unique_ptr<TE2EServer> Server;
};

struct TPage
{
    std::string Cookie;  // "VNSRV=vorna<port>"
    long long Id = -1;
    int Clicks = 0;
    std::unique_ptr<TScaleChannel> Channel;
};

bool haproxyInstalled()
{
    return QFileInfo(QStringLiteral(VN_HAPROXY)).isExecutable();
}

} // namespace

class ScaleHAProxy : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!haproxyInstalled())
            GTEST_SKIP() << "haproxy is not installed (scripts/setup.sh installs it)";
        QFile app(QStringLiteral(VN_SCALE_APP));
        ASSERT_TRUE(app.open(QIODevice::ReadOnly));
        const QByteArray module = app.readAll();
        for (int i = 0; i < 3; ++i) {
            TServer s;
            s.Folder = std::make_unique<TE2EFolder>();
            s.Folder->WriteFile(QStringLiteral("apps/scaleapp.dll"), module);
            for (const char* name : {"vntform", "vntbutton", "vntlabel"})
                s.Folder->AddModule(QStringLiteral("vcls/%1.dll").arg(QLatin1String(name)),
                                    QStringLiteral("vcls/%1.dll").arg(QLatin1String(name)));
            // A silent event channel gets its comment line at the next housekeeping tick.
            s.Folder->WriteFile(QStringLiteral("config.json"),
                                "{\"port\":9000,\"trusted_proxies\":[\"127.0.0.1\"],\"sse_keepalive\":1}");
            s.Server = std::make_unique<TE2EServer>(s.Folder->Path());
            ASSERT_TRUE(s.Server->Start()) << s.Server->Log().toStdString();
            FPorts.push_back(s.Server->Port());
            FServers.push_back(std::move(s));
        }
        ASSERT_TRUE(FProxy.Start(FServers.front().Folder->Path(), FPorts)) << FProxy.Log().toStdString();
    }

    std::string CookieOf(int AServer) const { return "VNSRV=vorna" + std::to_string(FPorts[size_t(AServer)]); }

    int ServerOf(const std::string& ACookie) const
    {
        for (size_t i = 0; i < FPorts.size(); ++i)
            if (ACookie == CookieOf(int(i)))
                return int(i);
        return -1;
    }

    TScaleReply Post(const TPage& APage, const std::string& ABody)
    {
        return vnScaleRequest(FProxy.Port(), "POST", "/vorna/post", APage.Cookie, ABody);
    }

    std::vector<TServer> FServers;
    std::vector<int> FPorts;
    TScaleProxy FProxy;
};

TEST_F(ScaleHAProxy, PagesStayWithTheirServerAndSurviveTheLossOfOne)
{
    // A hundred pages through the proxy: each answer pins its browser to one server.
    std::vector<TPage> pages(kPages);
    std::map<int, int> perServer;
    for (TPage& page : pages) {
        const TScaleReply reply = vnScaleRequest(FProxy.Port(), "GET", "/scaleapp", {});
        ASSERT_EQ(reply.Status, 200) << FProxy.Log().toStdString();
        page.Cookie = reply.SetCookie;
        page.Id = vnE2EClientIdOf(reply.Body);
        ASSERT_GT(page.Id, 0);
        const int server = ServerOf(page.Cookie);
        ASSERT_GE(server, 0) << page.Cookie;
        ++perServer[server];
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_GE(perServer[i], 20) << "server " << i;  // round robin spreads them

    // Every page counts its own clicks, a different number for neighbours: an event that reached
    // another instance (the handles of different processes may be equal) shows in a counter.
    for (size_t k = 0; k < pages.size(); ++k) {
        TPage& page = pages[k];
        for (int n = 0; n < int(k % 3) + 1; ++n) {
            const TScaleReply reply = Post(page, click(page.Id, "Button1"));
            ASSERT_EQ(reply.Body, counterAnswer(++page.Clicks)) << "page " << k;
            EXPECT_TRUE(reply.SetCookie.empty());  // the pin stays as it is
        }
    }

    // Each page's event channel through the proxy carries the pushes of its own instance.
    for (TPage& page : pages) {
        page.Channel = std::make_unique<TScaleChannel>(FProxy.Port(), "/vns_sse_start_" + std::to_string(page.Id),
                                                       page.Cookie);
        ASSERT_TRUE(page.Channel->WaitFor("text/event-stream", 5000)) << page.Channel->Received();
    }
    for (size_t k = 0; k < pages.size(); ++k) {
        const TPage& page = pages[k];
        EXPECT_EQ(Post(page, click(page.Id, "ButtonPush")).Status, 200);
        EXPECT_TRUE(page.Channel->WaitFor("data:pushed " + std::to_string(page.Id) + " " + std::to_string(page.Clicks),
                                          5000))
            << "page " << k << ": " << page.Channel->Received();
    }

    // One server dies.
    const pid_t victim = FServers[0].Server->Pid();
    ASSERT_EQ(::kill(victim, SIGKILL), 0);
    for (int i = 0; i < 500 && !vnE2EProcessGone(victim); ++i)
        QThread::msleep(20);
    ASSERT_TRUE(vnE2EProcessGone(victim));

    const std::string fullUrl = "http://127.0.0.1:" + std::to_string(FProxy.Port()) + "/scaleapp.vn";
    std::map<int, int> rebuiltOn;
    for (size_t k = 0; k < pages.size(); ++k) {
        TPage& page = pages[k];
        if (ServerOf(page.Cookie) != 0) {
            // The other servers' pages do not notice: their counters go on.
            EXPECT_EQ(Post(page, click(page.Id, "Button1")).Body, counterAnswer(++page.Clicks)) << "page " << k;
            continue;
        }
        // The dead server's channels end; the proxy does not hold them.
        EXPECT_TRUE(page.Channel->WaitEnded(5000)) << "page " << k;
        // The page's next message goes to a live server, which rebuilds the instance from the page's
        // address and pins the page to itself.
        const TScaleReply rebuilt = Post(page, "{\"m\":\"onmouseup\",\"i\":" + std::to_string(page.Id)
                                                   + ",\"fullurl\":\"" + fullUrl
                                                   + "\"," + kScreenFacts + "}");
        ASSERT_EQ(rebuilt.Body.rfind("{\"m\":\"recreate\",\"o\":", 0), 0u) << "page " << k << ": " << rebuilt.Status << " " << rebuilt.Head << rebuilt.Body.substr(0, 200);
        const int server = ServerOf(rebuilt.SetCookie);
        ASSERT_GT(server, 0) << "page " << k << ": " << rebuilt.SetCookie;
        ++rebuiltOn[server];
        page.Cookie = rebuilt.SetCookie;
        page.Id = vnE2EClientIdOf(rebuilt.Body);
        ASSERT_GT(page.Id, 0);
        page.Clicks = 0;
        EXPECT_EQ(Post(page, click(page.Id, "Button1")).Body, counterAnswer(++page.Clicks)) << "page " << k;
        // and its new channel carries pushes again.
        page.Channel = std::make_unique<TScaleChannel>(FProxy.Port(), "/vns_sse_start_" + std::to_string(page.Id),
                                                       page.Cookie);
        ASSERT_TRUE(page.Channel->WaitFor("text/event-stream", 5000));
        Post(page, click(page.Id, "ButtonPush"));
        EXPECT_TRUE(page.Channel->WaitFor("data:pushed " + std::to_string(page.Id) + " 1", 5000)) << "page " << k;
    }
    EXPECT_EQ(rebuiltOn[1] + rebuiltOn[2], perServer[0]);

    // Silent channels get comment lines through the proxy, which pages ignore (housekeeping
    // runs every ten seconds).
    for (size_t k = 0; k < pages.size(); k += 9)
        EXPECT_TRUE(pages[k].Channel->WaitFor(":\r\n", 12000)) << "page " << k << ": " << pages[k].Channel->Received();

    // The survivors' channels stayed open through all of it.
    for (size_t k = 0; k < pages.size(); ++k) {
        const TPage& page = pages[k];
        Post(page, click(page.Id, "ButtonPush"));
        EXPECT_TRUE(page.Channel->WaitFor("data:pushed " + std::to_string(page.Id) + " " + std::to_string(page.Clicks),
                                          5000))
            << "page " << k;
    }
}
