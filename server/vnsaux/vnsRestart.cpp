#include "vnsRestart.h"

#include "vnsProcess.h"
#include "vnsWatchdog.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

// The server answers the restart request after it started this program, and its answers leave
// only when its loop comes back to them (a burst of requests, a slow handler): give them time
// before the server goes; on SIGTERM it writes its pages' snapshots and closes its connections,
// dropping the answers not sent yet.
constexpr long long kAnswerGraceMs = 2000;
constexpr int kStopTimeoutMs = 10000;

pid_t theWatchdog(const std::string& AFolder)
{
    const pid_t pid = vnPidFrom(std::getenv(kVnWatchdogPidVariable));
    return pid > 0 && vnProcessExe(pid) == AFolder + "vnsaux" ? pid : 0;
}

// The server to restart: the one that started this program, else the one process running the
// folder's executable. 0 when there is none, and when the server that asked is already gone: a
// restart asked for by a burst of requests then happens once.
pid_t theServer(const std::string& AProgram)
{
    if (const char* named = std::getenv(kVnServerPidVariable)) {
        const pid_t pid = vnPidFrom(named);
        if (pid > 0 && vnProcessExe(pid) == AProgram && vnProcessAlive(pid))
            return pid;
        vnLog("the server that asked for the restart is gone: already restarted");
        return 0;
    }
    const std::vector<pid_t> running = vnProcessesRunning(AProgram);
    if (running.size() == 1)
        return running.front();
    if (running.size() > 1)
        vnLog("several servers run from this folder and none is named: nothing restarted");
    else
        vnLog("no server runs from this folder: nothing restarted");
    return 0;
}

bool stopServer(pid_t APid)
{
    ::kill(APid, SIGTERM);
    if (vnWaitProcessGone(APid, kStopTimeoutMs))
        return true;
    vnLog("server " + std::to_string(APid) + " did not stop in time: killing it");
    ::kill(APid, SIGKILL);
    return vnWaitProcessGone(APid, 2000);
}

} // namespace

int vnRunRestart(const std::string& AFolder)
{
    vnSleepMs(kAnswerGraceMs);

    if (const pid_t watchdog = theWatchdog(AFolder)) {
        if (theServer(AFolder + "VornaServer") <= 0)
            return 0;
        vnLog("asking watchdog " + std::to_string(watchdog) + " to restart the server");
        return ::kill(watchdog, SIGHUP) == 0 ? 0 : 1;
    }

    const std::string program = AFolder + "VornaServer";
    // One restart at a time per program folder: the lock on the executable is taken before the
    // server is looked at, and goes with the descriptor when this process becomes the new server.
    const int lock = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
    if (lock < 0 || ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        vnLog("another restart is under way: nothing to do");
        return 0;
    }
    const pid_t server = theServer(program);
    if (server <= 0)
        return 0;

    if (std::getenv("INVOCATION_ID")) {
        vnLog("stopping server " + std::to_string(server) + "; its service restarts it");
        ::kill(server, SIGTERM);
        return 0;
    }

    std::vector<std::string> args = vnProcessArgs(server);
    if (args.empty()) {
        vnLog("cannot read the command line of server " + std::to_string(server));
        return 1;
    }
    vnLog("restarting server " + std::to_string(server));
    if (!stopServer(server)) {
        vnLog("server " + std::to_string(server) + " could not be stopped");
        return 1;
    }

    // This process, already apart from the old server's session, becomes the new server.
    ::unsetenv(kVnServerPidVariable);
    if (::chdir(AFolder.c_str()) != 0)
        return 1;
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    vnLog("cannot start " + program + ": " + std::strerror(errno));
    return 1;
}
