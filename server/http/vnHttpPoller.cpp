#include "vnHttpPoller.h"

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/epoll.h>
#include <unistd.h>

#include <cstdint>

namespace {

// Events taken per loop turn; more wait for the next turn, so timers and posted events keep
// their share under load.
constexpr int kBatch = 256;
// Held answers go out at the latest this long after the batch began.
constexpr qint64 kHoldNs = 1000 * 1000;

std::uint64_t token(int fd, unsigned generation)
{
    return (std::uint64_t(generation) << 32) | std::uint32_t(fd);
}

} // namespace

TVNPoller::TVNPoller(QObject* parent)
    : QObject(parent)
{
    FEpoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (FEpoll < 0)
        return;
    FNotifier = new QSocketNotifier(FEpoll, QSocketNotifier::Read, this);
    // The loop was asleep and woke for the epoll set (or found it ready during a spin).
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        if (Dispatch() > 0 && !FSpin->isActive() && FPolicy.StartSpin(FClock.nsecsElapsed()))
            FSpin->start();
    });
    FSpin = new QTimer(this);
    FSpin->setInterval(0);
    connect(FSpin, &QTimer::timeout, this, &TVNPoller::SpinTurn);
    FClock.start();
}

TVNPoller::~TVNPoller()
{
    delete FNotifier;
    if (FEpoll >= 0)
        ::close(FEpoll);
}

bool TVNPoller::Add(int fd, TVNPollClient* client)
{
    if (FEpoll < 0 || fd < 0)
        return false;
    if (size_t(fd) >= FSlots.size())
        FSlots.resize(size_t(fd) + 1 + size_t(fd) / 2);
    TSlot& slot = FSlots[size_t(fd)];
    slot.Client = client;
    ++slot.Generation;
    epoll_event event{};
    event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    event.data.u64 = token(fd, slot.Generation);
    if (::epoll_ctl(FEpoll, EPOLL_CTL_ADD, fd, &event) != 0) {
        slot.Client = nullptr;
        return false;
    }
    return true;
}

void TVNPoller::Remove(int fd)
{
    if (fd < 0 || size_t(fd) >= FSlots.size() || !FSlots[size_t(fd)].Client)
        return;
    TSlot& slot = FSlots[size_t(fd)];
    slot.Client = nullptr;
    ++slot.Generation;
    ::epoll_ctl(FEpoll, EPOLL_CTL_DEL, fd, nullptr);
}

// A client's handler may run the event loop (module code that pumps messages) and so come back
// here, or close and remove other clients of the same batch: each event is looked up again by
// descriptor and generation just before it is delivered.
int TVNPoller::Dispatch()
{
    epoll_event events[kBatch];
    const int n = ::epoll_wait(FEpoll, events, kBatch, 0);
    if (n <= 0)
        return 0;
    const qint64 start = FClock.nsecsElapsed();
    ++FDepth;
    int inputs = 0;
    for (int i = 0; i < n; ++i) {
        if (events[i].events & ~unsigned(EPOLLOUT))
            ++inputs;
        const std::uint64_t t = events[i].data.u64;
        const size_t fd = size_t(std::uint32_t(t));
        const unsigned generation = unsigned(t >> 32);
        if (fd >= FSlots.size())
            continue;
        TVNPollClient* client = FSlots[fd].Client;
        if (!client || FSlots[fd].Generation != generation)
            continue;
        try {
            if (i + 3 < n)
                Ahead(events[i + 3], 3);
            if (i + 2 < n)
                Ahead(events[i + 2], 2);
            if (i + 1 < n)
                Ahead(events[i + 1], 1);
            client->OnPollEvents(events[i].events);
        } catch (...) {
            --FDepth;
            EndBatch();
            throw;
        }
        if (!FHeld.empty() && FClock.nsecsElapsed() - start > kHoldNs)
            EndBatch();
    }
    --FDepth;
    EndBatch();
    FPolicy.Batch(start, FClock.nsecsElapsed(), inputs > 0);
    return inputs;
}

void TVNPoller::Ahead(const epoll_event& AEvent, int ATurnsAhead)
{
    // Plain input only: errors and hang-ups take the ordinary way.
    if ((AEvent.events & EPOLLIN) == 0 || (AEvent.events & (EPOLLERR | EPOLLHUP | EPOLLRDHUP)) != 0)
        return;
    const std::uint64_t t = AEvent.data.u64;
    const size_t fd = size_t(std::uint32_t(t));
    if (fd >= FSlots.size() || !FSlots[fd].Client || FSlots[fd].Generation != unsigned(t >> 32))
        return;
    FSlots[fd].Client->OnPollAhead(ATurnsAhead);
}

void TVNPoller::SetBusyPoll(int microseconds)
{
    FPolicy.SetWindow(qint64(qMax(0, microseconds)) * 1000);
    if (FPolicy.Window() == 0 && FSpin)
        FSpin->stop();
}

bool TVNPoller::Spinning() const
{
    return FSpin && FSpin->isActive();
}

// One turn of the spinning loop: deliver what is ready, or ask the policy whether to look again
// (room to write, which the peer's acknowledgements bring, is no request: the spin looks on).
void TVNPoller::SpinTurn()
{
    if (Dispatch() == 0 && !FPolicy.GoOn(FClock.nsecsElapsed()))
        FSpin->stop();
}

void TVNPoller::FlushAtBatchEnd(int fd)
{
    if (fd >= 0 && size_t(fd) < FSlots.size() && FSlots[size_t(fd)].Client)
        FHeld.push_back(token(fd, FSlots[size_t(fd)].Generation));
}

// Each held client once, as registered; one closed meanwhile (or its descriptor reused) is
// skipped. Writes the clients make from here go out at once, unless an outer batch still runs.
void TVNPoller::EndBatch()
{
    while (!FHeld.empty()) {
        std::vector<std::uint64_t> held;
        held.swap(FHeld);
        for (const std::uint64_t t : held) {
            const size_t fd = size_t(std::uint32_t(t));
            if (fd < FSlots.size() && FSlots[fd].Client && FSlots[fd].Generation == unsigned(t >> 32))
                FSlots[fd].Client->OnBatchEnd();
        }
    }
}
