#include "vnHttpSocket.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <fcntl.h>

namespace {

// One flush sends at most this much before it lets the other clients have the loop; the rest
// follows from a queued call (the socket may still take more, so no readiness report would come).
constexpr qint64 kFlushShare = 2 * 1024 * 1024;
// Bytes handed to one sendfile call.
constexpr qint64 kSendfileChunk = 1024 * 1024;
// Small writes behind queued output are appended to the last piece up to this size.
constexpr int kCoalesceLimit = 64 * 1024;

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

} // namespace

TVNHttpSocket::TVNHttpSocket(int fd, TVNPoller* poller, TVNHttpSocketOwner* owner, QObject* context)
    : FFd(fd)
    , FPoller(poller)
    , FOwner(owner)
    , FContext(context)
{
    // The loops in WriteBytes and Flush run until the kernel answers EAGAIN; on a blocking
    // descriptor one slow client would stall the thread there.
    const int flags = ::fcntl(FFd, F_GETFL);
    if (flags >= 0 && !(flags & O_NONBLOCK))
        ::fcntl(FFd, F_SETFL, flags | O_NONBLOCK);
    // Answers go out as soon as they are written; heads before a file are held with MSG_MORE.
    const int on = 1;
    ::setsockopt(FFd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    // If the peer is already gone, the address stays empty and the port 0.
    if (::getpeername(FFd, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
        const QHostAddress address(reinterpret_cast<const sockaddr*>(&peer));
        FPeerAddress = address.toString();
        if (peer.ss_family == AF_INET)
            FPeerPort = ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port);
        else if (peer.ss_family == AF_INET6)
            FPeerPort = ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port);
    }
    FWatched = FPoller->Add(FFd, this);
}

TVNHttpSocket::~TVNHttpSocket()
{
    Close();
}

void TVNHttpSocket::Close()
{
    // Held output had not been offered to the kernel yet: it gets the one try it would have had.
    if (FHeld && IsOpen()) {
        FHeld = false;
        // With FInEvent set, a failure in this last Flush queues no lost report: the owner is
        // closing anyway.
        FInEvent = true;
        Flush();
        FInEvent = false;
    }
    DropOutput();
    if (FFd < 0)
        return;
    // The descriptor leaves the poller before it is closed, because the kernel may give the same
    // number to the next accepted client at once. FFd = -1 then makes a second Close, such as the
    // destructor's, do nothing.
    FPoller->Remove(FFd);
    ::close(FFd);
    FFd = -1;
}

void TVNHttpSocket::DropOutput()
{
    for (TSegment& segment : FOut)
        if (segment.FileFd >= 0)
            ::close(segment.FileFd);
    FOut.clear();
    FQueued = 0;
    FQueuedFiles = 0;
}

qint64 TVNHttpSocket::Read(char* dest, qint64 maxLen)
{
    if (!IsOpen() || FAtEnd)
        return -1;
    if (maxLen <= 0)
        return 0;
    for (;;) {
        const ssize_t n = ::recv(FFd, dest, size_t(maxLen), 0);
        // With maxLen 4096, a read of 1000 bytes clears FReadable, while a full 4096 leaves it
        // set, since more may be waiting.
        if (n > 0) {
            // A short read emptied the socket: the next arrival is reported anew. The peer's
            // end of input is no arrival: once reported it is read as such.
            if (n < maxLen && !FHangUpSeen)
                FReadable = false;
            return n;
        }
        if (n == 0) {
            FAtEnd = true;
            return -1;
        }
        if (errno == EINTR)
            continue;
        if (wouldBlock(errno)) {
            FReadable = false;
            return 0;
        }
        // The owner's report is only queued here, so the caller sees -1 before OnSocketLost runs.
        Lose();
        return -1;
    }
}

