// Live instances against hostile clients: caps on instances in all and per client address (with
// expired instances freed before a refusal), request headers an instance keeps, the bound on a
// client-grown hint, events of disabled controls, the page title and page markers in user text,
// and an exception thrown from a module's slot.
#include "e2eServer.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string event(long long AHandle, const std::string& AControl, const std::string& AEvent,
                  const std::string& AValue = {})
{
    return "{\"m\":\"event\",\"i\":" + std::to_string(AHandle) + ",\"c\":\"" + AControl + "\",\"v\":\"" + AValue
        + "\",\"e\":\"" + AEvent + "\"}";
}

std::string labelAnswer(const std::string& ACaption)
{
    return "{\"m\":\"update\",\"o\":\"this.label1__cap=\\\"" + ACaption + "\\\";\"}";
}

const std::string kNothingChanged = "{\"m\":\"update\",\"o\":\"\"}";
// The same for an instance the server no longer holds, with the notice that reopens the page.
const std::string kGoneTail = ",\"gone\":\"The page had expired on the server and is being reopened.\"}";
const std::string kGone = "{\"m\":\"update\",\"o\":\"\"" + kGoneTail;

// One GET from another loopback address (127.0.0.2 is a client of its own for the server).
THttpReply getFrom(const char* AAddress, int APort, const std::string& APath)
{
    THttpReply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return reply;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, AAddress, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(quint16(APort));
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0
        || ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(fd);
        return reply;
    }
    const std::string request = vnE2ERequest("GET", APath, "");
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
        ::close(fd);
        return reply;
    }
    std::string in;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        in.append(buffer, size_t(n));
        const size_t headEnd = in.find("\r\n\r\n");
        if (headEnd == std::string::npos)
            continue;
        static const QRegularExpression length(QStringLiteral("(?i)content-length:\\s*(\\d+)"));
        const auto match = length.match(QString::fromStdString(in.substr(0, headEnd)));
        if (match.hasMatch() && in.size() >= headEnd + 4 + match.captured(1).toULongLong())
            break;
    }
    ::close(fd);
    if (in.rfind("HTTP/1.", 0) == 0 && in.size() > 12)
        reply.Status = std::stoi(in.substr(9, 3));
    const size_t headEnd = in.find("\r\n\r\n");
    if (headEnd != std::string::npos)
        reply.Body = in.substr(headEnd + 4);
    return reply;
}

// A folder with the test application and its renderers, and the server on it.
struct TWorld
{
    explicit TWorld(const std::string& AConfig)
    {
        Folder.AddModule(QStringLiteral("apps/e2eapp_base.dll"), QStringLiteral("apps/myapp.dll"));
        for (const char* renderer : {"vntform", "vntbutton", "vntlabel", "vntedit"})
            Folder.AddModule(QStringLiteral("vcls/%1.dll").arg(QLatin1String(renderer)),
                             QStringLiteral("vcls/%1.dll").arg(QLatin1String(renderer)));
        Folder.WriteFile(QStringLiteral("config.json"), QByteArray::fromStdString(AConfig));
        Server = std::make_unique<TE2EServer>(Folder.Path());
    }
    TE2EFolder Folder;
    std::unique_ptr<TE2EServer> Server;
};

} // namespace

TEST(HostileEngine, InstanceCapsInAllAndPerClient)
{
    TWorld world("{\"port\": 1, \"max_instances\": 6, \"max_instances_per_client\": 4}");
    ASSERT_TRUE(world.Server->Start()) << world.Server->Log().toStdString();
    TE2EServer& server = *world.Server;

    for (int i = 0; i < 4; ++i)
        ASSERT_GT(vnE2EClientIdOf(server.Get("/myapp").Body), 0) << i;

    // The client's own cap: a page is answered 503 with a time to come back; the messages that
    // create instances get the error page the protocol answers for a failed creation.
    const THttpReply refused = server.Get("/myapp");
    EXPECT_EQ(refused.Status, 503);
    EXPECT_FALSE(refused.Header("retry-after").empty());
    EXPECT_EQ(vnE2EClientIdOf(refused.Body), -1);
    const std::string init = "{\"m\":\"init\",\"url\":\"myapp.vn\",\"screenwidth\":1,\"screenheight\":1}";
    THttpReply answer = server.Post("/vorna/post", init);
    EXPECT_EQ(answer.Body.rfind("{\"m\":\"html\",\"o\":", 0), 0u) << answer.Body;
    EXPECT_EQ(answer.Body.find("clientid:"), std::string::npos);
    const std::string recreate = "{\"m\":\"onmouseup\",\"i\":1,\"fullurl\":\"http://x/myapp.vn\",\"screenwidth\":1,"
                                 "\"screenheight\":1}";
    answer = server.Post("/vorna/post", recreate);
    EXPECT_EQ(answer.Body.rfind("{\"m\":\"recreate\",\"o\":", 0), 0u) << answer.Body;
    EXPECT_EQ(answer.Body.find("clientid:"), std::string::npos);

    // Another client still gets instances until the cap on all of them.
    for (int i = 0; i < 2; ++i)
        EXPECT_GT(vnE2EClientIdOf(getFrom("127.0.0.2", server.Port(), "/myapp").Body), 0) << i;
    EXPECT_EQ(getFrom("127.0.0.2", server.Port(), "/myapp").Status, 503);
    EXPECT_EQ(getFrom("127.0.0.3", server.Port(), "/myapp").Status, 503);

    // Refused requests cost no instance: everything that exists still answers.
    EXPECT_EQ(server.Post("/vorna/post", "{\"m\":\"heart\",\"i\":1}").Body, "{\"m\":\"ok\"" + kGoneTail);
}

