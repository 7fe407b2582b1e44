// The watchdog: keeps the program folder's VornaServer running on machines without a service
// manager. It starts the server with the given arguments and starts it again after it died (a
// module's crash, kill -9), at once after a stable run and with a growing pause in a crash loop.
//   SIGTERM, SIGINT, SIGQUIT  stop the server with the same signal, then end the watchdog
//   SIGHUP                    restart the server now (what the restart command asks for)
//   SIGUSR1, SIGUSR2          passed on to the server
// A server that ends with exit code 0 ended on purpose (Exit, a manager's command, idle end):
// the watchdog ends with it.
#pragma once

#include <string>
#include <vector>

// The child sees the watchdog's process id in this variable, and so does every program the
// server starts (the restart program).
constexpr const char* kVnWatchdogPidVariable = "VORNA_WATCHDOG_PID";

struct TVnWatchdogTiming
{
    long long FirstDelayMs = 250;    // pause before starting again after a death
    long long MaxDelayMs = 30000;    // longest pause in a crash loop
    long long StableRunMs = 10000;   // a run this long resets the pause
    long long StopGraceMs = 10000;   // time the server gets to end after a stop signal
};

// Runs until stopped; returns the watchdog's exit code.
int vnRunWatchdog(const std::string& AFolder, const std::vector<std::string>& AServerArgs,
                  const TVnWatchdogTiming& ATiming = TVnWatchdogTiming());
