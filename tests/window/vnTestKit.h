// Small helpers for tests that run the real main window under the offscreen platform: temporary
// program folders, free loopback ports, waiting on the event loop and a plain HTTP GET.
#pragma once

#include "../support/freePort.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>

namespace vntest {

// Runs the event loop until pred() holds or the time is up; the result of the last pred().
inline bool waitFor(const std::function<bool()>& pred, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline void spin(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A port nobody listens on at this moment.
inline int freePort()
{
    return vnTestFreePort();
}

// A program folder that disappears with the test; Path() ends in "/".
class TProgramDir
{
public:
    QString Path() const { return FDir.path() + QLatin1Char('/'); }
    bool Write(const QString& relative, const QByteArray& bytes) const
    {
        const QString full = Path() + relative;
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile file(full);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    QByteArray Read(const QString& relative) const
    {
        QFile file(Path() + relative);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir FDir;
};

struct THttpReply {
    int status = 0;  // 0 when no answer came
    QByteArray body;
};

// GET over loopback, served by the same event loop (so it waits by running the loop).
inline THttpReply httpGet(int port, const QByteArray& path, int ms = 10000)
{
    THttpReply reply;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!waitFor([&] { return socket.state() == QAbstractSocket::ConnectedState
                              || socket.state() == QAbstractSocket::UnconnectedState; }, ms)
        || socket.state() != QAbstractSocket::ConnectedState)
        return reply;
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray raw;
    waitFor([&] {
        raw += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }, ms);
    raw += socket.readAll();
    const int headerEnd = raw.indexOf("\r\n\r\n");
    if (!raw.startsWith("HTTP/1.") || headerEnd < 0)
        return reply;
    reply.status = raw.mid(9, 3).toInt();
    reply.body = raw.mid(headerEnd + 4);
    return reply;
}

} // namespace vntest
