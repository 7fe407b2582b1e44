// Helper of the click benchmark (bench/click/run.sh); wrk makes the load, this does the rest:
//   vorna_bench_click free-port
//       a loopback port that was free a moment ago
//   vorna_bench_click create <port> <path> <count> <ids file>
//       opens <count> live instances by GETs of <path> on one keep-alive connection, as browsers
//       opening the page do, and appends their client ids (read from the pages) to <ids file>
//   vorna_bench_click click <port> <ids file>
//       clicks Button1 of every instance in <ids file> once, one after another, each answer checked
//   vorna_bench_click idle <port> <count> <time limit s> <path>
//       opens <count> keep-alive connections, each with one answered GET of <path>, and says how
//       many were open and when; then holds them until SIGTERM or SIGINT and says how many the
//       server still kept open
// Exit code 0 when everything asked for was done.
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "../common/benchHttp.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point AStart)
{
    return std::chrono::duration<double>(Clock::now() - AStart).count();
}

sockaddr_in loopback(int APort)
{
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(APort));
    return addr;
}

// A socket connecting to the port; with ANonBlocking the connect may still be under way.
int connectTo(int APort, bool ANonBlocking)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | (ANonBlocking ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0)
        return -1;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const sockaddr_in addr = loopback(APort);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string getRequest(const std::string& APath)
{
    return "GET " + APath
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: VornaClickBench/1.0\r\n"
          "Accept: text/html,*/*\r\nConnection: keep-alive\r\n\r\n";
}


// A blocking request and its answer on AFd (connected again when the server closed it).
bool exchange(int& AFd, int APort, const std::string& ARequest, int& AStatus, std::string& ABody)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (AFd < 0 && (AFd = connectTo(APort, false)) < 0)
            return false;
        std::string in;
        bool sent = ::send(AFd, ARequest.data(), ARequest.size(), MSG_NOSIGNAL) == ssize_t(ARequest.size());
        bool close = false;
        while (sent) {
            if (answerLength(in, AStatus, ABody, close)) {
                if (close) {
                    ::close(AFd);
                    AFd = -1;
                }
                return true;
            }
            char buffer[65536];
            const ssize_t n = ::recv(AFd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            in.append(buffer, size_t(n));
        }
        ::close(AFd);
        AFd = -1;
    }
    return false;
}

int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = loopback(0);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return 1;
    std::printf("%d\n", ntohs(addr.sin_port));
    ::close(fd);
    return 0;
}

int create(int APort, const std::string& APath, long ACount, const char* AIdsFile)
{
    FILE* ids = std::fopen(AIdsFile, "a");
    if (!ids) {
        std::fprintf(stderr, "create: cannot write %s\n", AIdsFile);
        return 1;
    }
    const std::string request = getRequest(APath);
    const Clock::time_point start = Clock::now();
    int fd = -1;
    for (long i = 0; i < ACount; ++i) {
        int status = 0;
        std::string body;
        const bool answered = exchange(fd, APort, request, status, body);
        const size_t at = answered && status == 200 ? body.find("clientid:") : std::string::npos;
        const long long id = at == std::string::npos ? 0 : std::atoll(body.c_str() + at + 9);
        if (id <= 0) {
            std::fprintf(stderr, "create: instance %ld was not created (%s %d: %s)\n", i + 1,
                answered ? "status" : "no answer", status, body.substr(0, 200).c_str());
            std::fclose(ids);
            return 1;
        }
        std::fprintf(ids, "%lld\n", id);
    }
    if (fd >= 0)
        ::close(fd);
    std::fclose(ids);
    std::printf("%ld %.3f\n", ACount, secondsSince(start));
    return 0;
}

// The click a page posts for Button1: the message as JSON, passed through the page's escape().
std::string clickRequest(const std::string& AId)
{
    const std::string body = "%7B%22m%22%3A%22event%22%2C%22i%22%3A" + AId
        + "%2C%22c%22%3A%22button1%22%2C%22v%22%3A%22Button1%22%2C%22e%22%3A%22onclick%22%7D";
    return "POST /vorna/post HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: VornaClickBench/1.0\r\n"
           "Accept: application/json, text/plain, */*\r\nContent-Type: application/x-www-form-urlencoded\r\n"
           "shuntflag: 0\r\nContent-Length: "
        + std::to_string(body.size()) + "\r\n\r\n" + body;
}

int clickEach(int APort, const char* AIdsFile)
{
    FILE* ids = std::fopen(AIdsFile, "r");
    if (!ids) {
        std::fprintf(stderr, "click: cannot read %s\n", AIdsFile);
        return 1;
    }
    const Clock::time_point start = Clock::now();
    int fd = -1;
    long clicked = 0;
    char line[64];
    int result = 0;
    while (std::fgets(line, sizeof line, ids)) {
        const std::string id = std::to_string(std::atoll(line));
        int status = 0;
        std::string body;
        const bool answered = exchange(fd, APort, clickRequest(id), status, body);
        if (!answered || status != 200 || body.find("label1__cap=\\\"clicked ") == std::string::npos) {
            std::fprintf(stderr, "click: instance %s: %s %d: %s\n", id.c_str(), answered ? "status" : "no answer",
                status, body.substr(0, 200).c_str());
            result = 1;
            break;
        }
        ++clicked;
    }
    std::fclose(ids);
    if (fd >= 0)
        ::close(fd);
    std::printf("%ld %.3f\n", clicked, secondsSince(start));
    return result;
}

