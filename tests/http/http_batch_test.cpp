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
#include <vector>

namespace {

struct TTestOwner final : TVNHttpSocketOwner
{
    std::function<void()> Readable;
    std::function<void(int)> Ahead;
    void OnSocketReadable() override
    {
        if (Readable)
            Readable();
    }
    void OnSocketAhead(int ATurnsAhead) override
    {
        if (Ahead)
            Ahead(ATurnsAhead);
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

// N connections watched by one poller, made in this order (a batch delivers them so).
template <size_t N>
std::array<std::unique_ptr<TPair>, N> makePairs(TVNPoller* poller, QObject* context)
{
    std::array<std::unique_ptr<TPair>, N> pairs;
    for (auto& pair : pairs)
        pair = std::make_unique<TPair>(poller, context);
    return pairs;
}

} // namespace

TEST(HttpBatch, AnswersLeaveAtTheBatchsEndOrEarlierWhenAHandlerRunsLong)
{
    QObject context;
    TVNPoller poller;
    ASSERT_TRUE(poller.IsValid());
    auto pairs = makePairs<3>(&poller, &context);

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

// The later sockets of a batch are offered their input three, two and one turn before their own,
// each just before a socket ahead of them is handled; what one reads then is its own to keep, it
// is still told of its turn, and input that comes after the read ahead is reported as ever.
TEST(HttpBatch, LaterSocketsReadAheadAndStillGetTheirTurns)
{
    QObject context;
    TVNPoller poller;
    ASSERT_TRUE(poller.IsValid());
    auto pairs = makePairs<4>(&poller, &context);

    std::vector<std::string> order;
    std::array<std::string, 4> readAhead;
    std::array<std::string, 4> readInTurn;
    std::array<int, 4> turns{};
    const auto readInto = [&](size_t k, std::string& AInto) {
        char buffer[64];
        qint64 n;
        while ((n = pairs[k]->Socket->Read(buffer, sizeof buffer)) > 0)
            AInto.append(buffer, size_t(n));
    };
    // Socket 1 reads one turn ahead, socket 2 two turns ahead, socket 3 leaves it to its turn.
    const std::array<int, 4> readsAt{0, 1, 2, 0};
    for (size_t k = 0; k < pairs.size(); ++k) {
        pairs[k]->Owner.Ahead = [&, k](int ATurnsAhead) {
            order.push_back("ahead " + std::to_string(k) + " by " + std::to_string(ATurnsAhead));
            if (readsAt[k] == ATurnsAhead)
                readInto(k, readAhead[k]);
        };
        pairs[k]->Owner.Readable = [&, k] {
            order.push_back("turn " + std::to_string(k));
            ++turns[k];
            readInto(k, readInTurn[k]);
        };
    }
    for (size_t k = 0; k < pairs.size(); ++k)
        ASSERT_EQ(::send(pairs[k]->Peer, "req", 3, 0), 3);

    ASSERT_TRUE(runLoopUntil([&] { return turns[3] == 1; }));
    EXPECT_EQ(order, (std::vector<std::string>{"ahead 3 by 3", "ahead 2 by 2", "ahead 1 by 1", "turn 0", "ahead 3 by 2",
                                               "ahead 2 by 1", "turn 1", "ahead 3 by 1", "turn 2", "turn 3"}));
    EXPECT_EQ(readAhead, (std::array<std::string, 4>{"", "req", "req", ""}));
    EXPECT_EQ(readInTurn, (std::array<std::string, 4>{"req", "", "", "req"})) << "read ahead, the input is not there twice";
    EXPECT_EQ(turns, (std::array<int, 4>{1, 1, 1, 1}));

    // The next arrival at a socket that read ahead is reported anew.
    ASSERT_EQ(::send(pairs[1]->Peer, "more", 4, 0), 4);
    ASSERT_TRUE(runLoopUntil([&] { return turns[1] == 2; }));
    EXPECT_EQ(readInTurn[1], "more");
    for (auto& pair : pairs)
        EXPECT_FALSE(pair->Owner.Lost);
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
