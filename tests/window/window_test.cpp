// The real main window under the offscreen platform, in a temporary program folder.
#include "MainForm.h"
#include "http/vnHttpServer.h"
#include "vnGlobals.h"
#include "vnLog.h"
#include "vnDebugLog.h"
#include "vnMsgMonitor.h"
#include "vnVcl.h"
#include "vnTestKit.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace vntest;

namespace {

// The window with its outside effects (confirmation, browser, termination) captured.
class Window : public ::testing::Test
{
protected:
    // Declared before the window, so the folder outlives it in every order of destruction.
    TProgramDir dir;
    std::unique_ptr<TMainForm> form;
    int terminated = 0;
    // The answer OnConfirm gives to the next question; false stands for Cancel.
    bool confirmAnswer = false;
    QStringList questions;
    QList<QUrl> opened;

    TMainForm* Create(const QStringList& args)
    {
        // Destroys the old window before the new one is built. The assignment below alone would
        // build the new one first, and for a moment two windows would share globals such as gPort.
        form.reset();
        form = std::make_unique<TMainForm>(dir.Path(), args);
        // The three callbacks write into the fixture through this, so the window must not outlive
        // it. They are set after construction and see only what happens from then on.
        form->OnConfirm = [this](const QString& text) { questions << text; return confirmAnswer; };
        form->OnOpenUrl = [this](const QUrl& url) { opened << url; };
        form->OnTerminate = [this] { ++terminated; };
        return form.get();
    }

    // Shows the window and waits for discovery to start the listener.
    TMainForm* CreateRunning(int port)
    {
        // A listener that doesn't come up is recorded as a failure, but the window is still
        // returned and the calling test goes on.
        TMainForm* w = Create({ QString::number(port) });
        w->show();
        EXPECT_TRUE(waitFor([w] { return w->HttpServer() && w->HttpServer()->IsListening(); }));
        return w;
    }

    // The window goes while the folder and the members its callbacks write to still exist.
    void TearDown() override { form.reset(); }
};

QString memoText(TMainForm* w)
{
    return w->Memo_msg->toPlainText();
}

} // namespace

TEST_F(Window, StartAndStopSwitchButtonsAndPortEditor)
{
    // Follows the controls through start, stop and a second start on another port. Clicks run
    // their handlers before click() returns, so the states can be checked without waiting.
    const int port = freePort();
    TMainForm* w = Create({ QString::number(port) });
    // As designed: both buttons enabled, the port editor disabled until a Stop.
    EXPECT_TRUE(w->SpeedButton_Start->isEnabled());
    EXPECT_TRUE(w->SpeedButton_Stop->isEnabled());
    EXPECT_FALSE(w->SpinEdit_Port->isEnabled());

    // Showing alone doesn't start the listener: that happens in the event loop, which waitFor
    // runs.
    w->show();
    ASSERT_TRUE(waitFor([w] { return w->HttpServer() && w->HttpServer()->IsListening(); }));
    // Kept to check later that Stop only closes this listener and that the next Start opens the
    // same object again.
    TVNHttpServer* listener = w->HttpServer();
    EXPECT_EQ(listener->ServerPort(), port);
    EXPECT_EQ(w->SpinEdit_Port->value(), port);
    EXPECT_FALSE(w->SpeedButton_Start->isEnabled());
    EXPECT_TRUE(w->SpeedButton_Stop->isEnabled());
    EXPECT_FALSE(w->SpinEdit_Port->isEnabled());
    EXPECT_TRUE(w->Timer_Manager->isActive());
    EXPECT_FALSE(w->Timer_Init->isActive());

    w->SpeedButton_Stop->click();
    EXPECT_FALSE(listener->IsListening());
    EXPECT_TRUE(w->SpeedButton_Start->isEnabled());
    EXPECT_FALSE(w->SpeedButton_Stop->isEnabled());
    EXPECT_TRUE(w->SpinEdit_Port->isEnabled());
    EXPECT_FALSE(w->Timer_Manager->isActive());
    // Status 0 means that no answer came, so the port is really closed and not just marked as
    // stopped.
    EXPECT_EQ(httpGet(port, "/").status, 0);

    // A new Start uses the edited port with the same listener; housekeeping stays off.
    const int port2 = freePort();
    // The editor writes its value to gPort at once, before Start is clicked.
    w->SpinEdit_Port->setValue(port2);
    EXPECT_EQ(gPort, port2);
    w->SpeedButton_Start->click();
    EXPECT_EQ(w->HttpServer(), listener);
    EXPECT_TRUE(listener->IsListening());
    EXPECT_EQ(listener->ServerPort(), port2);
    EXPECT_FALSE(w->Timer_Manager->isActive());
    EXPECT_FALSE(w->SpinEdit_Port->isEnabled());
}

