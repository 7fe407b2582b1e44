// Housekeeping ticks on the real main window with live instances of a real application module:
// which instances are freed and when, module references, busy instances, the caption and the
// uptime label, and the pruning of event channels.
#include "MainForm.h"
#include "../support/freePort.h"
#include "engine/vnModuleRegistry.h"
#include "engine/vnProcessData.h"
#include "http/vnHttpConnection.h"
#include "http/vnHttpServer.h"
#include "http/vnSse.h"
#include "vnBasePrivate.h"
#include "vnLog.h"
#include "vnVars.h"
#include "vnVcl.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Log lines received since the last clear. SetUp empties the list, and a test that creates
// instances first clears it again, so that just the lines of its tick are counted.
QStringList gLog;

void captureSink(const QString& AMsg)
{
    gLog.append(AMsg);
}

// The match is by prefix, so a caller that looks for a number must include what follows it: "12 "
// with its blank does not match a line about module 123, while "12" would.
int logCount(const QString& APrefix)
{
    int n = 0;
    for (const QString& line : gLog)
        n += line.startsWith(APrefix) ? 1 : 0;
    return n;
}

// Pumps this thread's event loop in slices of at most 10 ms until the condition holds. Sleeping
// instead would starve the sockets and timers of this thread, and the condition might never come
// true. A condition that already holds returns at once, without handling any event.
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

void copyModules(const QString& AFrom, const QString& ATo)
{
    QDir().mkpath(ATo);
    const QDir from(AFrom);
    for (const QString& name : from.entryList({QStringLiteral("*.dll")}, QDir::Files))
        QFile::copy(from.filePath(name), ATo + QLatin1Char('/') + name);
}

TVNRequest browserRequest()
{
    TVNRequest r;
    r.UserAgent = QStringLiteral("HousekeepingTest/1.0");
    r.Host = QStringLiteral("127.0.0.1");
    r.HostName = QStringLiteral("127.0.0.1");
    r.PeerAddr = QStringLiteral("127.0.0.1");
    return r;
}

class HousekeepingTest : public testing::Test
{
protected:
    // One main window and one set of renderers serve the whole suite, so a test that changes a
    // global or a window property must have it put back in TearDown. The window is reached through
    // MainForm afterwards, which is why the result of new is not kept. The modules are copied
    // first because the renderers are loaded from the copy.
    static void SetUpTestSuite()
    {
        FDir = new QTemporaryDir;
        const QString dir = FDir->path() + QLatin1Char('/');
        copyModules(QStringLiteral(VN_HK_MODULES_DIR "/apps"), dir + QLatin1String("apps"));
        copyModules(QStringLiteral(VN_HK_MODULES_DIR "/vcls"), dir + QLatin1String("vcls"));
        QDir().mkpath(dir + QLatin1String("dist"));
        new TMainForm(dir, {});
        gAppDir = dir;
        gTitle = QStringLiteral("VornaServer v20251230");
        vnLoadRenderers(dir + QLatin1String("vcls"));
    }
    // The order matters: the sink goes first so that teardown writes nothing into gLog, the window
    // goes before the renderers, and the folder goes last because deleting it removes the module
    // files from disk.
    static void TearDownTestSuite()
    {
        vnSetDebugSink(nullptr);
        delete MainForm;
        vnUnloadRenderers();
        delete FDir;
    }
    void SetUp() override
    {
        FStartTime = gStartTime;
        gLog.clear();
        vnSetDebugSink(&captureSink);
        vnSetDebugOn(true);
    }
    // Runs after each test, and also by hand between the rounds of the first test, so it must work
    // any number of times in a row.
    void TearDown() override
    {
        gStartTime = FStartTime;
        gManaged = false;
        gIdleHour = 6;
        MainForm->SetTag(0);
        MainForm->OnTerminate = nullptr;
        // Every instance a test made goes, with its module reference.
        const QList<TCustomForm*> forms = Screen()->FormList();
        // The loop walks its own copy of the list, since Free takes forms off the screen's list
        // meanwhile.
        for (TCustomForm* form : forms) {
            if (!form->ScreenSnap())
                continue;
            // HelpContext holds the module handle and must be read while the form still exists.
            // The reference is given back only after Free, because the last release can unload the
            // module whose code the form runs.
            const quint64 module = quint64(form->HelpContext());
            form->Free();
            vnReleaseModule(module);
        }
        EXPECT_EQ(Screen()->FormCount(), 0);
    }

