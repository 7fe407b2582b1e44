// The HTTP listener: one port on all IPv4 interfaces, one TVNHttpConnection per client, the
// request hooks of the main window and the settings of static file serving.
#pragma once

#include "vnHttpFileCache.h"
#include "vnHttpMime.h"
#include "vnHttpTypes.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string_view>

class QTcpServer;
class TVNHttpConnection;
class TVNPoller;

class TVNHttpServer : public QObject
{
    Q_OBJECT

public:
    explicit TVNHttpServer(QObject* parent = nullptr);
    ~TVNHttpServer() override;

    // Listens on 0.0.0.0:port (0 picks a free port, see ServerPort). False when the port is in
    // use, the address is not available or access is denied. Can be called again after Stop.
    bool Start(quint16 port);
    // Stops listening and closes every client connection; the object stays for a later Start.
    void Stop();
    bool IsListening() const;
    quint16 ServerPort() const;
    QString ErrorString() const { return FError; }

    // Static files come from here (the program folder, ending in "/").
    void SetDocRoot(const QString& root);
    QString DocRoot() const { return FDocRoot; }
    QString DefaultDoc() const { return FDefaultDoc; }
    void SetDefaultDoc(const QString& name) { FDefaultDoc = name; }
    // Set up before Start: static file serving keeps each file's type until the file changes.
    TVNMimeTypes& MimeTypes() { return FMimeTypes; }
    const TVNMimeTypes& MimeTypes() const { return FMimeTypes; }

    // Idle connections between requests are closed after this (a page's next request simply
    // opens a new one); a request that stalls half-way after the transfer limit; a request head
    // (also the first one of a new connection) must be complete within the header limit.
    // The first and the last start from gSettings.Http.
    void SetKeepAliveTimeSec(int seconds);
    void SetKeepAliveTimeXferSec(int seconds);
    void SetHeaderTimeoutSec(int seconds);

    int ConnectionCount() const { return int(FConnections.size()); }

    // Request hooks, all called on the main thread. GET gets hgSendDoc preset (hg403 when the
    // path leaves the document root), POST gets hg404. Without a hook GET serves files and POST
    // answers 404. OnPostedData is called whenever body bytes arrive for a request accepted with
    // hgAcceptData; OnBodyCollected once with the whole body of a request decided hgCollectBody.
    // OnConnectionClosed runs once per connection, just before it is deleted.
    THttpDocumentHook OnGetDocument;
    THttpDocumentHook OnPostDocument;
    THttpConnectionHook OnPostedData;
    THttpBodyHook OnBodyCollected;
    THttpConnectionHook OnConnectionClosed;
    // The first bytes of a request read ahead of its turn, which comes ATurnsAhead (1 to 3)
    // turns later (see TVNPollClient::OnPollAhead), not yet parsed: a hint, to start fetching
    // what answering it will need. It must change nothing. What it answers is handed back to it
    // at the same request's next turn ahead (0 at the first): what it learnt of the bytes.
    std::function<std::int64_t(std::string_view ABytes, int ATurnsAhead, std::int64_t ANote)> OnReadAhead;
    // Asked before any file is sent (GET and HEAD alike), with the path below the document root
    // of the very file that would go out; false answers 404.
    THttpFileFilter OnServeFile;

    // Accepted request bodies held across all connections (gSettings.Http.MaxInflightMb). False,
    // and nothing reserved, when the bytes do not fit.
    bool ReserveInflight(qint64 bytes);
    void ReleaseInflight(qint64 bytes);
    qint64 InflightBytes() const { return FInflightBytes; }

    // Used by the connections.
    qint64 NowMs() const { return FClock.elapsed(); }
    QString CanonicalDocRoot() const;
    QByteArray CanonicalDocRootNative() const; // the same in file-system bytes, ending in "/"
    void ConnectionClosed(TVNHttpConnection* connection);
    TVNPoller* Poller() const { return FPoller; }
    TVNFileCache& FileCache() { return FFileCache; }

private:
    void Accepted(int socketDescriptor);
    void OnAcceptError();
    void Refuse(int socketDescriptor);
    void SweepIdle();
    void UpdateSweepInterval();

    QTcpServer* FListener;
    TVNPoller* FPoller;
    QSet<TVNHttpConnection*> FConnections;
    QString FDocRoot;
    mutable QString FCanonicalRoot;
    mutable QByteArray FCanonicalRootNative;
    QString FDefaultDoc = QStringLiteral("index.html");
    TVNMimeTypes FMimeTypes;
    TVNFileCache FFileCache;
    QString FError;
    int FKeepAliveTimeSec = 86400;
    int FKeepAliveTimeXferSec = 1800;
    int FHeaderTimeoutSec = 30;
    qint64 FInflightBytes = 0;
    int FRefusing = 0;  // sockets being told 503 past the connection cap
    QTimer FResumeTimer;
    QElapsedTimer FClock;
    QTimer FSweepTimer;
};