TEST_F(Window, StartOnPortInUseShowsMessageAndStaysStopped)
{
    // Holds the port for the whole test, so the window's own attempt to listen on it must fail.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    const int port = holder.serverPort();
    TMainForm* w = Create({ QString::number(port) });
    w->show();
    // The listener never gets to listen here, so the end of the start attempt is seen by
    // Timer_Init having stopped and the listener object existing.
    ASSERT_TRUE(waitFor([w] { return !w->Timer_Init->isActive() && w->HttpServer(); }));

    const QString message = QStringLiteral("启动失败! 请检查端口是否被占用!");
    EXPECT_FALSE(w->HttpServer()->IsListening());
    // A failed start leaves the controls as they were designed: both buttons enabled and the port
    // editor disabled.
    EXPECT_TRUE(w->SpeedButton_Start->isEnabled());
    EXPECT_TRUE(w->SpeedButton_Stop->isEnabled());
    EXPECT_FALSE(w->SpinEdit_Port->isEnabled());
    bool shown = false;
    // The box must be a child of the window, visible and not modal. A modal box would keep the
    // user from the Stop button needed below.
    for (QMessageBox* box : w->findChildren<QMessageBox*>())
        shown = shown || (box->text() == message && box->isVisible() && !box->isModal());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(memoText(w).contains(message));

    // The way out: Stop enables the port editor, another port starts.
    w->SpeedButton_Stop->click();
    // The first port is still held, so this one is sure to differ from it.
    const int port2 = freePort();
    w->SpinEdit_Port->setValue(port2);
    w->SpeedButton_Start->click();
    EXPECT_TRUE(w->HttpServer()->IsListening());
    EXPECT_EQ(w->HttpServer()->ServerPort(), port2);
}

TEST_F(Window, ExitAsksAndCancelKeepsServing)
{
    const int port = freePort();
    TMainForm* w = CreateRunning(port);
    // First round: the question is asked once, and after a Cancel neither the tag, the listener
    // nor the termination count may change.
    confirmAnswer = false;
    w->SpeedButton_Exit->click();
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first(), QStringLiteral("\r\r      Are you sure to exit Vorna server?      \r\r"));
    EXPECT_EQ(terminated, 0);
    EXPECT_NE(w->Tag(), 999);
    // An assertion, because the next line uses the pointer.
    ASSERT_TRUE(w->HttpServer());
    EXPECT_TRUE(w->HttpServer()->IsListening());

    confirmAnswer = true;
    w->SpeedButton_Exit->click();
    EXPECT_EQ(terminated, 1);
    // Tag 999 marks a window that is really closing; after the Cancel above it had to be something
    // else.
    EXPECT_EQ(w->Tag(), 999);
    EXPECT_EQ(w->HttpServer(), nullptr);  // FormClose destroyed the listener
    EXPECT_FALSE(w->Timer_Manager->isActive());
    EXPECT_EQ(httpGet(port, "/").status, 0);
}

TEST_F(Window, CloseHidesToTrayAndKeepsServing)
{
    ASSERT_TRUE(dir.Write("hello.txt", "hello from the program folder"));
    const int port = freePort();
    TMainForm* w = CreateRunning(port);
    ASSERT_TRUE(w->isVisible());

    // close() returns false because the window refuses the close event and hides instead.
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->Tag(), 0);  // the normal window state, kept for the restore
    EXPECT_EQ(terminated, 0);
    // The request is answered by the hidden window's listener in this same thread, while httpGet
    // runs the event loop.
    const THttpReply reply = httpGet(port, "/hello.txt");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, QByteArray("hello from the program folder"));

    w->PopItem_Show->trigger();
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->TrayIcon->isVisible());

    // Exit from the tray menu asks nothing.
    w->PopItem_Close->trigger();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(w->Tag(), 999);
    EXPECT_EQ(terminated, 1);
}

