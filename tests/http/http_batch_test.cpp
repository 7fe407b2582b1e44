// Answers written while the poller delivers a batch of events wait for the batch's end, so a
// client waiting on many connections is woken once. A handler that runs long lets them go early,
// and closing a socket still sends what it held.
#include "http_loop.h"
#include "vnHttpPoller.h"
#include "vnHttpSocket.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace {

struct TTestOwner final : TVNHttpSocketOwner
{
    std::function<void()> Readable;
    void OnSocketReadable() override
    {
        if (Readable)
            Readable();
    }
    void OnSocketWritten() override {}
    void OnSocketLost() override { Lost = true; }
    bool Lost = false;
};

// One connection: the server's end watched by the poller, the client's end read by the test.
struct TPair
{
    TPair(TVNPoller* poller, QObject* context)
    {
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends), 0);
        Peer = ends[1];
        Socket = std::make_unique<TVNHttpSocket>(ends[0], poller, &Owner, context);
    }
    ~TPair()
    {
        Socket.reset();
        ::close(Peer);
    }
    // What has arrived at the client's end so far (without waiting).
    std::string Arrived()
    {
        char buffer[256];
        for (;;) {
            const ssize_t n = ::recv(Peer, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
                break;
            Received.append(buffer, size_t(n));
        }
        return Received;
    }
    // The server's end read empty, as a connection reads its request.
    void Drain()
    {
        char buffer[64];
        while (Socket->Read(buffer, sizeof buffer) > 0) {
        }
    }

    TTestOwner Owner;
    std::unique_ptr<TVNHttpSocket> Socket;
    int Peer = -1;
    std::string Received;
};


} // namespace

TEST(HttpBatch, AnswersLeaveAtTheBatchsEndOrEarlierWhenAHandlerRunsLong)
{
    QObject context;
    TVNPoller poller;
    ASSERT_TRUE(poller.IsValid());
    std::array<std::unique_ptr<TPair>, 3> pairs;
    for (auto& pair : pairs)
        pair = std::make_unique<TPair>(&poller, &context);

    bool heldWhileTheBatchRan = false;
    bool sentOnceAHandlerRanLong = false;
    pairs[0]->Owner.Readable = [&] {
        pairs[0]->Drain();
        pairs[0]->Socket->Write(QByteArray("one"));
        EXPECT_EQ(pairs[0]->Socket->BytesToWrite(), 3) << "held, as if the kernel had not taken it yet";
    };
    pairs[1]->Owner.Readable = [&] {
        pairs[1]->Drain();
        heldWhileTheBatchRan = pairs[0]->Arrived().empty();
        QThread::msleep(5);  // a handler that takes its time
    };
    pairs[2]->Owner.Readable = [&] {
        pairs[2]->Drain();
        sentOnceAHandlerRanLong = pairs[0]->Arrived() == "one";
        pairs[2]->Socket->Write(QByteArray("three"));
    };
    // All three become ready before the loop runs: one batch, in the order they were added.
    for (auto& pair : pairs)
        ASSERT_EQ(::send(pair->Peer, "x", 1, 0), 1);

    ASSERT_TRUE(runLoopUntil([&] { return pairs[2]->Arrived() == "three"; }));
    EXPECT_TRUE(heldWhileTheBatchRan);
    EXPECT_TRUE(sentOnceAHandlerRanLong);
    EXPECT_EQ(pairs[0]->Arrived(), "one");
    EXPECT_EQ(pairs[0]->Socket->BytesToWrite(), 0);
    for (auto& pair : pairs)
        EXPECT_FALSE(pair->Owner.Lost);

    // Outside a batch (a timer, a queued call) output goes at once.
    pairs[1]->Socket->Write(QByteArray("now"));
    EXPECT_EQ(pairs[1]->Socket->BytesToWrite(), 0);
    EXPECT_EQ(pairs[1]->Arrived(), "now");
}

TEST(HttpBatch, ClosingASocketSendsWhatItHeld)
{
    QObject context;
    TVNPoller poller;
    ASSERT_TRUE(poller.IsValid());
    TPair pair(&poller, &context);
    bool handled = false;
    pair.Owner.Readable = [&] {
        pair.Drain();
        pair.Socket->Write(QByteArray("last words"));
        pair.Socket->Close();
        handled = true;
    };
    ASSERT_EQ(::send(pair.Peer, "x", 1, 0), 1);
    ASSERT_TRUE(runLoopUntil([&] { return handled; }));
    EXPECT_EQ(pair.Arrived(), "last words");
    char byte;
    EXPECT_EQ(::recv(pair.Peer, &byte, 1, MSG_DONTWAIT), 0) << "then the end of the connection";
}
