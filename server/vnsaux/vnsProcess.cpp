/*
 * Finds, inspects and waits for processes through /proc, and supplies the clock, sleep, log and
 * pid parsing used with that. vnProcessesRunning combines the pid parser, the executable lookup
 * and the liveness test; vnWaitProcessGone polls the same liveness test. A process can vanish
 * between two reads, so failed reads give empty results instead of errors.
 */
#include "vnsProcess.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

std::string vnOwnFolder()
{
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the text is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "./";
    std::string text(path, size_t(n));
    // Keeps the final slash, so a file name can be appended directly: /opt/app/vnsaux gives
    // /opt/app/.
    return text.substr(0, text.rfind('/') + 1);
}

std::string vnProcessExe(pid_t APid)
{
    char path[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(APid) + "/exe";
    const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
    // Empty when the process is gone or its link may not be read.
    if (n <= 0)
        return std::string();
    std::string text(path, size_t(n));
    // A replaced file shows as "<path> (deleted)"; it is still the same program folder's server.
    const std::string deleted = " (deleted)";
    if (text.size() > deleted.size() && text.compare(text.size() - deleted.size(), deleted.size(), deleted) == 0)
        text.resize(text.size() - deleted.size());
    return text;
}

std::vector<std::string> vnProcessArgs(pid_t APid)
{
    std::ifstream file("/proc/" + std::to_string(APid) + "/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t at = 0;
    while (at < all.size()) {
        const size_t end = all.find('\0', at);
        // Each argument ends with a zero byte, so the last one adds no extra entry, while an empty
        // argument in the middle is kept as an empty string.
        args.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return args;
}

bool vnProcessAlive(pid_t APid)
{
    // Signal 0 only tests for existence. A refusal for lack of permission still means that the
    // process exists, so only ESRCH counts as gone.
    if (APid <= 0 || (::kill(APid, 0) != 0 && errno == ESRCH))
        return false;
    std::ifstream file("/proc/" + std::to_string(APid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    // The state follows the command name, which is in parentheses and may itself hold blanks.
    const size_t close = stat.rfind(')');
    // The state letter comes two places after the last parenthesis: in "812 (my srv) S 1" it is S.
    // An empty line means the process ended before the read.
    if (close == std::string::npos || close + 2 >= stat.size())
        return !stat.empty();
    const char state = stat[close + 2];
    if (state != 'Z' && state != 'X')
        return true;
    // A zombie leader whose other threads are still ending keeps the process's sockets open (its
    // port among them): the process is gone when the leader is its last thread.
    int threads = 0;
    if (DIR* tasks = ::opendir(("/proc/" + std::to_string(APid) + "/task").c_str())) {
        while (dirent* entry = ::readdir(tasks))
            if (entry->d_name[0] != '.')
                ++threads;
        ::closedir(tasks);
    }
    // The leader has an entry of its own, so 1 means that no other thread is left.
    return threads > 1;
}

std::vector<pid_t> vnProcessesRunning(const std::string& APath)
{
    std::vector<pid_t> found;
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return found;
    while (dirent* entry = ::readdir(dir)) {
        const pid_t pid = vnPidFrom(entry->d_name);
        // Names in /proc that are not numbers give pid 0 and drop out. APath must be the full path
        // with symbolic links resolved, as the kernel reports it.
        if (pid > 0 && pid != ::getpid() && vnProcessExe(pid) == APath && vnProcessAlive(pid))
            found.push_back(pid);
    }
    ::closedir(dir);
    return found;
}

bool vnWaitProcessGone(pid_t APid, int ATimeoutMs)
{
    // Polling also works for processes that are not children of this one. A timeout of 0 still
    // makes one check.
    const long long end = vnNowMs() + ATimeoutMs;
    while (vnProcessAlive(APid)) {
        if (vnNowMs() >= end)
            return false;
        vnSleepMs(20);
    }
    return true;
}

long long vnNowMs()
{
    using namespace std::chrono;
    // The steady clock keeps timeouts right when the system time is changed; its values are only
    // good for differences.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void vnSleepMs(long long AMs)
{
    if (AMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(AMs));
}

void vnLog(const std::string& AText)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(stderr, "vnsaux %s %s\n", stamp, AText.c_str());
    std::fflush(stderr);
}

pid_t vnPidFrom(const char* AText)
{
    if (!AText || !*AText)
        return 0;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    const long value = std::strtol(AText, &end, 10);
    // The whole text must be a number: "812" gives 812, while "812x" and "self" give 0.
    if (errno != 0 || *end != '\0' || value <= 0 || value > INT_MAX)
        return 0;
    return pid_t(value);
}
