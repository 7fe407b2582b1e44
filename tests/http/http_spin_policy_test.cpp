// When the poller spins after a batch: only after a batch that a spin would have caught, only
// within the window of the last batch, never for longer in vain than twice the work, and more
// rarely after spins that caught nothing.
#include "vnHttpSpinPolicy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr qint64 us = 1000;  // the policy counts nanoseconds

// One step of a scenario: a batch from At to At + Work, or a look at the policy at At.
struct TStep
{
    enum { Batch, Start, GoOn } Kind;
    qint64 At;
    qint64 Work = 0;     // Batch: how long it took
    bool Expect = false;  // Start, GoOn: the policy's answer
    bool Input = true;    // Batch: it held a request (not only room to write)
};

void play(const char* AName, qint64 AWindow, const std::vector<TStep>& ASteps)
{
    TVNSpinPolicy policy;
    policy.SetWindow(AWindow);
    for (size_t i = 0; i < ASteps.size(); ++i) {
        const TStep& s = ASteps[i];
        if (s.Kind == TStep::Batch) {
            policy.Batch(s.At, s.At + s.Work, s.Input);
            continue;
        }
        const bool got = s.Kind == TStep::Start ? policy.StartSpin(s.At) : policy.GoOn(s.At);
        EXPECT_EQ(got, s.Expect) << AName << ", step " << i;
        EXPECT_EQ(policy.Spinning(), got || (s.Kind == TStep::Start && policy.Spinning()))
            << AName << ", step " << i;
    }
}

} // namespace

TEST(HttpSpinPolicy, SpinsStartAfterABatchThatASpinWouldHaveCaught)
{
    using S = TStep;
    play("the first batch: nothing to go by", 1000 * us,
         {{S::Batch, 0, 20 * us}, {S::Start, 20 * us, 0, false}});
    play("a batch 50 µs after the one before", 1000 * us,
         {{S::Batch, 0, 20 * us}, {S::Batch, 70 * us, 20 * us}, {S::Start, 90 * us, 0, true}});
    play("a batch 400 µs after the one before: within the window, not within its quarter", 1000 * us,
         {{S::Batch, 0, 20 * us}, {S::Batch, 420 * us, 20 * us}, {S::Start, 440 * us, 0, false}});
    play("a batch 2 ms after the one before", 1000 * us,
         {{S::Batch, 0, 20 * us}, {S::Batch, 2020 * us, 20 * us}, {S::Start, 2040 * us, 0, false}});
    play("room to write 50 µs after a request", 1000 * us,
         {{S::Batch, 0, 20 * us}, {S::Batch, 70 * us, 5 * us, false, false}, {S::Start, 75 * us, 0, false}});
    play("busy polling off", 0,
         {{S::Batch, 0, 20 * us}, {S::Batch, 30 * us, 20 * us}, {S::Start, 50 * us, 0, false}});
}

TEST(HttpSpinPolicy, ASpinLastsTheWindowAfterItsLastBatchAndNoLongerInVainThanTwiceTheWork)
{
    using S = TStep;
    // Plenty of work behind it: the window ends the spin, and every batch it catches renews it.
    play("the window", 1000 * us,
         {{S::Batch, 0, 600 * us}, {S::Batch, 650 * us, 600 * us}, {S::Start, 1250 * us, 0, true},
          {S::GoOn, 1900 * us, 0, true}, {S::Batch, 2000 * us, 10 * us}, {S::GoOn, 2900 * us, 0, true},
          {S::GoOn, 3011 * us, 0, false}, {S::GoOn, 3012 * us, 0, false}});
    // Room to write (the peer's acknowledgements) is no request: it does not renew the window.
    play("room to write", 1000 * us,
         {{S::Batch, 0, 400 * us}, {S::Batch, 450 * us, 400 * us}, {S::Start, 850 * us, 0, true},
          {S::Batch, 1700 * us, 10 * us, false, false}, {S::GoOn, 1849 * us, 0, true},
          {S::GoOn, 1851 * us, 0, false}});
    // 30 µs of work pays for 60 µs of looking, though the window is longer.
    play("the budget", 1000 * us,
         {{S::Batch, 0, 10 * us}, {S::Batch, 20 * us, 10 * us}, {S::Start, 30 * us, 0, true},
          {S::Batch, 40 * us, 10 * us}, {S::GoOn, 90 * us, 0, true}, {S::GoOn, 105 * us, 0, false},
          // spent: the next quick batch does not spin, until work has paid for it again
          {S::Batch, 200 * us, 1 * us}, {S::Start, 201 * us, 0, false},
          {S::Batch, 210 * us, 100 * us}, {S::Start, 310 * us, 0, true}});
    // What it spent long ago no longer counts: both sums halve every 100 ms.
    play("the budget recovers", 1000 * us,
         {{S::Batch, 0, 10 * us}, {S::Batch, 20 * us, 10 * us}, {S::Start, 30 * us, 0, true},
          {S::Batch, 40 * us, 10 * us}, {S::GoOn, 500 * us, 0, false},
          {S::Batch, 2000000 * us, 10 * us}, {S::Batch, 2000020 * us, 10 * us},
          {S::Start, 2000030 * us, 0, true}});
}

