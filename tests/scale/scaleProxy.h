// HAProxy for the several-servers tests: the shipped deploy/haproxy.cfg turned into a
// configuration for this machine's test (listening on a free loopback port, the test's servers
// in place of the shipped ones, no privileges, descriptor limit or system log), run in the
// foreground as a child.
#pragma once

#include <QString>

#include <string>
#include <vector>
#include <sys/types.h>

// The shipped configuration text with the test's listening port and servers (one per HTTP port;
// the cookie value of each is "vorna" + port, as in the shipped file).
QString vnScaleProxyConfig(const QString& AShipped, int AListenPort, const std::vector<int>& AServerPorts);

class TScaleProxy
{
public:
    ~TScaleProxy();  // stops the child
    // Writes the configuration into AFolder and starts HAProxy on it; waits until it listens.
    bool Start(const QString& AFolder, const std::vector<int>& AServerPorts);
    void Stop();
    int Port() const { return FPort; }
    QString Log() const;

private:
    QString FFolder;
    pid_t FPid = -1;
    int FPort = 0;
};

// A raw HTTP exchange on a new connection to APort: the answer's status, Set-Cookie and body.
struct TScaleReply
{
    int Status = 0;
    std::string SetCookie;  // the first Set-Cookie line's value
    std::string Body;
    std::string Head;       // the status line and header lines, for messages
};
TScaleReply vnScaleRequest(int APort, const std::string& AMethod, const std::string& APath,
                           const std::string& ACookie, const std::string& ABody = {});

// An event channel opened through the proxy, read without blocking.
class TScaleChannel
{
public:
    TScaleChannel(int APort, const std::string& APath, const std::string& ACookie);
    ~TScaleChannel();
    // True once AText has arrived on the channel within the time (everything read is kept).
    bool WaitFor(const std::string& AText, int ATimeoutMs);
    // True when the stream ended within the time: the connection closed, or the last chunk of
    // a chunked answer came (the proxy keeps the connection for further requests then).
    bool WaitEnded(int ATimeoutMs);
    const std::string& Received() const { return FIn; }

private:
    int FFd = -1;
    std::string FIn;
    bool FClosed = false;
    void ReadFor(int ATimeoutMs);
};