TEST_F(Window, LayoutRuleNeeds500PixelsAndSimpleZero)
{
    struct Case {
        const char* config;  // nullptr: no config.json
        bool shownWhenWide;
    };
    // The %1 takes the port of the round, so config.json and the command line agree. Only
    // "simple": 0 shows the controls; without a config.json they stay hidden at every width.
    const Case cases[] = { { nullptr, false }, { "{\"port\": %1, \"simple\": 0}", true }, { "{\"port\": %1, \"simple\": 1}", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config ? c.config : "no config.json");
        const int port = freePort();
        // The folder serves all cases, so the file of the case before must go before the next
        // window is created.
        QFile::remove(dir.Path() + "config.json");
        if (c.config)
            ASSERT_TRUE(dir.Write("config.json", QString::fromLatin1(c.config).arg(port).toUtf8()));
        TMainForm* w = Create({ QString::number(port) });
        w->show();
        // Checks both sides of the limit and both directions. With "simple": 0 the results are
        // hidden at 499, shown at 500, hidden again at 499 and shown at 784.
        for (int width : { 499, 500, 499, 784 }) {
            SCOPED_TRACE(width);
            w->resize(width, 441);
            ASSERT_TRUE(waitFor([&] { return w->width() == width; }));
            const bool expected = width >= 500 && c.shownWhenWide;
            // isVisibleTo asks whether the control would show if the window does, so the result
            // doesn't depend on the window's own visibility.
            EXPECT_EQ(w->SpeedButton_demos->isVisibleTo(w), expected);
            EXPECT_EQ(w->SpeedButton_Doc->isVisibleTo(w), expected);
            EXPECT_EQ(w->Panel_Port->isVisibleTo(w), expected);
        }
    }
}

TEST_F(Window, ConnectionStringColumnTakesTheRestOfTheGrid)
{
    TMainForm* w = Create({ QString::number(freePort()) });
    // The grid's page is made current before showing, because Qt lays out a hidden page only when
    // it is shown.
    w->PageControl->setCurrentWidget(w->TabSheet_Account);
    w->show();
    QTableWidget* grid = w->StringGrid_Account;
    // Worked out anew at each call, since the viewport changes with the window. Column 3 is left
    // out of the sum because it is the one that takes the rest.
    const auto rest = [grid] {
        return grid->viewport()->width() - grid->columnWidth(0) - grid->columnWidth(1) - grid->columnWidth(2)
            - grid->columnWidth(4);
    };
    for (int width : { 784, 1000, 700 }) {
        SCOPED_TRACE(width);
        w->resize(width, 441);
        // The column may get its width later than the window, so the wait covers both.
        ASSERT_TRUE(waitFor([&] { return w->width() == width && grid->columnWidth(3) == rest(); }));
        // The equality above would also hold for a column of width zero.
        EXPECT_GT(grid->columnWidth(3), 0);
    }
}

