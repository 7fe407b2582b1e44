// VornaServer: the web-application server's executable.
//
//   VornaServer [--headless] [port [left top [width height [shunt flag]]]]
//
// The main window is the default; --headless runs the same server without any window (servers,
// containers, machines without a display). SIGTERM (and SIGINT when headless) stops it cleanly
// (vnStopSignals.h).
#include "MainForm.h"
#include "accounts/Account.h"
#include "accounts/vnDM.h"
#include "vnHeapAdvice.h"
#include "vnHost.h"
#include "vnQtMessages.h"
#include "vnServerApplication.h"
#include "vnStopSignals.h"
#include "vnVcl.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QNetworkProxy>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Settings every start shares, after the application object exists.
void setUpProcess()
{
    QCoreApplication::setApplicationName(QStringLiteral("Vorna Server"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Vorna Server"));
    // Hidden in the tray the window is not closed; only Exit ends the program.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Keeps Qt Network from starting its proxy-lookup thread: the process stays on one thread.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    Application()->SetTitle(QStringLiteral("Vorna Server"));
    // Heap grown during a loop turn gets huge pages before the loop waits again.
    vnHeapAdviceStart();
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &vnHeapAdviceCheck);
}

QStringList positionalArguments()
{
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    args.removeAll(QStringLiteral("--headless"));
    return args;
}

int runHeadless(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TVNHeadlessApplication app(argc, argv);
    setUpProcess();

    DM = new TDM();
    auto* host = new TVNHost(QCoreApplication::applicationDirPath(), positionalArguments());
    // Modules reach AddDebugMsg, SendWMMsg and SendMsgToForm through the application object.
    Application()->SetMainForm(host);
    const auto end = [host] {
        host->CloseListener();
        Application()->Terminate();
    };
    QObject::connect(host, &TVNHost::quitRequested, end);
    QObject::connect(host, &TVNHost::closeRequested, end);
    vnWatchStopSignals(true, [host] { emit host->quitRequested(); });
    host->Open();
    host->Start();

    const int code = app.exec();

    Application()->SetMainForm(nullptr);
    delete host;
    delete DM;
    DM = nullptr;
    vnRaiseStopSignal();
    return code;
}

int runWithWindow(int argc, char* argv[])
{
    // Servers and CI have no display: run on the offscreen platform there.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    TVNServerApplication app(argc, argv);
    setUpProcess();

    DM = new TDM();
    MainForm = new TMainForm(QCoreApplication::applicationDirPath(), positionalArguments());
    Form_Account = new TForm_Account(MainForm);
    MainForm->show();
    vnWatchStopSignals(false, [] { emit MainForm->Host()->quitRequested(); });

    const int code = app.exec();

    delete Form_Account;
    Form_Account = nullptr;
    delete MainForm;
    delete DM;
    DM = nullptr;
    vnRaiseStopSignal();
    return code;
}

} // namespace

int main(int argc, char* argv[])
{
    // The non-glib dispatcher serves small requests markedly faster.
    qputenv("QT_NO_GLIB", "1");
    // The restart program (vnsaux), started by the "__restart" command, learns which server to restart.
    qputenv("VORNA_SERVER_PID", QByteArray::number(qint64(::getpid())));
    vnRouteQtMessages();

    bool headless = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--headless") == 0)
            headless = true;
    return headless ? runHeadless(argc, argv) : runWithWindow(argc, argv);
}
