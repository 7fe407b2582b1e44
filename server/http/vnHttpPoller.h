// One epoll set for the client sockets of a listener, watched by the Qt event loop through a
// single socket notifier. The loop's own dispatcher then looks at one descriptor however many
// clients are connected: an idle connection costs nothing per loop turn, and a ready one is
// found without a walk over all of them.
#pragma once

#include <QObject>

#include <vector>

class QSocketNotifier;

// What a watched descriptor calls back.
class TVNPollClient
{
public:
    // The epoll event bits that were reported (EPOLLIN, EPOLLOUT, EPOLLRDHUP, EPOLLERR, EPOLLHUP).
    virtual void OnPollEvents(unsigned events) = 0;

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

private:
    void Dispatch();

    struct TSlot
    {
        TVNPollClient* Client = nullptr;
        unsigned Generation = 0;  // tells a reused descriptor from the one an event was meant for
    };

    int FEpoll = -1;
    QSocketNotifier* FNotifier = nullptr;
    std::vector<TSlot> FSlots;  // by descriptor
};
