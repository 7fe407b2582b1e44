// VornaServer: the web-application server's executable.
#include "MainForm.h"
#include "accounts/Account.h"
#include "accounts/vnDM.h"
#include "vnServerApplication.h"
#include "vnVcl.h"

#include <QApplication>
#include <QNetworkProxy>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char* argv[])
{
    // The non-glib dispatcher serves small requests markedly faster.
    qputenv("QT_NO_GLIB", "1");
    // The restart program (vnsaux), started by the "__restart" command, learns which server to restart.
    qputenv("VORNA_SERVER_PID", QByteArray::number(qint64(::getpid())));
    // Servers and CI have no display: run on the offscreen platform there.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Catches what module code throws from slots and timers (see vnServerApplication.h).
    TVNServerApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vorna Server"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vorna Server"));
    // Hidden in the tray the window is not closed; only Exit ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    // Keeps Qt Network from starting its proxy-lookup thread: the process stays on one thread.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);

    Application()->SetTitle(QStringLiteral("Vorna Server"));

    QStringList args = QApplication::arguments();
    args.removeFirst();

    DM = new TDM();
    MainForm = new TMainForm(QApplication::applicationDirPath(), args);
    Form_Account = new TForm_Account(MainForm);
    MainForm->show();

    const int code = app.exec();

    delete Form_Account;
    Form_Account = nullptr;
    delete MainForm;
    delete DM;
    DM = nullptr;
    return code;
}