TEST_F(Window, CommandLineTable)
{
    struct Case {
        QStringList args;
        int port;       // -2: the config port
        int shunt;
        QPoint pos;     // (-1,-1): unchanged
        QSize size;     // invalid: unchanged
    };
    const QPoint same(-1, -1);
    // Counts of 0, 1, 2, 3, 5 and 6 arguments are used; with 4 or 7 the whole line is ignored, the
    // port included, and the config port applies. A second argument without a third has no effect.
    // A port that is no number gives 9000, not the config port, and a sixth argument that is no
    // number gives -1.
    const Case cases[] = {
        { {}, -2, 0, same, {} },
        { { "12345" }, 12345, 0, same, {} },
        { { "abc" }, 9000, 0, same, {} },
        { { "12345", "77" }, 12345, 0, same, {} },
        { { "12345", "30", "40" }, 12345, 0, QPoint(30, 40), {} },
        { { "12345", "30", "40", "600" }, -2, 0, same, {} },
        { { "12345", "30", "40", "600", "380" }, 12345, 0, QPoint(30, 40), QSize(600, 380) },
        { { "12345", "30", "40", "600", "380", "3" }, 12345, 3, QPoint(30, 40), QSize(600, 380) },
        { { "12345", "30", "40", "600", "380", "x" }, 12345, -1, QPoint(30, 40), QSize(600, 380) },
        { { "12345", "30", "40", "600", "380", "3", "7" }, -2, 0, same, {} },
    };
    // The command line beats config.json; no event loop runs, so nothing starts listening.
    ASSERT_TRUE(dir.Write("config.json", "{\"port\": 8090}"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        TMainForm* w = Create(c.args);
        // A known position, so that "unchanged" can be checked as (5, 6) once show() has applied
        // the arguments.
        w->move(5, 6);
        const QSize before = w->size();
        w->show();
        EXPECT_EQ(gPort, c.port == -2 ? 8090 : c.port);
        EXPECT_EQ(w->SpinEdit_Port->value(), gPort);
        // The flag is global, and the case after the one giving -1 expects 0, so each new window
        // has to set it afresh.
        EXPECT_EQ(gShuntFlag, c.shunt);
        EXPECT_EQ(w->pos(), c.pos == same ? QPoint(5, 6) : c.pos);
        EXPECT_EQ(w->size(), c.size.isValid() ? c.size : before);
        form.reset();
    }
}

TEST_F(Window, DebugLogKeepsLinesOnlyWhileDebugTabShows)
{
    TMainForm* w = Create({ QString::number(freePort()) });
    // The checks below rest on the window opening with a tab other than the debug tab.
    ASSERT_EQ(w->PageControl->currentWidget(), w->TabSheet_Apps);
    EXPECT_FALSE(vnDebugOn());
    // Both ways into the log, the global function and the window's method, must drop the line.
    vnDebugMsg("not kept");
    w->AddDebugMsg("not kept either");
    EXPECT_TRUE(memoText(w).isEmpty());

    w->PageControl->setCurrentWidget(w->TabSheet_Debug);
    EXPECT_TRUE(vnDebugOn());
    vnDebugMsg(" -> GET /myapp");
    // The message starts with a space of its own, so two spaces stand before the arrow. The
    // pattern covers the whole memo, from ^ to $, which also shows that the two earlier lines were
    // dropped and not just held back.
    const QRegularExpression line(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\d\\d\\d  -> GET /myapp$"));
    EXPECT_TRUE(line.match(memoText(w)).hasMatch()) << memoText(w).toStdString();

    w->SpeedButton_Clear->click();
    EXPECT_TRUE(memoText(w).isEmpty());
    w->AddDebugMsg("after clear");
    EXPECT_TRUE(memoText(w).endsWith(" after clear"));
    // One block means that clearing left no empty line above the new one.
    EXPECT_EQ(w->Memo_msg->blockCount(), 1);

    // Modules log through the application object, by the operation's name.
    EXPECT_TRUE(Application()->AddDebugMsg("from a module"));
    EXPECT_TRUE(memoText(w).endsWith(" from a module"));

    w->PageControl->setCurrentWidget(w->TabSheet_Account);
    EXPECT_FALSE(vnDebugOn());
    w->AddDebugMsg("hidden again");
    EXPECT_FALSE(memoText(w).contains("hidden again"));
}

TEST_F(Window, VornaDebugShowsDebugTabAndMirrorsToStderr)
{
    // The variable is needed only while the window is created. It is removed right after that, so
    // windows of later tests start without it.
    qputenv("VORNA_DEBUG", "1");
    TMainForm* w = Create({ QString::number(freePort()) });
    qunsetenv("VORNA_DEBUG");
    EXPECT_EQ(w->PageControl->currentWidget(), w->TabSheet_Debug);

    w->PageControl->setCurrentWidget(w->TabSheet_Apps);
    // Leaving the debug tab normally turns logging off; with the variable set it stays on.
    EXPECT_TRUE(vnDebugOn());
    // The capture encloses just this one message, so other output can't satisfy the check.
    testing::internal::CaptureStderr();
    vnDebugMsg("mirrored line");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(" mirrored line\n"), std::string::npos);
    // The hidden memo still takes no lines; only the mirror does.
    EXPECT_FALSE(memoText(w).contains("mirrored line"));
}

TEST_F(Window, OpensApplicationsAndPagesInTheBrowser)
{
    // Only the names matter, so one byte will do as content. The files must exist before the
    // window runs, since discovery fills the list.
    ASSERT_TRUE(dir.Write("apps/myapp.dll", "x"));
    ASSERT_TRUE(dir.Write("apps/myapp__3.dll", "x"));
    ASSERT_TRUE(dir.Write("apps/Other.DLL", "x"));
    ASSERT_TRUE(dir.Write("apps/notes.txt", "x"));
    const int port = freePort();
    TMainForm* w = CreateRunning(port);

    QStringList captions;
    for (int i = 0; i < w->ListView_Apps->count(); ++i)
        captions << w->ListView_Apps->item(i)->text();
    // The extension is matched in any case and left out of the caption. The name with "__3" and
    // the text file don't appear.
    EXPECT_EQ(captions, QStringList({ "myapp", "Other" }));

    // Calls the handler directly, so no mouse events and no item positions are needed.
    w->ListView_AppsDblClick();  // nothing selected: nothing opens
    EXPECT_TRUE(opened.isEmpty());
    w->ListView_Apps->item(0)->setSelected(true);
    w->ListView_AppsDblClick();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.at(0).toString(), QStringLiteral("http://127.0.0.1:%1/myapp").arg(port));

    // Without a config.json these buttons are hidden, but click() still works on a hidden button
    // as long as it is enabled.
    w->SpeedButton_demos->click();
    w->SpeedButton_Doc->click();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.at(1).toString(), TMainForm::DemoUrl(port));
    EXPECT_EQ(opened.at(2).toString(), TMainForm::DocUrl(port));
}