// A client that comes back 30 µs after each 20 µs answer, for two seconds: the spin never ends,
// though it has looked in vain for longer than twice the work of the last 100 ms by far.
TEST(HttpSpinPolicy, ASpinThatKeepsCatchingGoesOnForAsLongAsItsCatchesPayForIt)
{
    TVNSpinPolicy policy;
    policy.SetWindow(1000 * us);
    policy.Batch(0, 20 * us);
    policy.Batch(50 * us, 70 * us);
    ASSERT_TRUE(policy.StartSpin(70 * us));
    int ended = 0;
    for (qint64 t = 100 * us; t < 2000000 * us; t += 50 * us) {
        ended += policy.GoOn(t - 15 * us) ? 0 : 1;
        policy.Batch(t, t + 20 * us);
    }
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(policy.Spinning());
}

// A client that comes back 300 µs after each 20 µs answer (within a quarter of a 2 ms window):
// the budget (twice the work) ends every spin before the request comes. Such spins make the
// next ones rarer, 1, 3, 7 ... 63 chances let go after each, and one that catches starts over.
TEST(HttpSpinPolicy, SpinsThatCatchNothingBecomeRarer)
{
    TVNSpinPolicy policy;
    policy.SetWindow(2000 * us);
    qint64 t = 0;
    const auto batch = [&] {
        policy.Batch(t, t + 20 * us);
        t += 20 * us;
    };
    batch();
    std::string spins;  // per batch: '+' a spin started, '.' none
    for (int i = 0; i < 20; ++i) {
        t += 300 * us;
        batch();
        const bool started = policy.StartSpin(t);
        spins += started ? '+' : '.';
        if (started)
            for (qint64 at = t + 10 * us; policy.GoOn(at); at += 10 * us) {
            }
    }
    EXPECT_EQ(spins, "+.+...+.......+.....");

    // A spin that catches a batch forgets the misses: the chance after it is taken.
    TVNSpinPolicy fresh;
    fresh.SetWindow(2000 * us);
    fresh.Batch(0, 20 * us);
    fresh.Batch(320 * us, 340 * us);
    ASSERT_TRUE(fresh.StartSpin(340 * us));
    qint64 at = 350 * us;
    while (fresh.GoOn(at))
        at += 10 * us;  // in vain: the budget ends it
    fresh.Batch(640 * us, 660 * us);
    EXPECT_FALSE(fresh.StartSpin(660 * us)) << "the chance after a spin in vain is let go";
    fresh.Batch(700 * us, 720 * us);
    ASSERT_TRUE(fresh.StartSpin(720 * us));
    fresh.Batch(750 * us, 770 * us);  // caught
    for (at = 780 * us; fresh.GoOn(at); at += 10 * us) {
    }
    fresh.Batch(at + 10 * us, at + 2010 * us);  // work enough to pay for the next spin
    EXPECT_TRUE(fresh.StartSpin(at + 2010 * us));
}
