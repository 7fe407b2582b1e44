// The end-to-end tests' world: a temporary program folder with the real VornaServer copied in,
// the server started in it as a child process on a free port, and a small HTTP client over
// 127.0.0.1 that shows exactly what came back (status, headers, body, a closed connection).
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>
#include <vector>
#include <sys/types.h>

// A temporary program folder: the executable (a copy, so that its folder is this one), lib/ (a
// link to the build's libraries) and empty apps/, vcls/, publics/, dist/.
class TE2EFolder
{
public:
    TE2EFolder();
    QString Path() const { return FDir.path() + QLatin1Char('/'); }  // ends in "/"
    // Copies a test module ("apps/e2eapi.dll") of the build to a name in this folder.
    void AddModule(const QString& ABuilt, const QString& ATarget);
    void WriteFile(const QString& AName, const QByteArray& AContent, bool AExecutable = false);
    bool Exists(const QString& AName) const;
    // Sets a file's access and modification time to now + ASecondsFromNow.
    void SetFileTime(const QString& AName, int ASecondsFromNow);

private:
    QTemporaryDir FDir;
};

struct THttpReply
{
    int Status = 0;                             // 0: no answer
    std::map<std::string, std::string> Headers; // names in lower case
    std::string Body;
    bool Closed = false;                        // the server closed the connection

    std::string Header(const std::string& ALowerName) const;
};

// One connection to the server.
class THttpClient
{
public:
    explicit THttpClient(int APort);
    ~THttpClient();
    bool Connected() const { return FFd >= 0; }
    // Sends bytes as they are; false when the connection refused them.
    bool Send(const std::string& ABytes);
    // Reads one answer (head, then Content-Length bytes); Status 0 when none came in time.
    THttpReply Read(int ATimeoutMs = 10000);
    // True when the server closes the connection within the time, without sending anything.
    bool ClosedWithoutAnswer(int ATimeoutMs = 5000);

private:
    int FFd = -1;
    std::string FIn;
};

// The server process on its folder.
class TE2EServer
{
public:
    explicit TE2EServer(const QString& AFolder);
    ~TE2EServer();  // stops the child
    // Starts the executable of the folder on a free port; waits until it listens.
    bool Start();
    void Stop();
    // The wait status of the process once it ended within the time (then it is gone), -1 otherwise.
    int WaitForEnd(int ATimeoutMs);
    // Started with --headless (no window) when set before Start.
    bool Headless = false;
    int Port() const { return FPort; }
    pid_t Pid() const { return FPid; }
    // The process's standard error: the debug log (VORNA_DEBUG=1).
    QString Log() const;
    bool WaitForLog(const QString& AText, int ATimeoutMs = 5000) const;

    // One request on a new connection.
    THttpReply Get(const std::string& APath);
    THttpReply Post(const std::string& APath, const std::string& ABody, const std::string& AExtraHeaders = {});

private:
    QString FFolder;
    pid_t FPid = -1;
    int FPort = 0;
};

// A port of 127.0.0.1 that was free a moment ago.
int vnE2EFreePort();

// True once a process has ended: gone, or a zombie whose last thread has ended (a killed leader
// whose other threads are still ending still holds the process's sockets).
bool vnE2EProcessGone(pid_t APid);
// The live processes that run a program folder's own VornaServer.
std::vector<pid_t> vnE2EServersOf(const QString& AFolder);

// The client id of an application page (its "clientid:<n>," Vue data), or -1 when it has none.
long long vnE2EClientIdOf(const std::string& APage);

// A request as bytes.
std::string vnE2ERequest(const std::string& AMethod, const std::string& APath, const std::string& ABody,
                         const std::string& AExtraHeaders = {});
