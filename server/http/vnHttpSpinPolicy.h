// When the poller keeps the loop turning after a batch instead of letting it sleep (busy
// polling), and for how long. Pure bookkeeping over times the caller passes in (nanoseconds of
// one monotonic clock), so the rules can be tested without a loop or a clock.
//
// A spin pays off only when the next request comes soon: the loop then takes it without the
// processor having to be woken, which on a virtual machine costs tens of microseconds of each
// round trip. Three rules keep it from costing more than it brings:
//   - a spin starts only after a request that came within a quarter of the window of the one
//     before it: a client that comes back that quickly is one a spin catches, and the rest of
//     the window rides out its occasional stalls. Clients that come back slowly never start one
//     (a spin that ends before their request comes only costs the processor's time);
//   - the time spent spinning in vain stays under kSpinPerWork times the time spent delivering
//     batches (both decay by half every kPeriodNs), so a server at a light load does not spend
//     a core looking for work: its spinning is bounded by what it does;
//   - a spin that ends without having caught anything makes the next ones rarer: the next 1,
//     3, 7, ... at most kMaxSkip chances to spin are let go, until a spin catches a batch again.
#pragma once

#include <QtGlobal>

#include <limits>

class TVNSpinPolicy
{
public:
    static constexpr qint64 kPeriodNs = 100 * 1000 * 1000;
    static constexpr int kSpinPerWork = 2;
    static constexpr int kMaxSkip = 63;

    // How long a spin waits for the next request (0: never spin).
    void SetWindow(qint64 ANs);
    qint64 Window() const { return FWindow; }

    // A batch was delivered from AStart to AEnd; AInput: it held more than room to write (a
    // request, a peer's end). Only such batches are what a spin waits for: output room comes
    // with the peer's acknowledgements of what was sent and says nothing of its next request.
    void Batch(qint64 AStart, qint64 AEnd, bool AInput = true);
    // After a batch the loop was woken for: whether to spin from ANow on.
    bool StartSpin(qint64 ANow);
    // During a spin that caught nothing for a turn: whether to go on (within the window after
    // the last request, and within the budget); false ends the spin.
    bool GoOn(qint64 ANow);
    // Whether a spin is under way.
    bool Spinning() const { return FSpinMark != kNever; }

private:
    void Decay(qint64 ANow);
    // The spin's time since it was last counted, up to ANow, is time spent in vain.
    void CountIdle(qint64 ANow);
    bool WithinBudget() const { return FIdle <= kSpinPerWork * FWork; }
    void EndSpin();

    static constexpr qint64 kNever = std::numeric_limits<qint64>::min() / 2;

    qint64 FWindow = 0;
    qint64 FLastEnd = kNever;   // end of the last batch with input
    qint64 FLastGap = -1;       // from the end of the input batch before the last one to its start
    qint64 FPeriodStart = 0;
    qint64 FWork = 0;           // time delivering batches, decayed
    qint64 FIdle = 0;           // time spinning in vain, decayed (counted as it goes, so a long
                                // spin decays with the work it catches)
    qint64 FSpinMark = kNever;  // a spin is under way, its time counted up to here
    bool FCaught = false;       // the spin under way has caught a batch
    int FMisses = 0;            // spins in a row that caught nothing
    int FSkip = 0;              // chances to spin still to be let go
};
