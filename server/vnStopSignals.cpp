/*
 * Turns a stop signal into one callback on the event loop through a pipe, with an alarm as the
 * time limit. The handler records the signal in gSignal, which the later calls read to end the
 * process by that same signal.
 */
#include "vnStopSignals.h"

#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int gPipe[2] = {-1, -1};
volatile sig_atomic_t gSignal = 0;

// Ends the process now by ASignal's default action (async-signal-safe calls only).
void dieBy(int ASignal)
{
    ::signal(ASignal, SIG_DFL);
    // A signal is blocked while its own handler runs; without unblocking it, raise would only
    // leave it pending.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, ASignal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(ASignal);
}

void onStopSignal(int ASignal)
{
    if (gSignal != 0) {
        dieBy(ASignal);
        return;
    }
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    gSignal = ASignal;
    ::alarm(kStopGraceSec);
    const char byte = char(ASignal);
    [[maybe_unused]] const ssize_t written = ::write(gPipe[1], &byte, 1);
    errno = saved;
}

void onStopTimeout(int)
{
    // SIGTERM stands in when an alarm arrives without a stop signal before it.
    dieBy(gSignal != 0 ? int(gSignal) : SIGTERM);
}

void install(int ASignal, void (*AHandler)(int))
{
    struct sigaction action = {};
    action.sa_handler = AHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(ASignal, &action, nullptr);
}

} // namespace

void vnWatchStopSignals(bool AWithInterrupt, std::function<void()> AStop)
{
    if (gPipe[0] >= 0 || ::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Needs the application object to exist, since the notifier registers with the thread's event
    // dispatcher.
    auto* notifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, stop = std::move(AStop)] {
        char bytes[16];
        while (::read(gPipe[0], bytes, sizeof bytes) > 0) {
        }
        // One stop; a second signal is the handler's own business.
        notifier->setEnabled(false);
        stop();
    });
    // Installed first, so the alarm a stop signal starts already has its handler.
    install(SIGALRM, onStopTimeout);
    install(SIGTERM, onStopSignal);
    if (AWithInterrupt)
        install(SIGINT, onStopSignal);
}

int vnStopSignal()
{
    return gSignal;
}

void vnRaiseStopSignal()
{
    if (gSignal == 0)
        return;
    ::alarm(0);
    dieBy(gSignal);
}
