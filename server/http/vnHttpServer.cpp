#include "vnHttpServer.h"

#include "vnHttpConnection.h"
#include "vnHttpLimits.h"
#include "vnHttpPoller.h"
#include "vnGlobals.h"
#include "vnLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Idle limits are checked this often at most; the limits themselves are minutes to a day.
constexpr int kSweepIntervalMs = 15000;
constexpr int kMinSweepIntervalMs = 100;
// Accepting stops when the process runs out of descriptors; it is tried again after this.
constexpr int kAcceptRetryMs = 250;
// Past the connection cap a new client is told 503 and closed; at most this many at a time get
// that answer, the rest are closed at once.
constexpr int kMaxRefusing = 64;
constexpr int kRefuseLingerMs = 1000;
constexpr int kRetryAfterSec = 5;

// Every client costs a descriptor: the soft limit goes up to what the system allows.
void raiseDescriptorLimit()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// The last descriptors below the process's limit are kept for the server's own use: files it
// serves or uploads, databases, modules it loads, and the threads Qt starts (a thread's event
// dispatcher that gets no descriptor ends the process). Clients get none of them.
constexpr rlim_t kReservedDescriptors = 64;

// Whether an accepted descriptor eats into that reserve. Descriptors are handed out lowest
// first, so a number this high means the rest are nearly all taken. The limit is read each time:
// it may be changed from outside the process.
bool inReserve(int fd)
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return false;
    return rlim_t(fd) + kReservedDescriptors >= limit.rlim_cur;
}

QString withTrailingSlash(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// Qt's listener, but each accepted descriptor is handed on as it is: the client sockets live in
// the listener's epoll set, not in Qt's dispatcher. Qt accepts in a loop until nothing is
// pending, so a burst is taken in one turn.
class TVNListenSocket : public QTcpServer
{
public:
    explicit TVNListenSocket(QObject* parent) : QTcpServer(parent) {}
    std::function<void(int)> OnAccepted;

protected:
    void incomingConnection(qintptr socketDescriptor) override { OnAccepted(int(socketDescriptor)); }
};

} // namespace

TVNHttpServer::TVNHttpServer(QObject* parent)
    : QObject(parent)
    , FListener(new TVNListenSocket(this))
    , FPoller(new TVNPoller(this))
{
    FClock.start();
    static_cast<TVNListenSocket*>(FListener)->OnAccepted = [this](int fd) { Accepted(fd); };
    connect(FListener, &QTcpServer::acceptError, this, &TVNHttpServer::OnAcceptError);
    FResumeTimer.setSingleShot(true);
    FResumeTimer.setInterval(kAcceptRetryMs);
    connect(&FResumeTimer, &QTimer::timeout, this, [this] {
        if (FListener->isListening())
            FListener->resumeAccepting();
    });
    FKeepAliveTimeSec = qMax(1, gSettings.Http.KeepAliveTimeoutSec);
    FHeaderTimeoutSec = qMax(1, gSettings.Http.HeaderTimeoutSec);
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
    // Closed ones waiting for their deferred deletion go too, before the epoll set they were in.
    qDeleteAll(findChildren<TVNHttpConnection*>(Qt::FindDirectChildrenOnly));
}

bool TVNHttpServer::Start(quint16 port)
{
    if (FListener->isListening())
        FListener->close();
    FError.clear();
    FFileCache.Clear();  // the filters and settings may have changed while stopped
    if (!FPoller->IsValid()) {
        FError = QStringLiteral("no epoll set for the client connections");
        return false;
    }
    raiseDescriptorLimit();
    // The kernel holds at most net.core.somaxconn of them, whatever is asked.
    FListener->setListenBacklogSize(qMax(1, gSettings.Http.ListenBacklog));
    // QTcpServer sets SO_REUSEADDR (a restart is not held up by TIME_WAIT); on Linux that still
    // refuses a second listener on the same port, so the port stays ours alone.
    if (!FListener->listen(QHostAddress::AnyIPv4, port)) {
        FError = FListener->errorString();
        return false;
    }
    FPoller->SetBusyPoll(gSettings.Http.BusyPollUs);
    FSweepTimer.start();
    return true;
}