    // N live instances of the test application made by document requests, oldest first.
    QList<qint64> NewInstances(int ACount)
    {
        QList<qint64> handles;
        for (int i = 0; i < ACount; ++i) {
            const int before = Screen()->FormCount();
            // A bare application name asks for a new document and so creates an instance; a JSON
            // text, as in the handler test below, addresses an existing one.
            EXPECT_FALSE(GetResponse(browserRequest(), QStringLiteral("hkapp")).isEmpty());
            EXPECT_EQ(Screen()->FormCount(), before + 1);
            // The newest form is taken to be the last in the list, which holds only if the request
            // added exactly one, as checked just above.
            handles << Screen()->Forms(Screen()->FormCount() - 1)->Handle();
        }
        return handles;
    }
    // A snap buffer of -1 makes the next tick see the instance as expired, without waiting. The
    // handle must belong to a live form.
    static void Expire(qint64 AHandle) { vnFindForm(AHandle)->SetSnapBuffer(-1); }
    // Instances of the same application share one module, so the first handle speaks for all. The
    // list must not be empty.
    static quint64 Module(const QList<qint64>& AHandles) { return quint64(vnFindForm(AHandles.first())->HelpContext()); }
    // Looks forms up by handle and never keeps a pointer, so it can be asked about instances that
    // a tick has freed.
    static int Alive(const QList<qint64>& AHandles)
    {
        int n = 0;
        for (qint64 h : AHandles)
            n += vnFindForm(h) ? 1 : 0;
        return n;
    }
    // Moves the start time into the past instead of waiting; TearDown restores the real one.
    static void SetUptime(qint64 ASeconds)
    {
        gStartTime = QDateTime::currentDateTime().addSecs(-ASeconds);
    }

    QDateTime FStartTime;
    static inline QTemporaryDir* FDir = nullptr;
};

