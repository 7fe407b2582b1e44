// Requests per second of the HTTP front end: a tiny static file over keep-alive connections.
// The server runs on the main thread as in the program; one client thread drives all
// connections with poll(), one request in flight per connection.
//
//   vorna_bench_http [connections=50] [seconds=3] [idle connections=0]
#include "vnHttpServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Blocks until the connection is made or refused; -1 means refused, and poll() skips negative
// descriptors.
int connectTo(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Client
{
    int fd = -1;
    std::string in;
};

// Removes every complete response from `in`; returns how many there were.
int takeResponses(std::string& in)
{
    // Works from the front of the buffer and leaves an incomplete tail for the next recv() to
    // extend. With the head ending at offset 100 and a 13-byte body, 100 + 4 + 13 = 117 bytes are
    // removed.
    int count = 0;
    for (;;) {
        const size_t end = in.find("\r\n\r\n");
        if (end == std::string::npos)
            return count;
        const size_t cl = in.find("Content-Length: ");
        // A length found beyond this head belongs to later data and must not be used here.
        if (cl == std::string::npos || cl > end)
            return count;
        const size_t length = std::strtoul(in.c_str() + cl + 16, nullptr, 10);
        if (in.size() < end + 4 + length)
            return count;
        in.erase(0, end + 4 + length);
        ++count;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before the application object exists, because Qt picks its event dispatcher
    // while constructing it.
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    const int connections = argc > 1 ? std::atoi(argv[1]) : 50;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 3;
    const int idleCount = argc > 3 ? std::atoi(argv[3]) : 0;

    QTemporaryDir root;
    QFile file(root.path() + "/hello.txt");
    file.open(QIODevice::WriteOnly);
    file.write("hello, world\n");
    file.close();

    TVNHttpServer server;
    server.SetDocRoot(root.path());
    if (!server.Start(0)) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(server.ErrorString()));
        return 1;
    }
    // Start() was given port 0, so the clients need the port the server reports.
    const quint16 port = server.ServerPort();

    std::atomic<long> done{0};
    std::atomic<bool> finished{false};
    // The client needs its own thread: its calls block, while the server depends on the main
    // thread's event loop.
    std::thread driver([&] {
        // These connections send nothing and stay open until the measurement ends, so they only
        // add to what the server has to hold.
        std::vector<int> idle;
        for (int i = 0; i < idleCount; ++i)
            idle.push_back(connectTo(port));
        const std::string request = "GET /hello.txt HTTP/1.1\r\nHost: bench\r\n\r\n";
        std::vector<Client> clients(static_cast<size_t>(connections));
        std::vector<pollfd> fds;
        for (Client& c : clients) {
            c.fd = connectTo(port);
            ::send(c.fd, request.data(), request.size(), MSG_NOSIGNAL);
            // fds and clients are filled together, so index i means the same connection in both.
            fds.push_back({c.fd, POLLIN, 0});
        }
        // The clock starts after all connections are made and their first requests sent, which
        // keeps the setup out of the measured time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        char buf[65536];
        while (std::chrono::steady_clock::now() < until) {
            // The 100 ms timeout lets the loop check the deadline even when no answer arrives.
            if (::poll(fds.data(), fds.size(), 100) <= 0)
                continue;
            for (size_t i = 0; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                const ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                if (n <= 0)
                    continue;
                clients[i].in.append(buf, size_t(n));
                // Each finished answer is counted and triggers exactly one new request, which
                // keeps one in flight per connection; a partial answer triggers none.
                for (int k = takeResponses(clients[i].in); k > 0; --k) {
                    ++done;
                    ::send(fds[i].fd, request.data(), request.size(), MSG_NOSIGNAL);
                }
            }
        }
        for (Client& c : clients)
            ::close(c.fd);
        for (int fd : idle)
            ::close(fd);
        finished = true;
    });

    // The driver only sets a flag; this timer sees it within about 20 ms and quits the event loop
    // from the main thread.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (finished)
            app.quit();
    });
    poll.start(20);
    app.exec();
    // The driver uses locals of main() by reference, so it must have ended before they go away and
    // before the total is read.
    driver.join();
    std::printf("%d connections (+%d idle), %d s: %ld requests, %.0f requests/s\n", connections, idleCount,
                seconds, done.load(), double(done.load()) / seconds);
    return 0;
}
