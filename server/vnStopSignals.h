// A clean stop on SIGTERM (and on SIGINT for a headless server started from a terminal).
//
// The handler does no work: it writes the signal's number into a pipe that the event loop
// watches, and the loop runs the same quit as the manager's "end" command (listener closed,
// every live instance's snapshot written, instances released). When the process has finished
// that, vnRaiseStopSignal ends it with the signal's default action, so a watchdog, systemd or a
// shell sees it killed by that signal, as before the stop was clean.
//
// The stop is bounded: a handler that never returns holds the loop, so kStopGraceSec after the
// signal the process ends by the signal's default action anyway (from SIGALRM), without its
// snapshots. A second signal during the stop ends it at once.
#pragma once

#include <functional>

constexpr unsigned kStopGraceSec = 8;

// Installs the handlers; AStop runs on the event loop when one of the signals came.
void vnWatchStopSignals(bool AWithInterrupt, std::function<void()> AStop);
// The signal that asked for the stop, 0 when none did.
int vnStopSignal();
// Ends the process by the stop signal's default action when a signal asked for the stop;
// returns when none did.
void vnRaiseStopSignal();