volatile std::sig_atomic_t gStop = 0;

void onStop(int)
{
    gStop = 1;
}

struct TIdle
{
    int Fd = -1;
    bool Open = false; // its GET was answered
    std::string Out;
    std::string In;
};

int idle(int APort, int ACount, double ALimit, const std::string& APath)
{
    std::signal(SIGTERM, onStop);
    std::signal(SIGINT, onStop);
    std::signal(SIGPIPE, SIG_IGN);
    const std::string request = getRequest(APath);
    std::vector<TIdle> connections(size_t(std::max(0, ACount)));
    const Clock::time_point start = Clock::now();
    int open = 0;
    long retries = 0;
    double allOpenAt = -1;

    // Connect everything at once, as a burst of browsers would; a connection the server closes or
    // refuses before its answer is made again, until the time limit.
    auto restart = [&](TIdle& c) {
        if (c.Fd >= 0)
            ::close(c.Fd);
        c.Fd = connectTo(APort, true);
        c.Out = request;
        c.In.clear();
    };
    for (TIdle& c : connections)
        restart(c);
    std::vector<pollfd> polls;
    while (open < ACount && secondsSince(start) < ALimit && !gStop) {
        polls.clear();
        std::vector<TIdle*> owners;
        for (TIdle& c : connections) {
            if (c.Open)
                continue;
            if (c.Fd < 0) {
                ++retries;
                restart(c);
                if (c.Fd < 0)
                    continue;
            }
            polls.push_back({ c.Fd, short(c.Out.empty() ? POLLIN : POLLOUT), 0 });
            owners.push_back(&c);
        }
        ::poll(polls.data(), polls.size(), 50);
        for (size_t i = 0; i < polls.size(); ++i) {
            TIdle& c = *owners[i];
            const short got = polls[i].revents;
            if (!got)
                continue;
            bool broken = (got & (POLLERR | POLLNVAL)) != 0;
            if (!broken && !c.Out.empty() && (got & POLLOUT)) {
                const ssize_t n = ::send(c.Fd, c.Out.data(), c.Out.size(), MSG_NOSIGNAL);
                if (n > 0)
                    c.Out.erase(0, size_t(n));
                else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                    broken = true;
            }
            if (!broken && (got & (POLLIN | POLLHUP))) {
                char buffer[16384];
                ssize_t n;
                while ((n = ::recv(c.Fd, buffer, sizeof buffer, 0)) > 0)
                    c.In.append(buffer, size_t(n));
                int status = 0;
                std::string body;
                bool close = false;
                if (answerLength(c.In, status, body, close) && status == 200 && !close) {
                    c.Open = true;
                    ++open;
                } else if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    broken = true;
                }
            }
            if (broken) {
                ::close(c.Fd);
                c.Fd = -1;
            }
        }
        if (open == ACount)
            allOpenAt = secondsSince(start);
    }
    const double took = allOpenAt >= 0 ? allOpenAt : secondsSince(start);
    std::printf("open %d of %d in %.3f s (%ld made again)\n", open, ACount, took, retries);
    std::fflush(stdout);

    // Hold them; the ones not yet open are given up.
    for (TIdle& c : connections)
        if (!c.Open && c.Fd >= 0) {
            ::close(c.Fd);
            c.Fd = -1;
        }
    while (!gStop)
        ::poll(nullptr, 0, 100);
    int kept = 0;
    for (TIdle& c : connections) {
        if (!c.Open)
            continue;
        char byte;
        const ssize_t n = ::recv(c.Fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            ++kept;
        ::close(c.Fd);
    }
    std::printf("held %d of %d\n", kept, open);
    return open == ACount && kept == open ? 0 : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "free-port" && argc == 2)
        return freePort();
    if (command == "create" && argc == 6)
        return create(std::atoi(argv[2]), argv[3], std::atol(argv[4]), argv[5]);
    if (command == "click" && argc == 4)
        return clickEach(std::atoi(argv[2]), argv[3]);
    if (command == "idle" && argc == 6)
        return idle(std::atoi(argv[2]), std::atoi(argv[3]), std::atof(argv[4]), argv[5]);
    std::fprintf(stderr,
        "usage: %s free-port\n"
        "       %s create <port> <path> <count> <ids file>\n"
        "       %s click <port> <ids file>\n"
        "       %s idle <port> <count> <time limit s> <path>\n",
        argv[0], argv[0], argv[0], argv[0]);
    return 2;
}
