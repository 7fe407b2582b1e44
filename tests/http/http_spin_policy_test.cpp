// When the poller spins after a batch: only after a batch that a spin would have caught, only
// within the window of the last batch, and never for longer in vain than four times the work.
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
};

void play(const char* AName, qint64 AWindow, const std::vector<TStep>& ASteps)
{
    TVNSpinPolicy policy;
    policy.SetWindow(AWindow);
    for (size_t i = 0; i < ASteps.size(); ++i) {
        const TStep& s = ASteps[i];
        if (s.Kind == TStep::Batch) {
            policy.Batch(s.At, s.At + s.Work);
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
    play("a batch 2 ms after the one before", 1000 * us,
         {{S::Batch, 0, 20 * us}, {S::Batch, 2020 * us, 20 * us}, {S::Start, 2040 * us, 0, false}});
    play("busy polling off", 0,
         {{S::Batch, 0, 20 * us}, {S::Batch, 30 * us, 20 * us}, {S::Start, 50 * us, 0, false}});
}

TEST(HttpSpinPolicy, ASpinLastsTheWindowAfterItsLastBatchAndNoLongerInVainThanFourTimesTheWork)
{
    using S = TStep;
    // Plenty of work behind it: the window ends the spin, and every batch it catches renews it.
    play("the window", 1000 * us,
         {{S::Batch, 0, 400 * us}, {S::Batch, 450 * us, 400 * us}, {S::Start, 850 * us, 0, true},
          {S::GoOn, 1500 * us, 0, true}, {S::Batch, 1600 * us, 10 * us}, {S::GoOn, 2500 * us, 0, true},
          {S::GoOn, 2611 * us, 0, false}, {S::GoOn, 2612 * us, 0, false}});
    // 20 µs of work pays for 80 µs of looking, though the window is longer.
    play("the budget", 1000 * us,
         {{S::Batch, 0, 10 * us}, {S::Batch, 20 * us, 10 * us}, {S::Start, 30 * us, 0, true},
          {S::GoOn, 100 * us, 0, true}, {S::GoOn, 115 * us, 0, false},
          // spent: the next quick batch does not spin, until work has paid for it again
          {S::Batch, 150 * us, 1 * us}, {S::Start, 151 * us, 0, false},
          {S::Batch, 160 * us, 100 * us}, {S::Start, 260 * us, 0, true}});
    // What it spent long ago no longer counts: both sums halve every 100 ms.
    play("the budget recovers", 1000 * us,
         {{S::Batch, 0, 10 * us}, {S::Batch, 20 * us, 10 * us}, {S::Start, 30 * us, 0, true},
          {S::GoOn, 500 * us, 0, false},
          {S::Batch, 2000000 * us, 10 * us}, {S::Batch, 2000020 * us, 10 * us},
          {S::Start, 2000030 * us, 0, true}});
}

// A client that comes back 30 µs after each 20 µs answer, for two seconds: the spin never ends,
// though it has looked in vain for longer than four times the work of the last 100 ms by far.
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
