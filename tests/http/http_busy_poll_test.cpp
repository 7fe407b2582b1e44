// After a batch the poller may keep the loop turning for a while, so that a client's next request
// is taken without the loop having gone to sleep (the rules: http_spin_policy_test.cpp).
#include "http_loop.h"
#include "vnHttpPoller.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace {

// A socket pair whose server end the poller watches: each request that is delivered notes
// whether the loop was spinning when it came (caught by a spin) or had to be woken.
struct TWatched final : TVNPollClient
{
    explicit TWatched(TVNPoller& APoller)
        : Poller(APoller)
    {
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends), 0);
        Server = ends[0];
        Peer = ends[1];
        EXPECT_TRUE(Poller.Add(Server, this));
    }
    ~TWatched()
    {
        Poller.Remove(Server);
        ::close(Server);
        ::close(Peer);
    }
    void OnPollEvents(unsigned) override
    {
        char buffer[64];
        bool read = false;
        while (::recv(Server, buffer, sizeof buffer, MSG_DONTWAIT) > 0)
            read = true;
        if (!read)
            return;
        Caught.push_back(Poller.Spinning());
        // A handler's work: what pays for the spinning (a loaded machine's pauses count as
        // spinning in vain, so it is ample).
        QElapsedTimer work;
        work.start();
        while (work.nsecsElapsed() < 2 * 1000 * 1000) {
        }
        if (Next > 0) {
            --Next;
            EXPECT_EQ(::send(Peer, "x", 1, 0), 1);
        }
    }
    // Sends the first request.
    bool Request() { return ::send(Peer, "x", 1, 0) == 1; }

    TVNPoller& Poller;
    int Server = -1;
    int Peer = -1;
    std::vector<bool> Caught;
    int Next = 0;  // requests the client still sends, each as soon as the last one was delivered
};


} // namespace

// A client that sends its next request as soon as it has the answer to the last one (here: from
// the handler, so that each request is there before the loop looks again).
TEST(HttpBusyPoll, AClientThatComesBackAtOnceIsServedBySpinningNotByWakingTheLoop)
{
    for (const int window : {0, 1000 * 1000}) {
        TVNPoller poller;
        ASSERT_TRUE(poller.IsValid());
        poller.SetBusyPoll(window);
        TWatched watched(poller);
        watched.Next = 20;
        ASSERT_TRUE(watched.Request());
        ASSERT_TRUE(runLoopUntil([&] { return watched.Caught.size() == 21; }));
        int caught = 0;
        for (const bool c : watched.Caught)
            caught += c ? 1 : 0;
        if (window == 0) {
            EXPECT_EQ(caught, 0) << "without busy polling each request wakes the loop";
        } else {
            EXPECT_FALSE(watched.Caught[0]) << "the first request woke the loop";
            EXPECT_FALSE(watched.Caught[1]) << "one batch tells nothing about the next";
            EXPECT_EQ(caught, 19) << "after two quick ones the loop stays awake for the rest";
        }
        EXPECT_TRUE(runLoopUntil([&] { return !poller.Spinning(); })) << "and sleeps once they stop";
    }
}
