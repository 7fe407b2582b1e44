/*
 * Decides what becomes of a GET by trying cases in a fixed order: a request already marked hg401,
 * a JSON path, an event channel, then the engine. Returning with AFlags untouched leaves the
 * request to the listener, while an answer or a channel reports itself through AFlags.
 */
#include "vnRouting.h"

#include "vnHttpConnection.h"
#include "vnSse.h"

#include "engine/vnInstanceLimits.h"
#include "engine/vnProcessData.h"
#include "vnEncode.h"
#include "vnGlobals.h"
#include "vnJson.h"
#include "vnLog.h"

#include <QDir>
#include <QPointer>

namespace {

void log(const QString& AText)
{
    vnDebugMsg(AText);
}

} // namespace

QString vnRoutingPath(const QString& ARawPath)
{
    // The first character is dropped whatever it is: "/my%20app" gives "my app", and "/" gives an
    // empty string.
    return vnUnescape(vnDecodeBraces(ARawPath)).mid(1);
}

QString vnPathExtension(const QString& APath)
{
    const int dot = APath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    // A separator after the last dot means the dot belongs to a folder: "v1.2/app" has no
    // extension, while "myapp.vn" gives ".vn".
    for (int i = dot + 1; i < APath.size(); ++i) {
        const QChar ch = APath.at(i);
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':'))
            return QString();
    }
    return APath.mid(dot);
}

void HttpServerGetDocument(TVNHttpConnection* ACnx, THttpGetFlag& AFlags)
{
    QDir::setCurrent(gAppDir);
    // This is a global, so a value left by an earlier request would still be set here.
    gContentType.clear();
    log(QStringLiteral(" -"));
    log(QStringLiteral(" -> Enter OnGetDocument"));
    if (AFlags == hg401) {
        log(QStringLiteral(" -> Exit with hg401"));
        return;
    }
    try {
        log(QStringLiteral(" -> Get ClientCnx"));
        const QString rawPath = ACnx->Path();
        const QString path = vnRoutingPath(rawPath);
        // A message in the path of a GET names no file: the file answer is 404.
        if (vnIsJson(path))
            return;
        // The raw path is compared because the decoded one has lost the leading "/" that
        // kSsePrefix begins with.
        if (rawPath.startsWith(kSsePrefix)) {
            vnSseStartChannel(ACnx, AFlags);
            return;
        }
        // The engine may run module code that pumps the event loop, in which the client can go.
        const QPointer<TVNHttpConnection> cnx(ACnx);
        const QString answer = GetResponse(ACnx, path);
        if (!cnx)
            return;
        if (vnTakeInstanceRefusal()) {
            // No room for another live instance: the client may come back later.
            ACnx->AnswerStringEx(AFlags, QStringLiteral("503 Service Unavailable"), QString(),
                                 QStringLiteral("Retry-After: %1").arg(kVnInstanceRetryAfter), answer);
            log(QStringLiteral(" Resp = 503"));
            return;
        }
        if (answer.isEmpty())
            return;
        ACnx->AnswerStringEx(AFlags, QString(), QString(), QString(), answer);
        log(QStringLiteral(" Resp = HTML"));
    } catch (const std::exception& e) {
        log(QStringLiteral(" -> OnGetDocument failed: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        log(QStringLiteral(" -> OnGetDocument failed"));
    }
}
