/*
 * Sends one text as a single datagram to a Unix socket in the abstract namespace, opening and
 * closing a socket for each call. No connection or state is kept, so the monitor may come and go
 * between calls.
 */
#include "vnMsgMonitor.h"

#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

QByteArray vnMsgMonitorDatagram(const QString& msg)
{
    // Low byte first: "A" gives 41 00 and then the closing 00, three bytes in all. An empty text
    // still gives one byte.
    QByteArray bytes;
    bytes.reserve(msg.size() * 2 + 1);
    for (const QChar c : msg) {
        const char16_t u = c.unicode();
        bytes.append(char(u & 0xff));
        bytes.append(char(u >> 8));
    }
    bytes.append('\0');
    return bytes;
}

bool vnSendToMsgMonitor(const QString& msg, const QString& socketName)
{
    const QByteArray name = socketName.toUtf8();
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    // Abstract namespace: a leading zero byte, then the name without terminator.
    if (size_t(name.size()) + 1 > sizeof(addr.sun_path))
        return false;
    std::memcpy(addr.sun_path + 1, name.constData(), size_t(name.size()));
    // An abstract name is delimited by this length alone. Passing sizeof(addr) would make the
    // trailing zero bytes part of the name, and no listener would match.
    const socklen_t len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));

    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const QByteArray data = vnMsgMonitorDatagram(msg);
    const ssize_t sent = ::sendto(fd, data.constData(), size_t(data.size()), MSG_DONTWAIT | MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&addr), len);
    ::close(fd);
    return sent == data.size();
}
