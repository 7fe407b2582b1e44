/*
 * Keeps long-lived event-stream connections and writes to them. A GET registers its connection
 * under the window handle in its path, a push looks that handle up in gSseClients, and the
 * keep-alive walk writes to channels that have gone quiet. gOpenChannels counts channels per
 * handle beside that list, so opening and closing must change both.
 */
#include "vnSse.h"

#include "vnHttpConnection.h"
#include "vnHttpLimits.h"

#include "vnLog.h"

#include <QElapsedTimer>
#include <QHash>

QList<QPointer<TVNHttpConnection>> gSseClients;
int gSseKeepAliveSec = kDefaultSseKeepAliveSec;

const QLatin1String kSsePrefix("/vns_sse_start_");

namespace {

const QByteArray kSseHead = QByteArrayLiteral("HTTP/1.1 200 OK\r\n"
                                              "Content-Type: text/event-stream; charset=UTF-8\r\n"
                                              "Cache-Control: no-cache\r\n"
                                              "Connection: keep-alive\r\n"
                                              "\r\n");

// Window handles here are 53-bit numbers (exact in JavaScript): at most 16 decimal digits.
constexpr int kHandleDigits = 16;
// This is 9007199254740991, itself 16 digits long, so the digit limit is not enough:
// 9999999999999999 passes it and is turned away by this bound.
constexpr qint64 kMaxHandle = (qint64(1) << 53) - 1;

// A page holds one channel and briefly two while it reconnects; more open channels for one
// handle are refused (all unreadable handles count as one, -1).
constexpr int kMaxChannelsPerHandle = 8;
QHash<qint64, int> gOpenChannels;

qint64 sseNowMs()
{
    // Starts at the first call, so its values serve only for differences within this process.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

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
    const qint64 handle = vnSseHandleFromPath(ACnx->Path());
    // The lookup creates a zero count for a new handle. A refusal leaves no such empty entry
    // behind, since it needs a count of 8 already.
    int& open = gOpenChannels[handle];
    if (open >= kMaxChannelsPerHandle) {
        vnDebugMsg(QStringLiteral(" -> event channel refused: too many open for %1").arg(handle));
        ACnx->AnswerBusy();
        AFlags = hgWillSendMySelf;
        return;
    }
    ++open;
    ACnx->IsEventChannel = true;
    ACnx->SendRaw(kSseHead);
    AFlags = hgWillSendMySelf;
    ACnx->SetKeepAlive(true);
    ACnx->ProbeWhenIdle(gSettings.Http.KeepAliveTimeoutSec);
    gSseClients.append(ACnx);
    ACnx->SseHandle = handle;
    ACnx->SseLastSendMs = sseNowMs();
}

QByteArray vnSseEvent(const QString& AMsg)
{
    return QByteArrayLiteral("data:") + AMsg.toUtf8() + QByteArrayLiteral("\r\n\r\n");
}

int vnSsePush(quint64 AHandle, const QString& AMsg)
{
    // New channels are appended, so walking from the end meets the newest first; a failed send is
    // not retried on an older one. Negative handles are skipped before the cast, which would turn
    // -1 into a huge valid number.
    for (qsizetype i = gSseClients.size() - 1; i >= 0; --i) {
        TVNHttpConnection* cnx = gSseClients.at(i);
        if (!cnx || cnx->SseHandle < 0 || quint64(cnx->SseHandle) != AHandle)
            continue;
        bool sent = false;
        try {
            sent = cnx->SendRaw(vnSseEvent(AMsg));
        } catch (...) {
        }
        cnx->SseLastSendMs = sseNowMs();
        vnDebugMsg((sent ? QStringLiteral("[SSE]") : QStringLiteral("[ErrorSSE]")) + AMsg);
        return sent ? 1 : 0;
    }
    return 0;
}

void vnSseKeepAlive()
{
    const qint64 intervalMs = qint64(gSseKeepAliveSec) * 1000;
    if (intervalMs <= 0)
        return;
    const qint64 now = sseNowMs();
    // A copy: a failed send closes its connection, which leaves gSseClients.
    const QList<QPointer<TVNHttpConnection>> channels = gSseClients;
    for (const QPointer<TVNHttpConnection>& cnx : channels) {
        if (!cnx || !cnx->IsEventChannel || now - cnx->SseLastSendMs < intervalMs)
            continue;
        // Stamped before the send, after which the connection may be gone. With 25 seconds
        // configured, a channel is due once 25000 ms have passed.
        cnx->SseLastSendMs = now;
        try {
            cnx->SendRaw(QByteArrayLiteral(":\r\n"));
        } catch (...) {
        }
    }
}

void vnSseConnectionClosed(TVNHttpConnection* ACnx)
{
    if (!ACnx->IsEventChannel)
        return;  // most connections never were channels: no walk for them
    // Clearing the flag first makes a repeated call return early, so a channel's count is given
    // back once.
    ACnx->IsEventChannel = false;
    const auto open = gOpenChannels.find(ACnx->SseHandle);
    if (open != gOpenChannels.end() && --open.value() <= 0)
        gOpenChannels.erase(open);
    gSseClients.removeIf([ACnx](const QPointer<TVNHttpConnection>& entry) {
        return !entry || entry == ACnx;
    });
}
