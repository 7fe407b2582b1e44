// When the poller keeps the loop turning after a batch instead of letting it sleep (busy
// polling), and for how long. Pure bookkeeping over times the caller passes in (nanoseconds of
// one monotonic clock), so the rules can be tested without a loop or a clock.
//
// A spin pays off only when the next request comes soon: the loop then takes it without the
// processor having to be woken, which on a virtual machine costs tens of microseconds of each
// round trip. Two rules keep it from costing more than it brings:
//   - a spin starts only after a batch that came within the window of the batch before it, that
//     is, one a spin would have caught; clients that come back slowly never start one;
//   - the time spent spinning in vain stays under kSpinPerWork times the time spent delivering
//     batches (both decay by half every kPeriodNs), so a server at a light load does not spend
//     a core looking for work: its spinning is bounded by what it does.
#pragma once

#include <QtGlobal>

#include <limits>

class TVNSpinPolicy
{
public:
    static constexpr qint64 kPeriodNs = 100 * 1000 * 1000;
    static constexpr int kSpinPerWork = 4;

    // How long a spin waits for the next batch (0: never spin).
    void SetWindow(qint64 ANs);
    qint64 Window() const { return FWindow; }

    // A batch was delivered from AStart to AEnd.
    void Batch(qint64 AStart, qint64 AEnd);
    // After a batch the loop was woken for: whether to spin from ANow on.
    bool StartSpin(qint64 ANow);
    // During a spin that caught nothing for a turn: whether to go on (within the window of the
    // last batch and the budget); false ends the spin.
    bool GoOn(qint64 ANow);
    // Whether a spin is under way.
    bool Spinning() const { return FSpinMark != kNever; }

private:
    void Decay(qint64 ANow);
    // The spin's time since it was last counted, up to ANow, is time spent in vain.
    void CountIdle(qint64 ANow);
    bool WithinBudget() const { return FIdle <= kSpinPerWork * FWork; }

    static constexpr qint64 kNever = std::numeric_limits<qint64>::min() / 2;

    qint64 FWindow = 0;
    qint64 FLastEnd = kNever;   // end of the last batch
    qint64 FLastGap = -1;       // from the end of the batch before the last one to its start
    qint64 FPeriodStart = 0;
    qint64 FWork = 0;           // time delivering batches, decayed
    qint64 FIdle = 0;           // time spinning in vain, decayed (counted as it goes, so a long
                                // spin decays with the work it catches)
    qint64 FSpinMark = kNever;  // a spin is under way, its time counted up to here
};
