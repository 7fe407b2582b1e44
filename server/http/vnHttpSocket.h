// The TCP socket of one client connection: a non-blocking descriptor in the listener's epoll set.
// Output is sent as far as the kernel takes it and the rest queued in order: at once, or, when
// written while the poller delivers a batch of events, when that batch ends. Files are queued
// as descriptor ranges and sent by the kernel (sendfile). Input is read straight into the
// connection's buffer. All on the main thread.
#pragma once

#include "vnHttpPoller.h"

#include <QByteArray>
#include <QString>

#include <sys/socket.h>

#include <deque>

class QObject;

// What the socket tells its connection, always from the event loop (never from inside one of
// the socket's own calls).
class TVNHttpSocketOwner
{
public:
    virtual void OnSocketReadable() = 0;  // input arrived, or the peer ended its side
    virtual void OnSocketWritten() = 0;   // queued output moved on
    virtual void OnSocketLost() = 0;      // reset or failed: nothing more can be sent or read
    // Input is waiting and the socket's turn in this batch comes ATurnsAhead (1 to 3) turns
    // from now: the owner may read it now (Read as usual) to learn early what it will need.
    // OnSocketReadable follows.
    virtual void OnSocketAhead(int ATurnsAhead) { (void)ATurnsAhead; }

protected:
    ~TVNHttpSocketOwner() = default;
};

class TVNHttpSocket final : public TVNPollClient
{
public:
    // Takes the accepted descriptor over. `context` is the owner as a QObject: late reports are
    // queued on it and dropped when it is gone.
    TVNHttpSocket(int fd, TVNPoller* poller, TVNHttpSocketOwner* owner, QObject* context);
    ~TVNHttpSocket();
    TVNHttpSocket(const TVNHttpSocket&) = delete;
    TVNHttpSocket& operator=(const TVNHttpSocket&) = delete;

    int Descriptor() const { return FFd; }
    bool IsOpen() const { return FFd >= 0 && !FLost; }
    bool Watched() const { return FWatched; }  // false when the epoll set refused it

    // Input: > 0 bytes read; 0 nothing there just now; -1 the peer sends nothing more, or the
    // connection is lost.
    qint64 Read(char* dest, qint64 maxLen);
    // Input may be waiting (none of the reads since the last report came back empty).
    bool MayHaveInput() const { return FReadable && !FAtEnd && IsOpen(); }
    // The peer has ended its side: every byte it sent has been read.
    bool AtEnd() const { return FAtEnd; }

    // Output.
    // `more`: further output (a file) follows at once; the kernel may hold these bytes for it.
    void Write(const char* data, qint64 length, bool more = false) { WriteBytes(data, length, more, nullptr); }
    // The same; what has to wait shares `bytes` instead of copying them.
    void Write(const QByteArray& bytes) { WriteBytes(bytes.constData(), bytes.size(), false, &bytes); }
    // `length` bytes of an open file from `offset`; the descriptor is taken over and closed once
    // sent. A file that turns out shorter loses the connection (its promised length cannot be kept).
    void WriteFile(int fileFd, qint64 offset, qint64 length);
    qint64 BytesToWrite() const { return FQueued; }
    int FilesToWrite() const { return FQueuedFiles; }  // file ranges queued, each holding a descriptor

    void ShutdownWrite();
    // Closes at once; queued output is dropped.
    void Close();

    QString PeerAddress() const { return FPeerAddress; }
    quint16 PeerPort() const { return FPeerPort; }

private:
    struct TSegment
    {
        QByteArray Bytes;     // bytes from Offset on, unless FileFd is set
        qint64 Offset = 0;
        int FileFd = -1;      // a file range: FileLeft bytes from Offset
        qint64 FileLeft = 0;
    };

    void WriteBytes(const char* data, qint64 length, bool more, const QByteArray* whole);
    void OnPollEvents(unsigned events) override;
    void OnPollAhead(int ATurnsAhead) override;
    void OnBatchEnd() override;
    // Output starts on an empty queue: sent now, or held for the end of the batch.
    bool HoldForBatch();
    // Sends what the kernel takes; true when anything moved.
    bool Flush();
    // Flush, then tells the owner that the connection is lost or that output moved (from the
    // event loop only). False when lost.
    bool FlushAndTell();
    void DropOutput();
    // The connection is lost: nothing more goes out; the owner hears of it from the event loop.
    void Lose();
    void ScheduleLostReport();
    void ScheduleFlush();

    int FFd = -1;
    TVNPoller* FPoller;
    TVNHttpSocketOwner* FOwner;
    QObject* FContext;
    bool FWatched = false;
    bool FReadable = true;   // read until the kernel says there is nothing
    bool FReadAhead = false;  // the input of the event being delivered was offered ahead of it
    bool FAtEnd = false;
    bool FHangUpSeen = false;  // the peer's end of input was reported: read on until it shows
    bool FLost = false;
    bool FLostReported = false;
    bool FLostReportQueued = false;
    bool FFlushQueued = false;
    bool FInEvent = false;
    bool FHeld = false;  // output waits for the end of the poller's batch, not for the kernel
    std::deque<TSegment> FOut;
    qint64 FQueued = 0;
    int FQueuedFiles = 0;
    QString FPeerAddress;
    quint16 FPeerPort = 0;
};
