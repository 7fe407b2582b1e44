/*
 * Routes Qt's messages either to standard error or to the debug log, by severity and by a flag
 * read once at installation.
 */
#include "vnQtMessages.h"

#include "vnDebugLog.h"
#include "vnLog.h"

#include <QDateTime>
#include <QtGlobal>

namespace {

bool gMirror = false;

void routeMessage(QtMsgType AType, const QMessageLogContext&, const QString& AText)
{
    if (AType == QtCriticalMsg || AType == QtFatalMsg || gMirror) {
        vnWriteStderrLine(vnDebugLine(QDateTime::currentDateTime(), QStringLiteral("Qt: ") + AText));
        return;
    }
    vnDebugMsg(QStringLiteral("Qt: ") + AText);
}

} // namespace

void vnRouteQtMessages()
{
    // Set before the handler is installed, so the first message already sees it.
    gMirror = vnDebugFromEnvironment();
    qInstallMessageHandler(&routeMessage);
}