void TVNHttpSocket::WriteBytes(const char* data, qint64 length, bool more, const QByteArray* whole)
{
    if (!IsOpen() || length <= 0)
        return;
    qint64 done = 0;
    // Sending directly past a non-empty queue would put these bytes ahead of older output.
    if (FOut.empty() && !HoldForBatch()) {
        while (done < length) {
            const ssize_t n = ::send(FFd, data + done, size_t(length - done), MSG_NOSIGNAL | (more ? MSG_MORE : 0));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && wouldBlock(errno))
                break;
            Lose();
            return;
        }
        if (done == length)
            return;
    }
    const qint64 rest = length - done;
    // Only the unsent part of the last piece counts: 60 KiB waiting plus 4 KiB new just fits the
    // 64 KiB limit, one byte more starts a new piece.
    if (!FOut.empty() && FOut.back().FileFd < 0 && FOut.back().Bytes.size() - FOut.back().Offset + rest <= kCoalesceLimit) {
        FOut.back().Bytes.append(data + done, int(rest));
    } else {
        TSegment segment;
        // If the kernel took 30000 of 100000 bytes, the piece shares the whole array with Offset
        // 30000, and FQueued grows by 70000.
        if (whole && whole->capacity() > 0) {  // memory of its own (not borrowed with fromRawData)
            segment.Bytes = *whole;
            segment.Offset = done;
        } else {
            segment.Bytes = QByteArray(data + done, int(rest));
        }
        FOut.push_back(std::move(segment));
    }
    FQueued += rest;
}

void TVNHttpSocket::WriteFile(int fileFd, qint64 offset, qint64 length)
{
    if (!IsOpen() || length <= 0) {
        ::close(fileFd);
        return;
    }
    // Behind older output no flush is started here; whatever drains that output reaches the file
    // in its turn.
    const bool wasEmpty = FOut.empty();
    TSegment segment;
    segment.FileFd = fileFd;
    segment.Offset = offset;
    segment.FileLeft = length;
    FOut.push_back(std::move(segment));
    FQueued += length;
    ++FQueuedFiles;
    if (wasEmpty && !FInEvent && !HoldForBatch())
        Flush();
}

bool TVNHttpSocket::HoldForBatch()
{
    if (FHeld)
        return true;
    // An unwatched socket never holds output, as it relies on the poller to call it back at the
    // batch end.
    if (!FPoller->InBatch() || !FWatched)
        return false;
    FHeld = true;
    FPoller->FlushAtBatchEnd(FFd);
    return true;
}

void TVNHttpSocket::OnBatchEnd()
{
    if (!FHeld)
        return;
    FHeld = false;
    if (!FOut.empty() && FFd >= 0 && !FLostReported)
        FlushAndTell();
}

bool TVNHttpSocket::FlushAndTell()
{
    // While FInEvent is set, Lose leaves the report to this method, which makes it directly and
    // just once.
    FInEvent = true;
    const bool moved = Flush();
    FInEvent = false;
    if (FLost) {
        FLostReported = true;
        FOwner->OnSocketLost();
        return false;
    }
    if (moved)
        FOwner->OnSocketWritten();
    return true;
}

