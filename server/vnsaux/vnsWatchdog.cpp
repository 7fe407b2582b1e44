/*
 * Keeps one server process running by a single loop in Run, which starts the child when its time
 * has come, waits for a signal with a timeout, and acts on what came. The signals are blocked
 * before the first fork and stay blocked, so none is lost between two waits. FChild tells whether
 * a server runs, while FStopping and FRestartAsked decide how its end is read: as the end of the
 * watchdog, as a wanted restart or as a crash. After a crash NextDelay sets how long the loop
 * waits before Start runs again.
 */
#include "vnsWatchdog.h"

#include "vnsProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The same signals that Run sets to their default action. One waited for but not blocked would
// take its default action instead of reaching the loop.
sigset_t watchedSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGUSR1, SIGUSR2, SIGCHLD})
        sigaddset(&set, s);
    return set;
}

// Takes the raw status from waitpid. The exit code has a meaning only when no signal ended the
// process, so that case is tested first: kill -9 gives "killed by signal 9", a failed exec in
// Start "exited with code 127".
std::string describeEnd(int AStatus)
{
    if (WIFSIGNALED(AStatus))
        return std::string("killed by signal ") + std::to_string(WTERMSIG(AStatus)) + " ("
            + strsignal(WTERMSIG(AStatus)) + ")";
    return "exited with code " + std::to_string(WEXITSTATUS(AStatus));
}

// Two decimals keep the shortest pauses readable: 250 becomes "0.25 s", 30000 becomes "30.00 s".
std::string seconds(long long AMs)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", double(AMs) / 1000.0);
    return text;
}

class TWatchdog
{
public:
    TWatchdog(const std::string& AFolder, const std::vector<std::string>& AArgs, const TVnWatchdogTiming& ATiming)
        : FFolder(AFolder), FArgs(AArgs), FTiming(ATiming), FSignals(watchedSignals())
    {
    }

    int Run()
    {
        // Signals are taken one at a time from the queue, never in a handler. An ignored signal
        // (nohup, a parent that ignores SIGCHLD) would never reach the queue: default them first.
        for (int s : {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGUSR1, SIGUSR2, SIGCHLD})
            ::signal(s, SIG_DFL);
        // Must come before the first fork: a server that dies at once then leaves SIGCHLD pending
        // until the loop waits. The former mask is kept for the child.
        sigprocmask(SIG_BLOCK, &FSignals, &FOldMask);
        vnLog("watchdog " + std::to_string(::getpid()) + " for " + FFolder + "VornaServer");
        long long nextStart = vnNowMs();
        for (;;) {
            const long long now = vnNowMs();
            if (FChild <= 0 && !FStopping && now >= nextStart)
                Start();
            // An idle wake-up each second while the server runs; a signal ends the wait sooner.
            long long waitMs = 1000;
            if (FChild <= 0 && !FStopping)
                waitMs = std::max(0LL, nextStart - now);
            // Wakes in time for the kill: with 400 ms of grace left the wait is 400 ms, not 1000.
            // A passed deadline gives 0, since a negative timeout would be refused.
            if (FStopping && FChild > 0)
                waitMs = std::max(0LL, std::min(waitMs, FStopDeadline - now));
            timespec timeout{time_t(waitMs / 1000), long(waitMs % 1000) * 1000000L};
            siginfo_t info{};
            // Returns -1 on a timeout but also when interrupted, so the kill branch below looks at
            // the clock again.
            const int signal = sigtimedwait(&FSignals, &info, &timeout);

            if (signal == SIGTERM || signal == SIGINT || signal == SIGQUIT) {
                if (!FStopping)
                    vnLog(std::string("stopping on ") + strsignal(signal));
                // Never reset: from here on the server is not started again. A repeated stop
                // signal is passed on too and renews the deadline.
                FStopping = true;
                if (FChild <= 0)
                    return 0;
                ::kill(FChild, signal);
                FStopDeadline = vnNowMs() + FTiming.StopGraceMs;
            } else if (signal == SIGHUP) {
                if (FChild > 0 && !FStopping) {
                    vnLog("restart asked for: stopping server " + std::to_string(FChild));
                    // Lets the SIGCHLD branch tell this end from a deliberate one, even if the
                    // server exits with code 0.
                    FRestartAsked = true;
                    ::kill(FChild, SIGTERM);
                } else if (!FStopping) {
                    // No server runs, so the request cuts the current pause short. FDelay stays,
                    // and another early death goes on doubling it.
                    nextStart = vnNowMs();
                }
            } else if (signal == SIGUSR1 || signal == SIGUSR2) {
                if (FChild > 0)
                    ::kill(FChild, signal);
            } else if (signal == SIGCHLD) {
                int status = 0;
                pid_t pid;
                // Several deaths can merge into one pending SIGCHLD, so everything that has ended
                // is collected here. Children other than the server are reaped and ignored.
                while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
                    if (pid != FChild)
                        continue;
                    // Cleared at once, because the system may give a reaped process id to another
                    // process, which a later kill would hit.
                    FChild = -1;
                    // Tested before the exit code: during a stop any end will do, also a crash or
                    // the SIGKILL below.
                    if (FStopping) {
                        vnLog("server " + std::to_string(pid) + " " + describeEnd(status) + "; watchdog ends");
                        return 0;
                    }
                    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !FRestartAsked) {
                        vnLog("server " + std::to_string(pid) + " ended normally; watchdog ends");
                        return 0;
                    }
                    nextStart = vnNowMs() + NextDelay(pid, status);
                }
            } else if (signal < 0 && FStopping && FChild > 0 && vnNowMs() >= FStopDeadline) {
                vnLog("server " + std::to_string(FChild) + " did not stop in time: killing it");
                ::kill(FChild, SIGKILL);
                // Without a new deadline the wait would be 0 and the loop would spin until the
                // killed server is reaped.
                FStopDeadline = vnNowMs() + FTiming.StopGraceMs;
            }
        }
    }

