// One epoll set for the client sockets of a listener, watched by the Qt event loop through a
// single socket notifier. The loop's own dispatcher then looks at one descriptor however many
// clients are connected: an idle connection costs nothing per loop turn, and a ready one is
// found without a walk over all of them.
//
// After a batch the poller may keep the loop turning for a short while, looking again each turn,
// before the loop is let sleep (SetBusyPoll; when and how long: vnHttpSpinPolicy.h). A client
// that answers quickly then finds the server awake, and its next request does not wait for the
// processor to be woken.
#pragma once

#include "vnHttpSpinPolicy.h"

#include <QElapsedTimer>
#include <QObject>

#include <cstdint>
#include <vector>

class QSocketNotifier;
class QTimer;

// What a watched descriptor calls back.
class TVNPollClient
{
public:
    // The epoll event bits that were reported (EPOLLIN, EPOLLOUT, EPOLLRDHUP, EPOLLERR, EPOLLHUP).
    virtual void OnPollEvents(unsigned events) = 0;
    // The batch that asked for it (FlushAtBatchEnd) is over: output held back may go now.
    virtual void OnBatchEnd() {}
    // Input is reported for this client later in the same batch, ATurnsAhead (1 to 3) turns
    // after the client about to be handled: a chance to read ahead and start fetching what
    // handling the input will need, so that the fetch overlaps the other clients' handling (the
    // farthest turn ahead what is found without a load, each nearer turn what that points to).
    // OnPollEvents follows with the same bits unless the client is removed meanwhile.
    virtual void OnPollAhead(int ATurnsAhead) { (void)ATurnsAhead; }

protected:
    ~TVNPollClient() = default;
};

class TVNPoller : public QObject
{
    Q_OBJECT

public:
    explicit TVNPoller(QObject* parent = nullptr);
    ~TVNPoller() override;

    bool IsValid() const { return FEpoll >= 0; }
    // Watches fd edge-triggered for input, output and the peer's end of input. False when the
    // kernel refuses (the client is then not watched).
    bool Add(int fd, TVNPollClient* client);
    // Stops watching fd; events of it still in a batch being delivered are dropped. Call before
    // the descriptor is closed.
    void Remove(int fd);

    // A batch of events is being delivered. Answers written meanwhile are held back and sent
    // together when it ends: one wake-up of a client that waits on many connections instead
    // of one per answer. A batch whose handlers run long lets what it holds go early.
    bool InBatch() const { return FDepth > 0; }
    // fd's client hears OnBatchEnd when the current batch ends (or sooner, see InBatch).
    void FlushAtBatchEnd(int fd);

    // Microseconds the loop keeps turning without sleep after the last batch, looking for the
    // next one (0: never; the loop sleeps as soon as nothing is ready).
    void SetBusyPoll(int microseconds);
    // Whether the loop is kept turning now (for tests).
    bool Spinning() const;

private:
    // Delivers what is ready; the number of events delivered that were more than room to write
    // (input, the peer's end, an error).
    int Dispatch();
    void EndBatch();
    void SpinTurn();
    // Offers the client of a later event of the batch to read ahead (OnPollAhead).
    void Ahead(const struct epoll_event& AEvent, int ATurnsAhead);

    struct TSlot
    {
        TVNPollClient* Client = nullptr;
        unsigned Generation = 0;  // tells a reused descriptor from the one an event was meant for
    };

    int FEpoll = -1;
    QSocketNotifier* FNotifier = nullptr;
    std::vector<TSlot> FSlots;  // by descriptor
    int FDepth = 0;             // batches being delivered (a handler may run the loop again)
    std::vector<std::uint64_t> FHeld;  // tokens of the clients that wait for the batch's end

    // Busy polling: a zero-interval timer keeps the loop turning (timers, posted events and the
    // listener still get theirs) while the policy says so.
    QTimer* FSpin = nullptr;
    QElapsedTimer FClock;
    TVNSpinPolicy FPolicy;
};
