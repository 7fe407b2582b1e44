#include "vnHttpServer.h"

#include "vnHttpConnection.h"
#include "vnGlobals.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Connections not yet accepted while the main thread is busy.
constexpr int kListenBacklog = 5;
// Idle limits are checked this often at most; the limits themselves are minutes to a day.
constexpr int kSweepIntervalMs = 15000;
constexpr int kMinSweepIntervalMs = 100;

QString withTrailingSlash(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

TVNHttpServer::TVNHttpServer(QObject* parent)
    : QObject(parent)
    , FListener(new QTcpServer(this))
{
    FClock.start();
    FListener->setListenBacklogSize(kListenBacklog);
    connect(FListener, &QTcpServer::newConnection, this, &TVNHttpServer::OnNewConnection);
    UpdateSweepInterval();
    connect(&FSweepTimer, &QTimer::timeout, this, &TVNHttpServer::SweepIdle);

    const QString appDir = gAppDir.isEmpty() ? QCoreApplication::applicationDirPath() : gAppDir;
    SetDocRoot(appDir);
}

TVNHttpServer::~TVNHttpServer()
{
    // The owner is going away: no hooks any more, just drop the clients.
    OnConnectionClosed = nullptr;
    const QSet<TVNHttpConnection*> open = FConnections;
    FConnections.clear();
    for (TVNHttpConnection* connection : open)
        delete connection;
}

bool TVNHttpServer::Start(quint16 port)
{
    if (FListener->isListening())
        FListener->close();
    FError.clear();
    // QTcpServer sets SO_REUSEADDR (a restart is not held up by TIME_WAIT); on Linux that still
    // refuses a second listener on the same port, so the port stays ours alone.
    if (!FListener->listen(QHostAddress::AnyIPv4, port)) {
        FError = FListener->errorString();
        return false;
    }
    FSweepTimer.start();
    return true;
}

void TVNHttpServer::Stop()
{
    FListener->close();
    FSweepTimer.stop();
    const QSet<TVNHttpConnection*> open = FConnections;
    for (TVNHttpConnection* connection : open)
        connection->Abort();
}

bool TVNHttpServer::IsListening() const
{
    return FListener->isListening();
}

quint16 TVNHttpServer::ServerPort() const
{
    return FListener->isListening() ? FListener->serverPort() : 0;
}

void TVNHttpServer::SetDocRoot(const QString& root)
{
    FDocRoot = withTrailingSlash(root);
    FCanonicalRoot.clear();
    FCanonicalRootNative.clear();
}

QString TVNHttpServer::CanonicalDocRoot() const
{
    // Resolved on first use: the folder may be created after SetDocRoot.
    if (FCanonicalRoot.isEmpty()) {
        const QString canonical = QFileInfo(FDocRoot).canonicalFilePath();
        if (!canonical.isEmpty()) {
            FCanonicalRoot = withTrailingSlash(canonical);
            FCanonicalRootNative = QFile::encodeName(FCanonicalRoot);
        }
    }
    return FCanonicalRoot;
}

QByteArray TVNHttpServer::CanonicalDocRootNative() const
{
    CanonicalDocRoot();
    return FCanonicalRootNative;
}

void TVNHttpServer::OnNewConnection()
{
    while (QTcpSocket* socket = FListener->nextPendingConnection()) {
        auto* connection = new TVNHttpConnection(socket, this);
        FConnections.insert(connection);
    }
}

void TVNHttpServer::ConnectionClosed(TVNHttpConnection* connection)
{
    if (!FConnections.remove(connection))
        return;
    if (OnConnectionClosed) {
        try {
            OnConnectionClosed(connection);
        } catch (...) {
            // A hook's failure must not keep the connection alive or take the server down.
        }
    }
}

void TVNHttpServer::SetKeepAliveTimeSec(int seconds)
{
    FKeepAliveTimeSec = qMax(1, seconds);
    UpdateSweepInterval();
}

void TVNHttpServer::SetKeepAliveTimeXferSec(int seconds)
{
    FKeepAliveTimeXferSec = qMax(1, seconds);
    UpdateSweepInterval();
}

// Checking four times per shortest limit keeps a connection at most a quarter late.
void TVNHttpServer::UpdateSweepInterval()
{
    const qint64 shortest = qint64(qMin(FKeepAliveTimeSec, FKeepAliveTimeXferSec)) * 1000;
    FSweepTimer.setInterval(int(qBound(qint64(kMinSweepIntervalMs), shortest / 4, qint64(kSweepIntervalMs))));
}

void TVNHttpServer::SweepIdle()
{
    const qint64 now = NowMs();
    const QSet<TVNHttpConnection*> open = FConnections;
    for (TVNHttpConnection* connection : open)
        connection->CheckIdle(now, qint64(FKeepAliveTimeSec) * 1000, qint64(FKeepAliveTimeXferSec) * 1000);
}