private:
    // Called only while no server runs. The argument pointers and the id text are prepared before
    // the fork; the child works on its own copy of them until execv replaces it.
    void Start()
    {
        const std::string program = FFolder + "VornaServer";
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>("VornaServer"));
        for (const std::string& arg : FArgs)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        // Taken before the fork, as getpid in the child would give the child's own id.
        const std::string self = std::to_string(::getpid());
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The server must not outlive its watchdog: a new watchdog could not bind its port.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            // A blocked mask survives execv: without this the server would never see SIGTERM and
            // each stop would end in a kill.
            sigprocmask(SIG_SETMASK, &FOldMask, nullptr);
            ::setenv(kVnWatchdogPidVariable, self.c_str(), 1);
            // Exit codes 126 and 127 reach the loop like any other death and are retried with the
            // growing pause. _exit leaves alone the buffers and exit handlers copied from the
            // watchdog.
            if (::chdir(FFolder.c_str()) != 0)
                ::_exit(126);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        if (pid < 0) {
            vnLog(std::string("cannot start the server: ") + std::strerror(errno));
            FChild = -1;
            return;
        }
        FChild = pid;
        FStartedAt = vnNowMs();
        ++FStarts;
        vnLog("started server " + std::to_string(pid) + (FStarts > 1 ? " (start " + std::to_string(FStarts) + ")" : ""));
    }

    // The pause before the next start: short after a stable run or an asked-for restart,
    // doubling while the server keeps dying soon after its start.
    long long NextDelay(pid_t APid, int AStatus)
    {
        const long long ran = vnNowMs() - FStartedAt;
        if (FRestartAsked) {
            FRestartAsked = false;
            FDelay = 0;
            vnLog("server " + std::to_string(APid) + " " + describeEnd(AStatus) + "; restarting now");
            return 0;
        }
        // Zero means the first death or the first after a wanted restart; doubling it would stay
        // at zero. With the default timing, quick deaths give 250, 500, 1000 and so on to 16000,
        // then 30000 instead of 32000.
        if (ran >= FTiming.StableRunMs || FDelay == 0)
            FDelay = FTiming.FirstDelayMs;
        else
            FDelay = std::min(FDelay * 2, FTiming.MaxDelayMs);
        vnLog("server " + std::to_string(APid) + " " + describeEnd(AStatus) + " after " + seconds(ran)
              + "; restarting in " + seconds(FDelay));
        return FDelay;
    }

    std::string FFolder;
    std::vector<std::string> FArgs;
    TVnWatchdogTiming FTiming;
    sigset_t FSignals;
    // The signal mask from before Run, given back to each server.
    sigset_t FOldMask{};
    pid_t FChild = -1;
    long long FStartedAt = 0;
    long long FDelay = 0;
    // Has a meaning only while FStopping is set.
    long long FStopDeadline = 0;
    int FStarts = 0;
    bool FStopping = false;
    bool FRestartAsked = false;
};

} // namespace

// Blocks the caller until the watchdog ends. The changed signal actions and mask are not restored
// on return.
int vnRunWatchdog(const std::string& AFolder, const std::vector<std::string>& AServerArgs,
                  const TVnWatchdogTiming& ATiming)
{
    return TWatchdog(AFolder, AServerArgs, ATiming).Run();
}
