// A loopback port for a server a test starts, free a moment ago. It is picked below the kernel's
// range for the local ends of outgoing connections (32768 and up on Debian): a port the kernel
// hands out as free from that range is just as free for the thousands of client sockets the
// tests running beside this one open, and one of them may take it before the server binds it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <random>

inline bool vnTestPortBindable(int APort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(std::uint16_t(APort));
    const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return free;
}

// 0 when none was found.
inline int vnTestFreePort()
{
    constexpr int kFirst = 20000;
    constexpr int kCount = 12000;
    static std::mt19937 random{std::random_device{}() ^ unsigned(::getpid())};
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = kFirst + int(random() % kCount);
        if (vnTestPortBindable(port))
            return port;
    }
    return 0;
}