TEST(HostileEngine, ExpiredInstancesAreFreedBeforeARefusal)
{
    // Instances expire a second after creation; housekeeping alone would keep them (few forms).
    TWorld world("{\"port\": 1, \"expire\": 0, \"max_instances_per_client\": 3}");
    ASSERT_TRUE(world.Server->Start()) << world.Server->Log().toStdString();
    TE2EServer& server = *world.Server;

    std::vector<long long> first;
    for (int i = 0; i < 3; ++i)
        first.push_back(vnE2EClientIdOf(server.Get("/myapp").Body));
    QThread::msleep(2100);
    const THttpReply page = server.Get("/myapp");
    EXPECT_EQ(page.Status, 200);
    EXPECT_GT(vnE2EClientIdOf(page.Body), 0);
    EXPECT_TRUE(server.Log().contains(QStringLiteral("[FreeLibrary for release app]")));
    // The freed instances are gone for their pages.
    EXPECT_EQ(server.Post("/vorna/post", event(first.front(), "Button1", "onclick")).Body, kGone);
}

TEST(HostileEngine, RequestHeadersAndClientHintWritesStayBounded)
{
    TWorld world("{\"port\": 1, \"max_hint_kb\": 16}");
    ASSERT_TRUE(world.Server->Start()) << world.Server->Log().toStdString();
    TE2EServer& server = *world.Server;

    // A Cookie header of almost the whole head limit, and a long User-Agent.
    std::string cookie = "Cookie: ";
    for (int i = 0; cookie.size() < 40000; ++i)
        cookie += "c" + std::to_string(i) + "=" + std::string(40, 'v') + "; ";
    const std::string agent = "User-Agent: " + std::string(12000, 'u');
    THttpClient client(server.Port());
    ASSERT_TRUE(client.Send("GET /myapp HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cookie + "\r\n" + agent + "\r\n\r\n"));
    const THttpReply page = client.Read();
    ASSERT_EQ(page.Status, 200);
    const long long h = vnE2EClientIdOf(page.Body);
    ASSERT_GT(h, 0);

    auto hintSize = [&] {
        static const QRegularExpression size(QStringLiteral("hint(\\d+)"));
        const std::string body = server.Post("/vorna/post", event(h, "ButtonHint", "onclick")).Body;
        const auto match = size.match(QString::fromStdString(body));
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    const int kept = hintSize();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 16 * 1024) << "the instance keeps no more than a sane part of the headers";

    // Cookies sent as events grow the hint up to the bound; past it the old hint stays.
    const std::string value(3000, 'k');
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(server.Post("/vorna/post", event(h, "_cookie", "", value)).Body, "{\"m\":\"ok\"}") << i;
    const int grown = hintSize();
    EXPECT_GT(grown, kept);
    EXPECT_LE(grown, 16 * 1024);
    // It stopped at the bound: one more cookie entry would have passed it.
    EXPECT_GT(grown + int(value.size()) + 64, 16 * 1024);
    // The instance still works.
    EXPECT_EQ(server.Post("/vorna/post", event(h, "Button1", "onclick")).Body, labelAnswer("Clicked1"));
}

TEST(HostileEngine, EventsOfDisabledControlsAreRefused)
{
    TWorld world("{\"port\": 1}");
    ASSERT_TRUE(world.Server->Start()) << world.Server->Log().toStdString();
    TE2EServer& server = *world.Server;
    const long long h = vnE2EClientIdOf(server.Get("/myapp").Body);
    ASSERT_GT(h, 0);

    struct TCase
    {
        const char* Control;
        const char* Event;
        const char* Value;
    };
    const TCase refused[] = {
        {"ButtonOff", "onclick", ""},        // disabled itself
        {"ButtonInOff", "onclick", ""},      // enabled, inside a disabled panel
        {"ButtonOff", "_update", "Changed"}, // a caption edit of a disabled control
        {"buttonoff", "onclick", ""},
    };
    for (const TCase& c : refused)
        EXPECT_EQ(server.Post("/vorna/post", event(h, c.Control, c.Event, c.Value)).Body, kNothingChanged)
            << c.Control << " " << c.Event;
    // Enabled controls take their events as before, and nothing of the refused ones shows up.
    EXPECT_EQ(server.Post("/vorna/post", event(h, "Button1", "onclick")).Body, labelAnswer("Clicked1"));
}

TEST(HostileEngine, TitleAndMarkersInUserTextStayLiteral)
{
    TWorld world("{\"port\": 1}");
    ASSERT_TRUE(world.Server->Start()) << world.Server->Log().toStdString();
    TE2EServer& server = *world.Server;

    struct TCase
    {
        const char* Query;
        const char* Title;
    };
    const TCase titles[] = {
        {"%3C/title%3E%3Cscript%3Ealert(1)%3C/script%3E", "<title>&lt;/title&gt;&lt;script&gt;alert(1)&lt;/script&gt;</title>"},
        {"%5B!handle!%5D", "<title>[!handle!]</title>"},
        {"a%26b%22c", "<title>a&amp;b&quot;c</title>"},
        {"Plain", "<title>Plain</title>"},
    };
    for (const TCase& c : titles) {
        const THttpReply page = server.Get(std::string("/myapp?caption=") + c.Query);
        ASSERT_EQ(page.Status, 200) << c.Query;
        EXPECT_NE(page.Body.find(c.Title), std::string::npos) << c.Query;
        EXPECT_EQ(page.Body.find("<script>alert"), std::string::npos) << c.Query;
    }
    // An ordinary page has every marker filled.
    const THttpReply page = server.Get("/myapp");
    EXPECT_EQ(page.Body.find("[!"), std::string::npos);
    const long long h = vnE2EClientIdOf(page.Body);
    ASSERT_GT(h, 0);

    // Text a user typed reaches the page as typed, also when the page is rebuilt.
    const std::string typed = server.Post("/vorna/post", event(h, "Edit1", "onchange", "[!handle!]")).Body;
    EXPECT_NE(typed.find("Edit\\\\x5B!handle!]"), std::string::npos) << typed;
    const std::string rebuilt = server.Post("/vorna/post", event(h, "ButtonRerender", "onclick")).Body;
    EXPECT_NE(rebuilt.find("Edit\\\\x5B!handle!]"), std::string::npos) << rebuilt;
    EXPECT_EQ(rebuilt.find("Edit" + std::to_string(h)), std::string::npos);
    EXPECT_NE(rebuilt.find("data-client=\\\"" + std::to_string(h)), std::string::npos) << "renderer markers are filled";
}

TEST(HostileEngine, AnExceptionFromAModuleSlotDoesNotEndTheServer)
{
    TWorld world("{\"port\": 1}");
    ASSERT_TRUE(world.Server->Start()) << world.Server->Log().toStdString();
    TE2EServer& server = *world.Server;
    const long long h = vnE2EClientIdOf(server.Get("/myapp").Body);
    ASSERT_GT(h, 0);

    // The slot adds a line to slot_ran.txt just before it throws.
    const auto slotRuns = [&] {
        QFile file(world.Folder.Path() + QLatin1String("slot_ran.txt"));
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    };
    // Twice: the server goes on after the first one (the caption is set by then).
    for (const std::string& expected : {labelAnswer("Thrown"), kNothingChanged}) {
        const int before = slotRuns();
        EXPECT_EQ(server.Post("/vorna/post", event(h, "ButtonThrow", "onclick")).Body, expected);
        for (int i = 0; i < 200 && slotRuns() == before; ++i)
            QThread::msleep(10);
        EXPECT_EQ(slotRuns(), before + 1);
    }
    EXPECT_EQ(server.Post("/vorna/post", event(h, "Button1", "onclick")).Body, labelAnswer("Clicked1"));
    EXPECT_GT(vnE2EClientIdOf(server.Get("/myapp").Body), 0);
}
