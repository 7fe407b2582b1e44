// Load driver of the soak benchmark: opens live instances of an application through document
// requests, then sends button clicks to them at a fixed rate through keep-alive connections to
// "/vorna/post" for a given time, checks every answer, and samples the server's resident set.
//   vorna_bench_soak --free-port
//   vorna_bench_soak <port> <server pid> [minutes=10] [instances=1000] [events/s=1000]
//                    [warm-up s=60] [sample s=30] [connections=32]
// Exit code 0 when every answer was right, the rate was held (95 %) and the resident set after
// the warm-up stayed within 10 % (highest sample against lowest).
#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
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

// Returns a connected loopback socket that the caller must close, or -1. The connect itself always
// blocks; O_NONBLOCK is set only afterwards, so no caller has to deal with a connection still in
// progress.
int connectTo(int APort, bool ANonBlocking)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(APort));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    // Requests are small. Without TCP_NODELAY the kernel could hold one back until earlier data is
    // acknowledged, and that wait would show up in the measured latency.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (ANonBlocking)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Builds the whole message as one string. There is no Connection header because HTTP/1.1 keeps
// connections open by default. Only a POST announces a length, so ABody must be empty for other
// methods.
std::string request(const std::string& AMethod, const std::string& APath, const std::string& ABody)
{
    std::string r = AMethod + " " + APath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: VornaSoak/1.0\r\n";
    if (AMethod == "POST")
        r += "Content-Type: text/plain\r\nContent-Length: " + std::to_string(ABody.size()) + "\r\n";
    return r + "\r\n" + ABody;
}