// The threshold counts all live forms, not the expired ones, and is not applied again while
// freeing: with 24 forms and 10 expired, all 10 go although 14 remain.
TEST_F(HousekeepingTest, ExpiredInstancesAreFreedOnlyFromTwentyFourForms)
{
    const struct {
        int instances;
        int expired;
        int freed;
    } cases[] = {
        {5, 5, 0},    // few forms: expired instances stay
        {23, 23, 0},  // one short of the threshold
        {24, 10, 10},
        {30, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.instances << " instances, " << c.expired << " expired");
        const QList<qint64> handles = NewInstances(c.instances);
        const quint64 module = Module(handles);
        const int refs = vnModuleReferences(module);
        EXPECT_EQ(refs, c.instances);
        // Every other one expires (all of them when all do), from the oldest.
        QList<qint64> expired;
        // With 24 instances and 10 to expire the step is 2, giving indices 0, 2, ... 18, so
        // expired and live ones alternate. With 5 of 5 the step is 1 and all are taken.
        for (int i = 0; i < handles.size() && expired.size() < c.expired; i += (c.expired < c.instances ? 2 : 1))
            expired << handles[i];
        for (qint64 h : expired)
            Expire(h);
        gLog.clear();

        MainForm->Timer_ManagerTimer();

        EXPECT_EQ(Alive(handles), c.instances - c.freed);
        EXPECT_EQ(logCount(QStringLiteral("[FreeLibrary for release app] : %1 ").arg(module)), c.freed);
        EXPECT_EQ(vnModuleReferences(module), refs - c.freed);
        if (c.freed > 0)
            for (qint64 h : expired)
                EXPECT_EQ(vnFindForm(h), nullptr);
        // Leftovers would count in the next round: 5 kept forms plus 23 new ones make 28, past the
        // threshold. The closing SetUp pairs with the TearDown that the framework runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(HousekeepingTest, ModuleLeavesMemoryWithItsLastInstance)
{
    const QList<qint64> handles = NewInstances(24);
    const quint64 module = Module(handles);
    // The path is fetched while the module is loaded, so that the check after the tick can go by
    // file.
    const QString file = vnModuleFilePath(module);
    EXPECT_TRUE(vnModuleFileHeld(file));
    for (qint64 h : handles)
        Expire(h);
    MainForm->Timer_ManagerTimer();
    EXPECT_EQ(Screen()->FormCount(), 0);
    EXPECT_EQ(vnModuleReferences(module), 0);
    EXPECT_FALSE(vnModuleFileHeld(file));
}

TEST_F(HousekeepingTest, BusyInstanceIsNotFreed)
{
    const QList<qint64> handles = NewInstances(24);
    for (qint64 h : handles)
        Expire(h);
    // An open tip marks the instance as busy, so it outlives the tick although it has expired like
    // the other 23.
    vnFindForm(handles[3])->SetTipMode(tipOpen);
    MainForm->Timer_ManagerTimer();
    EXPECT_EQ(Alive(handles), 1);
    ASSERT_NE(vnFindForm(handles[3]), nullptr);
    vnFindForm(handles[3])->SetTipMode(tipDontCare);
}

// A tick that comes while the instance's own handler pumps the event loop leaves it alone; the
// handler finishes and the next tick frees it.
TEST_F(HousekeepingTest, TickInsideARunningHandlerSkipsThatInstance)
{
    const QList<qint64> handles = NewInstances(24);
    for (qint64 h : handles)
        Expire(h);
    const qint64 busy = handles[10];
    // Stays -1 if the tick never ran, which 0 could not tell from a tick that freed everything.
    int aliveDuringTick = -1;
    // The timer is only queued here. It fires when ButtonPump's handler, called within GetResponse
    // below, pumps the event loop, so the tick runs nested inside that handler.
    QTimer::singleShot(0, MainForm, [&] {
        MainForm->Timer_ManagerTimer();
        aliveDuringTick = Alive(handles);
    });
    TJson event = TJson::object();
    event["m"] = "event";
    event["i"] = busy;
    event["c"] = "ButtonPump";
    event["v"] = "";
    event["e"] = "onclick";
    const QString answer = GetResponse(browserRequest(), vnJsonToText(event));
    EXPECT_EQ(aliveDuringTick, 1);
    EXPECT_TRUE(answer.contains(QLatin1String("Pumped"))) << answer.toStdString();
    ASSERT_NE(vnFindForm(busy), nullptr);

    // 1 form now: below the threshold, so it stays until more forms exist.
    MainForm->Timer_ManagerTimer();
    EXPECT_NE(vnFindForm(busy), nullptr);
    // The survivor plus 23 new ones make 24, just enough for the tick to free. Only the survivor
    // is expired, so the new ones stay.
    const QList<qint64> more = NewInstances(23);
    MainForm->Timer_ManagerTimer();
    EXPECT_EQ(vnFindForm(busy), nullptr);
    EXPECT_EQ(Alive(more), 23);
}

TEST_F(HousekeepingTest, CaptionShowsTheLiveCount)
{
    NewInstances(3);
    // A form of another class is no live instance of an application's main form.
    auto* other = new TForm(nullptr);
    // The width decides the form of the caption, and the tick writes it, so each resize must come
    // before its tick.
    MainForm->resize(800, 500);
    MainForm->Timer_ManagerTimer();
    EXPECT_EQ(MainForm->windowTitle(), QStringLiteral("VornaServer v20251230 --- Count : 3"));
    MainForm->resize(400, 500);
    ASSERT_EQ(MainForm->width(), 400);
    MainForm->Timer_ManagerTimer();
    EXPECT_EQ(MainForm->windowTitle(), QStringLiteral("Count : 3"));
    other->Free();
}

// Minutes are cut, not rounded: 90 seconds give 1 and 3599 give 59. Hours have one decimal and
// never turn into days: 90000 / 3600 is 25.0.
TEST_F(HousekeepingTest, UptimeLabel)
{
    const struct {
        qint64 seconds;
        const char* text;
    } cases[] = {
        {0, "last 0 secs"},      {59, "last 59 secs"},     {60, "last 1 mins"},
        {90, "last 1 mins"},     {3599, "last 59 mins"},   {3600, "last 1.0 hours"},
        {5400, "last 1.5 hours"}, {7200, "last 2.0 hours"}, {90000, "last 25.0 hours"},
    };
    for (const auto& c : cases) {
        SetUptime(c.seconds);
        MainForm->Timer_ManagerTimer();
        EXPECT_EQ(MainForm->Label_Hours->text(), QString::fromLatin1(c.text)) << c.seconds;
    }
}

TEST_F(HousekeepingTest, IdleManagedServerEndsItself)
{
    int terminated = 0;
    // The lambda refers to a local variable, so TearDown must clear OnTerminate before another
    // test ticks.
    MainForm->OnTerminate = [&] { ++terminated; };
    // One hour puts the limit at 3600 seconds: 3601 ends the server, exactly 3600 does not.
    gIdleHour = 1;

    const struct {
        bool managed;
        qint64 uptime;
        int instances;
        int ends;
    } cases[] = {
        {true, 3601, 0, 1},
        {true, 3600, 0, 0},   // not yet past the idle time
        {false, 7200, 0, 0},  // only a managed server ends itself
        {true, 7200, 1, 0},   // someone is still working
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.managed << " " << c.uptime << " " << c.instances);
        const QList<qint64> handles = NewInstances(c.instances);
        gManaged = c.managed;
        terminated = 0;
        // The first round leaves 999 in the tag, so it is cleared for the rounds that expect 0.
        MainForm->SetTag(0);
        SetUptime(c.uptime);
        MainForm->Timer_ManagerTimer();
        EXPECT_EQ(terminated, c.ends);
        EXPECT_EQ(MainForm->Tag(), c.ends ? 999 : 0);
        for (qint64 h : handles) {
            const quint64 module = quint64(vnFindForm(h)->HelpContext());
            vnFindForm(h)->Free();
            vnReleaseModule(module);
        }
    }
}

// Channels whose form is gone leave the list at the next tick; their connections stay open.
TEST_F(HousekeepingTest, ChannelsOfGoneFormsArePruned)
{
    gPort = vnTestFreePort();
    ASSERT_EQ(MainForm->StartServer(), 0);

    const QList<qint64> handles = NewInstances(2);
    const qint64 gone = handles[1];
    QList<std::shared_ptr<QTcpSocket>> clients;
    // One channel for a form that stays, one for a form freed below, and one whose handle is no
    // number and so names no form. The tick drops the last two.
    for (const QByteArray& handle : {QByteArray::number(handles[0]), QByteArray::number(gone), QByteArray("abc")}) {
        auto socket = std::make_shared<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, quint16(gPort));
        ASSERT_TRUE(socket->waitForConnected(5000));
        socket->write("GET /vns_sse_start_" + handle + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        // Holding the sockets keeps the connections open; otherwise the connection count of 3
        // below would not hold.
        clients << socket;
    }
    ASSERT_TRUE(waitFor([] { return gSseClients.size() == 3; }));
    const quint64 module = quint64(vnFindForm(gone)->HelpContext());
    vnFindForm(gone)->Free();
    vnReleaseModule(module);

    MainForm->Timer_ManagerTimer();
    ASSERT_EQ(gSseClients.size(), 1);
    EXPECT_EQ(gSseClients.first()->SseHandle, handles[0]);
    EXPECT_EQ(MainForm->HttpServer()->ConnectionCount(), 3);
    // The result is the number of channels reached: none for the freed form, one for the living
    // one.
    EXPECT_EQ(MainForm->SendMsgToForm(quint64(gone), QStringLiteral("x")), 0);
    EXPECT_EQ(MainForm->SendMsgToForm(quint64(handles[0]), QStringLiteral("y")), 1);

    MainForm->HttpServer()->Stop();
    EXPECT_TRUE(gSseClients.isEmpty());
}

// After the first show every tick tells the manager program the port, the process id and the
// number of forms.
TEST_F(HousekeepingTest, TickSendsTheStatusToTheManager)
{
    QUdpSocket manager;
    // Port 0 lets the system choose a free port, which is then entered in the configuration before
    // FormShow runs.
    ASSERT_TRUE(manager.bind(QHostAddress::LocalHost, 0));
    gConfig["manager_port"] = 0;
    gConfig["manager_send_port"] = manager.localPort();
    MainForm->FormShow();
    // The ticks are driven by hand here; discovery is not wanted.
    MainForm->Timer_Init->stop();
    MainForm->Timer_Manager->stop();
    ASSERT_TRUE(MainForm->FInitialized);

    NewInstances(2);
    MainForm->Timer_ManagerTimer();
    ASSERT_TRUE(waitFor([&] { return manager.hasPendingDatagrams(); }));
    // Sized from the waiting datagram, because a shorter buffer would lose the rest of it.
    QByteArray datagram(int(manager.pendingDatagramSize()), '\0');
    manager.readDatagram(datagram.data(), datagram.size());
    const TJson status = vnTextToJson(QString::fromUtf8(datagram));
    // The default of -1 makes a missing member fail the comparison.
    EXPECT_EQ(vnJsonInt(status, "port", -1), gPort) << datagram.toStdString();
    EXPECT_EQ(vnJsonInt(status, "processid", -1), int(QCoreApplication::applicationPid()));
    EXPECT_GE(vnJsonInt(status, "formcount", -1), 2);
}

} // namespace

int main(int argc, char** argv)
{
    // Both variables must be set before QApplication is constructed, which reads them: the first
    // removes the need for a display, the second selects Qt's own event dispatcher over GLib's.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
