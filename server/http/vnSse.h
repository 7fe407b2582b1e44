// The server-sent event channel: a page opens "/vns_sse_start_" + its window handle and keeps
// the connection; code in the server pushes script to that page with SendMsgToForm.
#pragma once

#include "vnHttpTypes.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

class TVNHttpConnection;

// Connections carrying an event channel, oldest first. An entry leaves the list when its
// connection closes (vnSseConnectionClosed) or when housekeeping finds its form gone; the
// guarded pointer also covers a connection deleted without notice.
extern QList<QPointer<TVNHttpConnection>> gSseClients;

// The path prefix that opens a channel (compared with case).
extern const QLatin1String kSsePrefix;

// The window handle written after the prefix of a raw path; -1 when it is not a window handle.
qint64 vnSseHandleFromPath(const QString& ARawPath);

// Opens the channel on a GET whose raw path begins with kSsePrefix: sends the event-stream head,
// keeps the connection open and registers it.
void vnSseStartChannel(TVNHttpConnection* ACnx, THttpGetFlag& AFlags);

// One event as it goes on the wire: "data:" + message + CR LF CR LF, in UTF-8.
QByteArray vnSseEvent(const QString& AMsg);

// Sends AMsg to the newest channel of AHandle. 1 when a channel was found and the event went out,
// 0 otherwise; "[SSE]" or "[ErrorSSE]" lines go to the debug log only when a channel was found.
int vnSsePush(quint64 AHandle, const QString& AMsg);

// "sse_keepalive": seconds an event channel may stay silent before vnSseKeepAlive writes on it;
// 0: never. vnApplyConfig sets it.
constexpr int kDefaultSseKeepAliveSec = 25;
extern int gSseKeepAliveSec;

// Sends a comment line (which pages ignore) on every channel that has been silent for
// gSseKeepAliveSec seconds, so that a proxy between keeps it open and a vanished peer is noticed.
// Housekeeping calls it; it walks every channel.
void vnSseKeepAlive();

// The listener's connection-closed hook: the connection's entries leave the list at once.
void vnSseConnectionClosed(TVNHttpConnection* ACnx);
