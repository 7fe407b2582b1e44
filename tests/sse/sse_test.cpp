// The event channel end to end: a browser-like client opens "/vns_sse_start_<handle>" on the real
// main window's listener and reads what SendMsgToForm pushes.
#include "MainForm.h"
#include "../support/freePort.h"
#include "http/vnHttpConnection.h"
#include "http/vnHttpServer.h"
#include "http/vnSse.h"
#include "vnLog.h"
#include "vnVars.h"
#include "vnVcl.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Filled by captureSink with each debug line; SetUp empties it, so a test sees only lines logged
// since its own start.
QStringList gLog;

void captureSink(const QString& AMsg)
{
    gLog.append(AMsg);
}

// Polls APred while running this thread's event loop, since the client sockets live here and a
// plain sleep would stall them. APred is asked once more at the deadline, so a condition met in
// the last round still counts.
bool waitFor(const std::function<bool()>& APred, int AMs = 5000)
{
    QDeadlineTimer deadline(AMs);
    while (!APred()) {
        if (deadline.hasExpired())
            return APred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the event loop for the full time. Used before checks that nothing arrived, where there is
// no condition to wait for.
void spin(int AMs)
{
    QDeadlineTimer deadline(AMs);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

int freePort()
{
    return vnTestFreePort();
}

// Compared byte for byte, and its length is where Events() starts cutting, so a changed response
// head must be changed here too.
const QByteArray kHead = "HTTP/1.1 200 OK\r\n"
                         "Content-Type: text/event-stream; charset=UTF-8\r\n"
                         "Cache-Control: no-cache\r\n"
                         "Connection: keep-alive\r\n"
                         "\r\n";

// One client holding a channel open, as a page's EventSource does.
class TChannel
{
public:
    // The write only buffers the request; it goes out while the event loop runs, so a caller must
    // follow with WaitFor.
    TChannel(int APort, const QByteArray& APath)
    {
        FSocket.connectToHost(QHostAddress::LocalHost, quint16(APort));
        FSocket.waitForConnected(5000);
        FSocket.write("GET " + APath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n");
    }
    // Waits until at least ASize bytes arrived.
    bool WaitFor(int ASize)
    {
        // FIn keeps everything since the connection opened, so ASize counts from the first byte of
        // the head, not from the previous wait.
        return waitFor([&] {
            FIn += FSocket.readAll();
            return FIn.size() >= ASize;
        });
    }
    // Takes what the socket has already buffered and does not run the event loop, so it can return
    // less than the server has sent.
    QByteArray Received()
    {
        FIn += FSocket.readAll();
        return FIn;
    }
    // What arrived after the head.
    QByteArray Events() { return Received().mid(kHead.size()); }
    void Close() { FSocket.abort(); }

private:
    QTcpSocket FSocket;
    QByteArray FIn;
};

// One main form and one listener serve the whole suite, so a test must leave the listener running
// and gSseClients empty for the next one.
class SseTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        FDir = new QTemporaryDir;
        gAppDir = FDir->path() + QLatin1Char('/');
        // The pointer is not kept here: later calls and the final delete go through the global
        // MainForm.
        new TMainForm(gAppDir, {});
        gPort = freePort();
        ASSERT_EQ(MainForm->StartServer(), 0);
    }
    static void TearDownTestSuite()
    {
        // Detached first, so nothing logged while the form is destroyed reaches captureSink. The
        // folder goes last because deleting the QTemporaryDir removes it from disk.
        vnSetDebugSink(nullptr);
        delete MainForm;
        delete FDir;
    }
    void SetUp() override
    {
        gLog.clear();
        vnSetDebugSink(&captureSink);
        vnSetDebugOn(true);
    }
    // The channels are locals of the test body and are already destroyed here; the wait runs the
    // event loop until the server side has dropped their entries.
    void TearDown() override
    {
        // Each test's channels close with their sockets; the list must follow.
        EXPECT_TRUE(waitFor([] { return gSseClients.isEmpty(); }));
    }

    // A channel whose head has arrived and whose entry is registered.
    std::unique_ptr<TChannel> Open(const QByteArray& APath)
    {
        // The head's arrival alone does not prove the entry is in the list, so both are awaited.
        // The count must be exactly one higher, so no other channel may be closing meanwhile.
        const qsizetype before = gSseClients.size();
        auto channel = std::make_unique<TChannel>(gPort, APath);
        EXPECT_TRUE(channel->WaitFor(kHead.size()));
        EXPECT_TRUE(waitFor([&] { return gSseClients.size() == before + 1; }));
        return channel;
    }
    // Leaves out other debug lines, such as those for request routing, so that tests can compare
    // the result exactly.
    static QStringList SseLines()
    {
        QStringList lines;
        for (const QString& line : gLog)
            if (line.startsWith(QLatin1String("[SSE]")) || line.startsWith(QLatin1String("[ErrorSSE]")))
                lines << line;
        return lines;
    }

    static inline QTemporaryDir* FDir = nullptr;
};

TEST_F(SseTest, ChannelGetsHeadThenOneEventPerPush)
{
    auto channel = Open("/vns_sse_start_123");
    EXPECT_EQ(channel->Received(), kHead);
    EXPECT_EQ(gSseClients.last()->SseHandle, 123);

    EXPECT_EQ(MainForm->SendMsgToForm(123, QStringLiteral("alert(%22hi%22)")), 1);
    EXPECT_EQ(MainForm->SendMsgToForm(123, QStringLiteral("x=2")), 1);
    // The %22 stays encoded on the way, and the two events follow each other in push order with
    // nothing between them.
    const QByteArray expected = "data:alert(%22hi%22)\r\n\r\ndata:x=2\r\n\r\n";
    ASSERT_TRUE(channel->WaitFor(kHead.size() + expected.size()));
    EXPECT_EQ(channel->Events(), expected);
    EXPECT_EQ(SseLines(), QStringList({QStringLiteral("[SSE]alert(%22hi%22)"), QStringLiteral("[SSE]x=2")}));
}

TEST_F(SseTest, OnlyTheNewestChannelOfAHandleGetsTheMessage)
{
    auto older = Open("/vns_sse_start_77");
    auto other = Open("/vns_sse_start_78");
    auto newer = Open("/vns_sse_start_77");

    EXPECT_EQ(MainForm->SendMsgToForm(77, QStringLiteral("one")), 1);
    ASSERT_TRUE(newer->WaitFor(kHead.size() + 11));
    // Gives a message wrongly sent to the other two channels time to show up before they are
    // checked for being empty.
    spin(100);
    EXPECT_EQ(newer->Events(), QByteArray("data:one\r\n\r\n"));
    EXPECT_TRUE(older->Events().isEmpty());
    EXPECT_TRUE(other->Events().isEmpty());
    EXPECT_EQ(SseLines().size(), 1);
}

TEST_F(SseTest, PushWithoutChannelDoesNothing)
{
    auto channel = Open("/vns_sse_start_5");
    gLog.clear();  // the routing lines of the channel's request
    EXPECT_EQ(MainForm->SendMsgToForm(6, QStringLiteral("nobody")), 0);
    // quint64(-1) has the same bits as the -1 that vnSseHandleFromPath returns for an unusable
    // path; it must find no channel either.
    EXPECT_EQ(MainForm->SendMsgToForm(quint64(-1), QStringLiteral("nobody")), 0);
    spin(50);
    EXPECT_TRUE(channel->Events().isEmpty());
    EXPECT_TRUE(gLog.isEmpty()) << gLog.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SseTest, NonAsciiTextIsSentAsUtf8)
{
    auto channel = Open("/vns_sse_start_9");
    const QString msg = QStringLiteral("vm.t=\"中文 é ✓\"");
    EXPECT_EQ(MainForm->SendMsgToForm(9, msg), 1);
    // The size awaited is in UTF-8 bytes, not characters: the 13 characters of msg become 20
    // bytes, and the whole event 29.
    const QByteArray expected = "data:" + msg.toUtf8() + "\r\n\r\n";
    ASSERT_TRUE(channel->WaitFor(kHead.size() + expected.size()));
    EXPECT_EQ(channel->Events(), expected);
}

// Window handles here are 53-bit numbers; a real form's handle must reach its page.
TEST_F(SseTest, RealWindowHandleOfAFormWorks)
{
    TForm form;
    // A handle above 32 bits makes the test fail if any step between path, list and push cuts it
    // to 32 bits.
    ASSERT_GT(form.Handle(), qint64(0xFFFFFFFF));
    auto channel = Open("/vns_sse_start_" + QByteArray::number(form.Handle()));
    EXPECT_EQ(gSseClients.last()->SseHandle, form.Handle());
    EXPECT_EQ(MainForm->SendMsgToForm(quint64(form.Handle()), QStringLiteral("ok")), 1);
    ASSERT_TRUE(channel->WaitFor(kHead.size() + 10));
    EXPECT_EQ(channel->Events(), QByteArray("data:ok\r\n\r\n"));
}

TEST_F(SseTest, ClosedChannelLeavesTheListAndLaterPushesAreSafe)
{
    auto first = Open("/vns_sse_start_41");
    auto second = Open("/vns_sse_start_41");
    second->Close();
    ASSERT_TRUE(waitFor([] { return gSseClients.size() == 1; }));

    // The older channel of the handle is the newest one left.
    EXPECT_EQ(MainForm->SendMsgToForm(41, QStringLiteral("still")), 1);
    ASSERT_TRUE(first->WaitFor(kHead.size() + 13));
    EXPECT_EQ(first->Events(), QByteArray("data:still\r\n\r\n"));

    first->Close();
    ASSERT_TRUE(waitFor([] { return gSseClients.isEmpty(); }));
    gLog.clear();
    EXPECT_EQ(MainForm->SendMsgToForm(41, QStringLiteral("gone")), 0);
    EXPECT_TRUE(SseLines().isEmpty());
}

TEST_F(SseTest, StoppingTheListenerEmptiesTheList)
{
    auto a = Open("/vns_sse_start_1");
    auto b = Open("/vns_sse_start_2");
    MainForm->HttpServer()->Stop();
    // Checked without running the event loop: Stop itself must have emptied the list by the time
    // it returns.
    EXPECT_TRUE(gSseClients.isEmpty());
    EXPECT_EQ(MainForm->SendMsgToForm(1, QStringLiteral("x")), 0);
    // Later tests share this listener and connect to gPort, so it has to come back on the same
    // port.
    ASSERT_TRUE(MainForm->HttpServer()->Start(quint16(gPort)));
}

TEST_F(SseTest, PathsWithCapitalLettersAreNoChannel)
{
    // Built directly because Open would wait for the event stream's head and a new list entry, and
    // neither may come here.
    TChannel client(gPort, "/VNS_SSE_START_123");
    ASSERT_TRUE(client.WaitFor(12));
    EXPECT_FALSE(client.Received().startsWith(kHead));
    EXPECT_TRUE(gSseClients.isEmpty());
}

// The cut to 16 characters comes before the digit check, so the x in 1234567890123456x is dropped,
// while the one in 12x makes the path invalid. The range check still applies: 9007199254740992 has
// 16 digits but is one above the largest handle, giving -1.
TEST(SseHandle, HandleTextAfterThePrefix)
{
    const struct {
        const char* path;
        qint64 handle;
    } cases[] = {
        {"/vns_sse_start_123", 123},
        {"/vns_sse_start_0", 0},
        {"/vns_sse_start_", -1},
        {"/vns_sse_start_abc", -1},
        {"/vns_sse_start_12x", -1},
        {"/vns_sse_start_-5", -1},
        {"/vns_sse_start_ 12", -1},
        {"/vns_sse_start_4294967296", 4294967296},
        {"/vns_sse_start_9007199254740991", 9007199254740991},  // the largest window handle
        {"/vns_sse_start_9007199254740992", -1},
        {"/vns_sse_start_12345678901234567", 1234567890123456}, // only the first 16 characters count
        {"/vns_sse_start_1234567890123456x", 1234567890123456},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vnSseHandleFromPath(QString::fromLatin1(c.path)), c.handle) << c.path;
}

TEST(SseEvent, FramingHasNoSpaceAndEndsWithTwoLineBreaks)
{
    EXPECT_EQ(vnSseEvent(QStringLiteral("a b")), QByteArray("data:a b\r\n\r\n"));
    // An empty message still makes a complete event, because the blank line is what ends one.
    EXPECT_EQ(vnSseEvent(QString()), QByteArray("data:\r\n\r\n"));
}

} // namespace

int main(int argc, char** argv)
{
    // Both variables must be set before QApplication is constructed, which picks the platform
    // plugin and event dispatcher; offscreen lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
