/*
 * Blocking HTTP client on plain loopback sockets, used by tests against a server that lives on the
 * calling thread's event loop. A connection is opened, raw request bytes are sent, and replies are
 * parsed out of FBuf, which keeps bytes received beyond one reply for the next read. Because the
 * calls block, RunWithServer puts the client on a worker thread while the calling thread keeps its
 * event loop running.
 */
#include "http_client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

// The first match wins. A missing header and an empty one look the same here; hasHeader tells them
// apart.
QByteArray THttpReply::header(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

bool THttpReply::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<QByteArray> THttpReply::headLines() const
{
    QList<QByteArray> lines;
    for (QByteArray line : head.split('\n'))
        lines << line.replace('\r', "");
    return lines;
}

TTestClient::~TTestClient()
{
    Close();
}

void TTestClient::Close()
{
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
}

bool TTestClient::Connect(quint16 port)
{
    FFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (FFd < 0)
        return false;
    // A server that never answers makes a read fail after 5 seconds instead of hanging the test.
    timeval tv{5, 0};
    ::setsockopt(FFd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ::connect(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

void TTestClient::SetReadTimeout(int ms)
{
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(FFd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

bool TTestClient::Send(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // The kernel may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed
        // peer into an error return instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(FFd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool TTestClient::SendInPieces(const QByteArray& bytes, int pieceSize, int pauseMs)
{
    for (qsizetype i = 0; i < bytes.size(); i += pieceSize) {
        if (!Send(bytes.mid(i, pieceSize)))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return true;
}

// Adds what one receive delivers. The end of the connection, a timeout and an error all give
// false.
bool TTestClient::Fill()
{
    char buf[65536];
    const ssize_t n = ::recv(FFd, buf, sizeof buf, 0);
    if (n <= 0)
        return false;
    FBuf.append(buf, int(n));
    return true;
}

THttpReply TTestClient::Read(bool headRequest)
{
    THttpReply reply;
    int end;
    while ((end = FBuf.indexOf("\r\n\r\n")) < 0)
        if (!Fill())
            return reply;
    reply.head = FBuf.left(end);
    FBuf.remove(0, end + 4);

    const QList<QByteArray> lines = reply.head.split('\n');
    const QList<QByteArray> statusParts = lines.value(0).trimmed().split(' ');
    reply.status = statusParts.value(1).toInt();
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        if (colon > 0)
            reply.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }

    // These replies end with their head, even when a Content-Length is present, so waiting for a
    // body would run into the timeout.
    const bool noBody = headRequest || reply.status == 304 || reply.status == 204 || reply.status / 100 == 1;
    if (!noBody) {
        if (reply.hasHeader("Content-Length")) {
            const int length = reply.header("Content-Length").toInt();
            while (FBuf.size() < length)
                if (!Fill())
                    return reply;
            reply.body = FBuf.left(length);
            FBuf.remove(0, length);
        } else {
            // Without a length the body is whatever arrives until Fill fails, and chunk framing,
            // if there is some, stays in it.
            while (Fill()) {
            }
            reply.body = FBuf;
            FBuf.clear();
        }
    }
    reply.ok = true;
    return reply;
}

QByteArray TTestClient::ReadSome()
{
    if (FBuf.isEmpty())
        Fill();
    const QByteArray out = FBuf;
    FBuf.clear();
    return out;
}

void TTestClient::ShutdownSending()
{
    if (FFd >= 0)
        ::shutdown(FFd, SHUT_WR);
}

// Incoming data is thrown away. The timeout applies to each receive, so new data starts it again,
// and it stays set on the socket afterwards. A reset counts as closed, a timeout does not.
bool TTestClient::WaitClosed(int timeoutMs)
{
    timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(FFd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char buf[4096];
    for (;;) {
        const ssize_t n = ::recv(FFd, buf, sizeof buf, 0);
        if (n == 0)
            return true;
        if (n < 0)
            return errno == ECONNRESET;
    }
}

THttpReply vnFetch(quint16 port, const QByteArray& request, bool headRequest)
{
    TTestClient client;
    if (!client.Connect(port) || !client.Send(request))
        return THttpReply();
    return client.Read(headRequest);
}

void RunWithServer(const std::function<void()>& client)
{
    std::atomic<bool> done{false};
    std::thread worker([&] {
        client();
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    // The worker only sets a flag, so a client that finishes before exec starts is still noticed
    // at the first timeout.
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    poll.start();
    loop.exec();
    worker.join();
    // Let closes and deferred deletions of the server side run.
    QCoreApplication::processEvents();
    // processEvents does not deliver deferred deletions by itself, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