// A blocking exchange on one connection (instance creation).
bool exchange(int& AFd, int APort, const std::string& ARequest, std::string& ABody)
{
    // The server may have closed the kept connection since the last exchange, which shows only on
    // send or receive. The second attempt then starts on a fresh socket, as AFd is -1 by that
    // time. A refused connect or a status other than 200 is not retried.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (AFd < 0 && (AFd = connectTo(APort, false)) < 0)
            return false;
        std::string in;
        bool ok = ::send(AFd, ARequest.data(), ARequest.size(), MSG_NOSIGNAL) == ssize_t(ARequest.size());
        int status = 0;
        bool close = false;
        // An answer can arrive in pieces: the buffer is tested after each read until it holds a
        // complete one. The first test sees an empty buffer and falls through to the read.
        while (ok) {
            if (answerLength(in, status, ABody, close)) {
                if (close) {
                    ::close(AFd);
                    AFd = -1;
                }
                return status == 200;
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

// Reads the VmRSS line of /proc; atol skips the blanks after the six characters of the label.
// Returns -1 when there is no such line, which the main loop takes as the end of the server
// process.
long residentKiB(int APid)
{
    std::ifstream status("/proc/" + std::to_string(APid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// One keep-alive connection with at most one request in flight. Out holds the part of the request
// not yet sent, In the bytes not yet used as an answer. An Fd of -1 means the next event given to
// it connects first.
struct TConnection
{
    int Fd = -1;
    bool Busy = false;
    std::string Out;
    std::string In;
    Clock::time_point SentAt;
};

// Counts since the last report line, replaced by an empty window after each one. The totals for
// the verdict are kept separately in main.
struct TWindow
{
    long Sent = 0;
    long Ok = 0;
    long Failed = 0;
    std::vector<double> LatencyMs;
};

} // namespace

// One thread does everything: it creates the instances one after another over a blocking
// connection, then loops over reporting, handing out due events, waiting and reading answers.
// Events fall due by the clock and not by earlier answers, so a slow server builds up arrears.
// Exit code 2 means missing arguments.
int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--free-port") == 0) {
        // A loopback port that was free a moment ago, for the server to take.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The port in addr is still 0, so bind lets the kernel pick a free one and getsockname
        // reads back which.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return 1;
        std::printf("%d\n", ntohs(addr.sin_port));
        ::close(fd);
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <port> <server pid> [minutes] [instances] [events/s] [warm-up s] [sample s] [connections]\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int serverPid = std::atoi(argv[2]);
    const double minutes = argc > 3 ? std::atof(argv[3]) : 10;
    const int instances = argc > 4 ? std::atoi(argv[4]) : 1000;
    const double rate = argc > 5 ? std::atof(argv[5]) : 1000;
    const double warmUp = argc > 6 ? std::atof(argv[6]) : 60;
    const double sampleEvery = argc > 7 ? std::atof(argv[7]) : 30;
    const int connections = argc > 8 ? std::atoi(argv[8]) : 32;

    // Live instances, as browsers opening the page create them.
    std::vector<long long> ids;
    int fd = -1;
    const Clock::time_point createStart = Clock::now();
    const std::string page = request("GET", "/myapp", std::string());
    for (int i = 0; i < instances; ++i) {
        std::string body;
        // The page carries its instance's number right after "clientid:", which is nine characters
        // long, hence the + 9 below.
        const size_t at = exchange(fd, port, page, body) ? body.find("clientid:") : std::string::npos;
        if (at == std::string::npos) {
            std::fprintf(stderr, "soak: instance %d was not created\n", i + 1);
            return 1;
        }
        ids.push_back(std::atoll(body.c_str() + at + 9));
    }
    if (fd >= 0)
        ::close(fd);
    std::printf("soak: %d instances created in %.1f s, resident set %.1f MiB\n", instances,
                secondsSince(createStart), residentKiB(serverPid) / 1024.0);
    std::fflush(stdout);

    std::vector<TConnection> pool(size_t(std::max(1, connections)));
    const Clock::time_point start = Clock::now();
    const double duration = minutes * 60;
    const long total = long(duration * rate);
    long next = 0;        // the next event to send
    long answered = 0, failed = 0;
    TWindow window;
    double nextSample = sampleEvery;
    std::vector<std::pair<double, long>> samples;  // (seconds, KiB)
    double worstLatency = 0;
    std::string firstFailure;

    auto fail = [&](const std::string& AWhy) {
        ++failed;
        ++window.Failed;
        if (firstFailure.empty())
            firstFailure = AWhy;
    };

    while (true) {
        const double now = secondsSince(start);
        if (now >= nextSample) {
            const long rss = residentKiB(serverPid);
            samples.emplace_back(nextSample, rss);
            std::vector<double>& l = window.LatencyMs;
            std::sort(l.begin(), l.end());
            // Taken by index from the sorted list: with 200 latencies p50 is element 100 and p99
            // element 198, the second highest.
            const double p50 = l.empty() ? 0 : l[l.size() / 2];
            const double p99 = l.empty() ? 0 : l[std::min(l.size() - 1, l.size() * 99 / 100)];
            std::printf("soak: %5.0f s  rss %7.1f MiB  answers %6ld  failed %ld  %6.0f events/s  latency p50 %.2f ms p99 %.2f ms max %.2f ms\n",
                        nextSample, rss / 1024.0, window.Ok, window.Failed, window.Ok / sampleEvery, p50, p99,
                        l.empty() ? 0 : l.back());
            std::fflush(stdout);
            if (rss < 0) {
                std::printf("soak: the server process %d is gone\n", serverPid);
                return 1;
            }
            window = TWindow();
            nextSample += sampleEvery;
        }
        // The + 1 makes the first event due at time zero. At 1000 events/s, 251 are due after 0.25
        // s; those not yet sent stay due and go out as connections become free.
        const long due = std::min(total, long(now * rate) + 1);
        // Every event ends as answered or failed, so the loop also waits for the last requests in
        // flight.
        if (answered + failed >= total && next >= total)
            break;

        // Hand the due events to idle connections.
        for (TConnection& c : pool) {
            if (next >= due)
                break;
            if (c.Busy)
                continue;
            if (c.Fd < 0 && (c.Fd = connectTo(port, true)) < 0) {
                fail("cannot connect");
                // The event is used up although nothing was sent. Otherwise it would be counted as
                // failed again on each try.
                ++next;
                continue;
            }
            // Events go round the instances in turn: with 1000 instances, event 1000 is back at
            // the first.
            const long long id = ids[size_t(next % instances)];
            c.Out = request("POST", "/vorna/post",
                            "{\"m\":\"event\",\"i\":" + std::to_string(id)
                                + ",\"c\":\"Button1\",\"v\":\"\",\"e\":\"onclick\"}");
            c.Busy = true;
            c.SentAt = Clock::now();
            ++next;
            ++window.Sent;
        }

        std::vector<pollfd> polls;
        // The poll results are not looked at: poll only ends the wait early. Below, each busy
        // connection is simply tried, which is why the sockets must be non-blocking.
        for (TConnection& c : pool)
            if (c.Busy)
                polls.push_back({c.Fd, short(c.Out.empty() ? POLLIN : POLLIN | POLLOUT), 0});
        // Wait for answers, or until the next event is due and a connection is free for it.
        const bool idle = polls.size() < pool.size();
        // With events due and all connections busy, wait up to 50 ms for an answer. With none due,
        // wait for the next: at 10 events/s, 0.25 s in, event 3 is 50 ms away. Waits under 1 ms
        // become 0, so high rates poll without sleeping.
        const double untilNext = next < due ? (idle ? 0 : 0.05) : (double(next) / rate - secondsSince(start));
        const int timeout = std::max(0, std::min(int(untilNext * 1000), 50));
        ::poll(polls.data(), polls.size(), timeout);

        for (TConnection& c : pool) {
            if (!c.Busy)
                continue;
            if (!c.Out.empty()) {
                const ssize_t n = ::send(c.Fd, c.Out.data(), c.Out.size(), MSG_NOSIGNAL);
                // A partial send leaves the rest in Out for the next pass. A send error is not
                // handled here; a broken connection shows in the receive below.
                if (n > 0)
                    c.Out.erase(0, size_t(n));
            }
            char buffer[65536];
            ssize_t n;
            bool closed = false;
            // Reads until nothing is left. The last n tells why it stopped: 0 is an orderly close,
            // EAGAIN just means no more data for now.
            while ((n = ::recv(c.Fd, buffer, sizeof buffer, 0)) > 0)
                c.In.append(buffer, size_t(n));
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                closed = true;
            int status = 0;
            std::string body;
            bool close = false;
            // Tested before closed is acted on, so a complete answer that arrived together with
            // the close still counts.
            const size_t length = answerLength(c.In, status, body, close);
            if (length) {
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - c.SentAt).count();
                window.LatencyMs.push_back(ms);
                worstLatency = std::max(worstLatency, ms);
                // Status 200 is not enough: the body must begin with the update that sets the
                // label's caption to a text starting with "Clicked".
                if (status == 200 && body.rfind("{\"m\":\"update\",\"o\":\"this.label1__cap=\\\"Clicked", 0) == 0) {
                    ++answered;
                    ++window.Ok;
                } else {
                    fail("status " + std::to_string(status) + ": " + body.substr(0, 200));
                }
                c.In.erase(0, length);
                c.Busy = false;
                if (close || closed) {
                    ::close(c.Fd);
                    c.Fd = -1;
                    c.In.clear();
                }
            } else if (closed || secondsSince(start) - std::chrono::duration<double>(c.SentAt - start).count() > 10) {
                fail(closed ? "connection closed without an answer" : "no answer within 10 s");
                ::close(c.Fd);
                c.Fd = -1;
                c.In.clear();
                c.Out.clear();
                c.Busy = false;
            }
        }
    }
    const double elapsed = secondsSince(start);
    const long lastRss = residentKiB(serverPid);
    samples.emplace_back(elapsed, lastRss);
    std::printf("soak: %5.0f s  rss %7.1f MiB  (end)\n", elapsed, lastRss / 1024.0);
    for (TConnection& c : pool)
        if (c.Fd >= 0)
            ::close(c.Fd);

    // The resident set after the warm-up: lowest and highest sample.
    long low = -1, high = -1;
    // Samples carry their planned time and must lie after the warm-up: with the defaults the one
    // at 60 s is left out and the one at 90 s is the first to count.
    for (const auto& s : samples)
        if (s.first > warmUp) {
            low = low < 0 ? s.second : std::min(low, s.second);
            high = std::max(high, s.second);
        }
    // The order of the samples plays no part, so a shrinking set counts like a growing one: 200
    // and 215 MiB give 7.5 %. Without a sample after the warm-up, low stays -1 and memory does not
    // affect the verdict.
    const double growth = low > 0 ? (double(high) / double(low) - 1) * 100 : 0;
    // Only right answers count, over the whole time including the wait for the last ones.
    const double achieved = answered / elapsed;
    std::printf("soak: %ld events in %.1f s (%.0f events/s, target %.0f) over %d instances, %ld failed, worst latency %.1f ms\n",
                answered + failed, elapsed, achieved, rate, instances, failed, worstLatency);
    if (low > 0)
        std::printf("soak: resident set after the warm-up %.1f-%.1f MiB (%.1f %% from lowest to highest)\n",
                    low / 1024.0, high / 1024.0, growth);
    if (!firstFailure.empty())
        std::printf("soak: first failure: %s\n", firstFailure.c_str());

    bool pass = failed == 0 && achieved >= rate * 0.95;
    if (low > 0 && growth > 10)
        pass = false;
    std::printf("soak: %s\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
