/*
 * Charges idle spin time against delivery time; FSpinMark is both the spin flag and the point up
 * to which idle time is counted.
 */
#include "vnHttpSpinPolicy.h"

#include <algorithm>

void TVNSpinPolicy::SetWindow(qint64 ANs)
{
    FWindow = std::max<qint64>(0, ANs);
    if (FWindow == 0)
        FSpinMark = kNever;
}

void TVNSpinPolicy::Batch(qint64 AStart, qint64 AEnd, bool AInput)
{
    Decay(AStart);
    FWork += AEnd - AStart;
    if (Spinning()) {
        // Charged before the mark jumps to AEnd, or this idle stretch would be lost.
        CountIdle(AStart);
        FSpinMark = AEnd;
        FCaught = FCaught || AInput;
    }
    if (!AInput)
        return;
    FLastGap = FLastEnd == kNever ? -1 : AStart - FLastEnd;
    FLastEnd = AEnd;
}

bool TVNSpinPolicy::StartSpin(qint64 ANow)
{
    Decay(ANow);
    if (FWindow == 0 || Spinning() || FLastGap < 0 || FLastGap > FWindow / 4 || !WithinBudget())
        return false;
    if (FSkip > 0) {
        --FSkip;
        return false;
    }
    FSpinMark = ANow;
    FCaught = false;
    return true;
}

bool TVNSpinPolicy::GoOn(qint64 ANow)
{
    if (!Spinning())
        return false;
    Decay(ANow);
    CountIdle(ANow);
    // Batches without input leave FLastEnd alone, so they don't extend the window.
    if (ANow - FLastEnd <= FWindow && WithinBudget())
        return true;
    EndSpin();
    return false;
}

void TVNSpinPolicy::EndSpin()
{
    FSpinMark = kNever;
    if (FCaught) {
        FMisses = 0;
        return;
    }
    FMisses = std::min(FMisses + 1, 6);
    // Three misses in a row skip (1 << 3) - 1 = 7 chances; six reach 63.
    FSkip = std::min((1 << FMisses) - 1, kMaxSkip);
}

void TVNSpinPolicy::CountIdle(qint64 ANow)
{
    FIdle += std::max<qint64>(0, ANow - FSpinMark);
    FSpinMark = std::max(FSpinMark, ANow);
}

// Both sums lose half their weight each period, so the budget follows the recent load.
void TVNSpinPolicy::Decay(qint64 ANow)
{
    const qint64 periods = (ANow - FPeriodStart) / kPeriodNs;
    if (periods <= 0)
        return;
    // Only whole periods are consumed: after 250 ms the start moves 200 ms and both sums are
    // quartered.
    FPeriodStart += periods * kPeriodNs;
    // Shifting by 64 or more would be undefined, hence the cap.
    const int shift = int(std::min<qint64>(periods, 62));
    FWork >>= shift;
    FIdle >>= shift;
}
