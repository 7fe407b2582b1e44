// After a batch the poller keeps the loop turning for a while, so that a client's next request
// is taken without the loop having gone to sleep; spins that catch nothing become rarer.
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
        if (read)
            Caught.push_back(Poller.Spinning());
    }
    // Sends one request and runs the loop until it was delivered; whether a spin caught it.
    bool Request()
    {
        const size_t before = Caught.size();
        EXPECT_EQ(::send(Peer, "x", 1, 0), 1);
        QElapsedTimer clock;
        clock.start();
        while (Caught.size() == before && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_GT(Caught.size(), before) << "the request was delivered";
        return Caught.size() > before && Caught.back();
    }

    TVNPoller& Poller;
    int Server = -1;
    int Peer = -1;
    std::vector<bool> Caught;
};

bool runUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

TEST(HttpBusyPoll, ARequestSoonAfterABatchIsCaughtBySpinningAndNoneIsWithoutIt)
{
    TVNPoller poller;
    ASSERT_TRUE(poller.IsValid());
    TWatched watched(poller);

    poller.SetBusyPoll(0);
    EXPECT_FALSE(watched.Request());
    EXPECT_FALSE(poller.Spinning()) << "without busy polling the loop sleeps after a batch";

    poller.SetBusyPoll(10 * 1000 * 1000);  // a window no test step outlasts
    EXPECT_FALSE(watched.Request()) << "the first request wakes the loop";
    EXPECT_TRUE(poller.Spinning());
    EXPECT_TRUE(watched.Request()) << "the next one finds it still looking";
    EXPECT_TRUE(watched.Request());

    poller.SetBusyPoll(0);
    EXPECT_FALSE(poller.Spinning()) << "turning it off stops a spin under way";
    EXPECT_FALSE(watched.Request());
}

TEST(HttpBusyPoll, SpinsThatCatchNothingBecomeRarerUntilOneCatchesARequest)
{
    TVNPoller poller;
    ASSERT_TRUE(poller.IsValid());
    TWatched watched(poller);
    poller.SetBusyPoll(300 * 1000);
    const auto spunAfter = [&] {
        EXPECT_FALSE(watched.Request());
        return poller.Spinning();
    };
    const auto waitOut = [&] { EXPECT_TRUE(runUntil([&] { return !poller.Spinning(); })); };

    ASSERT_TRUE(spunAfter());
    waitOut();  // one spin in vain: the next batch still spins
    ASSERT_TRUE(spunAfter());
    waitOut();  // two in a row: the next two batches do not
    EXPECT_FALSE(spunAfter());
    EXPECT_FALSE(spunAfter());
    ASSERT_TRUE(spunAfter());
    EXPECT_TRUE(watched.Request()) << "this spin catches a request";
    waitOut();
    EXPECT_TRUE(spunAfter()) << "which clears the misses: the next batch spins at once";
    waitOut();
}