bool TVNHttpSocket::Flush()
{
    bool moved = false;
    qint64 sent = 0;
    while (!FOut.empty() && IsOpen()) {
        // The share is checked before each send, so a large byte piece may overshoot it. A 5 MiB
        // file leaves in rounds of 2, 2 and 1 MiB if the kernel takes everything.
        if (sent >= kFlushShare) {
            ScheduleFlush();
            break;
        }
        TSegment& segment = FOut.front();
        ssize_t n;
        if (segment.FileFd < 0) {
            // A head followed by a file leaves in one packet with the file's first bytes.
            const int more = FOut.size() > 1 && FOut[1].FileFd >= 0 ? MSG_MORE : 0;
            n = ::send(FFd, segment.Bytes.constData() + segment.Offset, size_t(segment.Bytes.size() - segment.Offset),
                       MSG_NOSIGNAL | more);
        } else {
            // sendfile advances this copy and not the file's own position; segment.Offset moves
            // below by what was really sent.
            off_t offset = off_t(segment.Offset);
            n = ::sendfile(FFd, segment.FileFd, &offset, size_t(qMin(segment.FileLeft, kSendfileChunk)));
            if (n == 0) {
                Lose();  // the file is shorter than announced
                break;
            }
        }
        // Lose empties FOut and leaves segment dangling, so the loop must be left before the
        // bookkeeping below.
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (!wouldBlock(errno))
                Lose();
            break;
        }
        moved = true;
        sent += n;
        FQueued -= n;
        segment.Offset += n;
        if (segment.FileFd < 0) {
            if (segment.Offset == segment.Bytes.size())
                FOut.pop_front();
        } else {
            segment.FileLeft -= n;
            if (segment.FileLeft == 0) {
                ::close(segment.FileFd);
                --FQueuedFiles;
                FOut.pop_front();
            }
        }
    }
    return moved;
}

void TVNHttpSocket::ScheduleFlush()
{
    if (FFlushQueued)
        return;
    FFlushQueued = true;
    QMetaObject::invokeMethod(
        FContext,
        [this] {
            // Cleared before Flush, so that a further round can be queued when the share is used
            // up again.
            FFlushQueued = false;
            if (FOut.empty() || !IsOpen())
                return;
            FInEvent = true;
            const bool moved = Flush();
            FInEvent = false;
            if (FLost)
                ScheduleLostReport();
            else if (moved)
                FOwner->OnSocketWritten();
        },
        Qt::QueuedConnection);
}

void TVNHttpSocket::ShutdownWrite()
{
    // Reading goes on, but nothing is flushed first: bytes still in FOut would fail to send and
    // lose the connection, so BytesToWrite should be 0 by now.
    if (FFd >= 0)
        ::shutdown(FFd, SHUT_WR);
}

void TVNHttpSocket::Lose()
{
    if (FLost)
        return;
    // IsOpen is false from here on, yet the descriptor stays open until Close.
    FLost = true;
    DropOutput();
    if (!FInEvent)
        ScheduleLostReport();
}

void TVNHttpSocket::ScheduleLostReport()
{
    if (FLostReported || FLostReportQueued)
        return;
    FLostReportQueued = true;
    QMetaObject::invokeMethod(
        FContext,
        [this] {
            FLostReportQueued = false;
            // A direct report may have overtaken this queued one.
            if (FLostReported)
                return;
            FLostReported = true;
            FOwner->OnSocketLost();
        },
        Qt::QueuedConnection);
}

void TVNHttpSocket::OnPollEvents(unsigned events)
{
    if (FFd < 0 || FLostReported)
        return;
    if (events & EPOLLERR) {
        Lose();
        FLostReported = true;
        FOwner->OnSocketLost();
        return;
    }
    if (events & (EPOLLRDHUP | EPOLLHUP))
        FHangUpSeen = true;
    // Input offered ahead was read as far as it went: the report is used up, and its owner is
    // told all the same, for what it read.
    const bool readAhead = std::exchange(FReadAhead, false);
    if (readAhead && (events & (EPOLLRDHUP | EPOLLHUP)) == 0)
        events &= ~unsigned(EPOLLIN);
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP))
        FReadable = true;
    if ((events & (EPOLLOUT | EPOLLHUP)) && !FOut.empty() && !FlushAndTell())
        return;
    // The owner may have closed the socket meanwhile.
    if (FFd >= 0 && !FLostReported && (FReadable || readAhead))
        FOwner->OnSocketReadable();
}

void TVNHttpSocket::OnPollAhead(int ATurnsAhead)
{
    if (FFd < 0 || FLostReported)
        return;
    if (!FReadAhead) {
        FReadable = true;
        FReadAhead = true;
    }
    FOwner->OnSocketAhead(ATurnsAhead);
}