void TVNHttpServer::Stop()
{
    FListener->close();
    FSweepTimer.stop();
    FResumeTimer.stop();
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
    FFileCache.Clear();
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

void TVNHttpServer::Accepted(int socketDescriptor)
{
    if (inReserve(socketDescriptor)) {
        vnDebugMsg(QStringLiteral(" -> HTTP connection closed: the descriptors left are the server's own"));
        ::close(socketDescriptor);
        return;
    }
    if (FConnections.size() >= gSettings.Http.MaxConnections) {
        Refuse(socketDescriptor);
        return;
    }
    auto* connection = new TVNHttpConnection(socketDescriptor, this);
    if (!connection->Socket()->Watched()) {
        vnDebugMsg(QStringLiteral(" -> HTTP connection refused: the epoll set takes no more descriptors"));
        delete connection;
        return;
    }
    FConnections.insert(connection);
}

// Qt stops accepting when accept() fails for want of descriptors (or other resources) and
// nothing would resume it: try again shortly, by then some clients will have gone.
void TVNHttpServer::OnAcceptError()
{
    vnDebugMsg(QStringLiteral(" -> HTTP accept failed: ") + FListener->errorString());
    if (!FResumeTimer.isActive())
        FResumeTimer.start();
}

// Past the connection cap: a short 503 with Retry-After, then the socket goes. The request is
// not read; the sending side is shut first and the input drained for a moment, so that the
// client sees the answer rather than a reset.
void TVNHttpServer::Refuse(int socketDescriptor)
{
    if (FRefusing >= kMaxRefusing) {
        ::close(socketDescriptor);
        return;
    }
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        ::close(socketDescriptor);
        delete socket;
        return;
    }
    ++FRefusing;
    auto finished = std::make_shared<bool>(false);
    auto finish = [this, socket, finished] {
        if (*finished)
            return;
        *finished = true;
        --FRefusing;
        socket->abort();
        socket->deleteLater();
    };
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    connect(socket, &QTcpSocket::disconnected, socket, finish);
    connect(socket, &QTcpSocket::errorOccurred, socket, finish);
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
        if (socket->bytesToWrite() == 0)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    });
    QTimer::singleShot(kRefuseLingerMs, socket, finish);
    socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/html\r\nContent-Length: 0\r\n"
                  "Retry-After: " + QByteArray::number(kRetryAfterSec) + "\r\nServer: VornaServer\r\n"
                  "Connection: close\r\n\r\n");
}

bool TVNHttpServer::ReserveInflight(qint64 bytes)
{
    if (bytes < 0 || FInflightBytes + bytes > vnMaxInflightBytes())
        return false;
    FInflightBytes += bytes;
    return true;
}

void TVNHttpServer::ReleaseInflight(qint64 bytes)
{
    FInflightBytes = qMax<qint64>(0, FInflightBytes - bytes);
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

void TVNHttpServer::SetHeaderTimeoutSec(int seconds)
{
    FHeaderTimeoutSec = qMax(1, seconds);
    UpdateSweepInterval();
}

// Checking four times per shortest limit keeps a connection at most a quarter late.
void TVNHttpServer::UpdateSweepInterval()
{
    const qint64 shortest = qint64(qMin(qMin(FKeepAliveTimeSec, FKeepAliveTimeXferSec), FHeaderTimeoutSec)) * 1000;
    FSweepTimer.setInterval(int(qBound(qint64(kMinSweepIntervalMs), shortest / 4, qint64(kSweepIntervalMs))));
}

void TVNHttpServer::SweepIdle()
{
    const qint64 now = NowMs();
    const QSet<TVNHttpConnection*> open = FConnections;
    for (TVNHttpConnection* connection : open)
        connection->CheckIdle(now, qint64(FKeepAliveTimeSec) * 1000, qint64(FKeepAliveTimeXferSec) * 1000,
                              qint64(FHeaderTimeoutSec) * 1000);
}
