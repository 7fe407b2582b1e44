#include "vnSse.h"

#include "vnHttpConnection.h"

#include "vnLog.h"

QList<QPointer<TVNHttpConnection>> gSseClients;

const QLatin1String kSsePrefix("/vns_sse_start_");

namespace {

const QByteArray kSseHead = QByteArrayLiteral("HTTP/1.1 200 OK\r\n"
                                              "Content-Type: text/event-stream; charset=UTF-8\r\n"
                                              "Cache-Control: no-cache\r\n"
                                              "Connection: keep-alive\r\n"
                                              "\r\n");

// Window handles here are 53-bit numbers (exact in JavaScript): at most 16 decimal digits.
constexpr int kHandleDigits = 16;
constexpr qint64 kMaxHandle = (qint64(1) << 53) - 1;

} // namespace

qint64 vnSseHandleFromPath(const QString& ARawPath)
{
    if (!ARawPath.startsWith(kSsePrefix))
        return -1;
    const QString text = ARawPath.mid(kSsePrefix.size(), kHandleDigits);
    if (text.isEmpty())
        return -1;
    for (const QChar ch : text)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return -1;
    bool ok = false;
    const qint64 handle = text.toLongLong(&ok);
    return ok && handle <= kMaxHandle ? handle : -1;
}

void vnSseStartChannel(TVNHttpConnection* ACnx, THttpGetFlag& AFlags)
{
    ACnx->SendRaw(kSseHead);
    AFlags = hgWillSendMySelf;
    ACnx->SetKeepAlive(true);
    gSseClients.append(ACnx);
    ACnx->SseHandle = vnSseHandleFromPath(ACnx->Path());
}

QByteArray vnSseEvent(const QString& AMsg)
{
    return QByteArrayLiteral("data:") + AMsg.toUtf8() + QByteArrayLiteral("\r\n\r\n");
}

int vnSsePush(quint64 AHandle, const QString& AMsg)
{
    for (qsizetype i = gSseClients.size() - 1; i >= 0; --i) {
        TVNHttpConnection* cnx = gSseClients.at(i);
        if (!cnx || cnx->SseHandle < 0 || quint64(cnx->SseHandle) != AHandle)
            continue;
        bool sent = false;
        try {
            sent = cnx->SendRaw(vnSseEvent(AMsg));
        } catch (...) {
        }
        vnDebugMsg((sent ? QStringLiteral("[SSE]") : QStringLiteral("[ErrorSSE]")) + AMsg);
        return sent ? 1 : 0;
    }
    return 0;
}

void vnSseConnectionClosed(TVNHttpConnection* ACnx)
{
    gSseClients.removeIf([ACnx](const QPointer<TVNHttpConnection>& entry) {
        return !entry || entry == ACnx;
    });
}