TEST_F(Window, CreationPreparesTheProgramFolder)
{
    TMainForm* w = Create({ QString::number(freePort()) });
    EXPECT_EQ(gAppDir, dir.Path());
    // Creating the window makes the program folder the current one. currentPath() has no slash at
    // its end, while Path() has one.
    EXPECT_EQ(QDir::currentPath() + "/", dir.Path());
    EXPECT_TRUE(QDir(dir.Path() + "apps").exists());
    EXPECT_TRUE(QDir(dir.Path() + "publics").exists());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("VornaServer v20251230"));
    EXPECT_EQ(w->Label_Hours->text(), QStringLiteral("run"));
    EXPECT_FALSE(w->Panel_Forms->Visible());
    // Looks the grid up by its object name, which has to match the member's name for this to work.
    EXPECT_EQ(w->findChild<QObject*>("StringGrid_Account") != nullptr, true);

    w->show();
    EXPECT_EQ(w->Label_Version->text(), QStringLiteral("[ D13 ]"));
    // The next folder is checked only after the start work is over, while apps and publics exist
    // as soon as the window is created.
    ASSERT_TRUE(waitFor([w] { return !w->Timer_Init->isActive() && w->HttpServer(); }));
    EXPECT_TRUE(QDir(dir.Path() + "vcls").exists());
}

// The monitor end of SendWMMsg: a datagram socket in the abstract namespace.
TEST_F(Window, MsgMonitorGetsUtf16TextWithOneZeroByte)
{
    // The process id keeps test runs at the same time from binding the same name.
    const QByteArray name = "vorna-test-monitor-" + QByteArray::number(qint64(::getpid()));
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    // All bytes start as zero. The zero kept in sun_path[0] is what puts the name into the
    // abstract namespace, so the name itself is copied in from index 1.
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name.constData(), size_t(name.size()));
    // In the abstract namespace the length decides where the name ends. Passing sizeof addr would
    // add the zero bytes behind it to the name, and a sender using the short name would not reach
    // this socket.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size())), 0);

    const QString text = QStringLiteral("Hi 中");
    EXPECT_TRUE(vnSendToMsgMonitor(text, QString::fromLatin1(name)));
    char buf[64];
    // The datagram is already queued when the send returns, so nothing has to be waited for, and a
    // lost one can't block the test.
    const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    ::close(fd);
    // Four UTF-16 units, low byte first, make 8 bytes (U+4E2D becomes 2d 4e), and one zero byte
    // ends them: 9 in all. The length is given because the text holds zeros.
    const QByteArray expected("H\0i\0 \0\x2d\x4e\0", 9);
    EXPECT_EQ(QByteArray(buf, int(n)), expected);
    EXPECT_EQ(vnMsgMonitorDatagram(text), expected);

    // Nobody listens any more: the call returns at once with false.
    EXPECT_FALSE(vnSendToMsgMonitor(text, QString::fromLatin1(name)));
}

TEST(DebugLogLine, LongMessagesAreCutWithATailThatCountsTheRest)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
    // The limit counts UTF-16 units of the message, and the tail comes on top of it. In the last
    // case 79 letters and the pair make 81 units; a cut at 80 would split the pair, so 79 stay and
    // the tail counts 2.
    const struct {
        QString message;
        int max;
        QString expected;
    } cases[] = {
        {QStringLiteral("short"), 80, QStringLiteral("short")},
        {QString(80, u'a'), 80, QString(80, u'a')},
        {QString(81, u'a'), 80, QString(80, u'a') + QStringLiteral(" ... (1 more)")},
        {QString(100000, u'b'), 0, QString(100000, u'b')},  // 0 keeps whole messages
        {QString(79, u'c') + face, 80, QString(79, u'c') + QStringLiteral(" ... (2 more)")},  // no half pair
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.left(20).toStdString());
        EXPECT_EQ(vnCutLogMessage(c.message, c.max), c.expected);
    }
    // The setting is global, so it is put back at the end for the tests that follow.
    const int kept = gSettings.LogLineMax;
    gSettings.LogLineMax = 100;
    const QString line = vnDebugLine(QDateTime::currentDateTime(), QString(5000, u'x'));
    // The 13 are the time in front, "hh:mm:ss zzz " with its last space. Of the 5000 characters
    // 100 stay, so the tail counts 4900.
    EXPECT_EQ(line.size(), 13 + 100 + QStringLiteral(" ... (4900 more)").size());
    gSettings.LogLineMax = kept;
}
