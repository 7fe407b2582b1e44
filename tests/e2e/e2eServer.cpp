/*
 * Runs the real server program as a child process in a folder of its own and talks to it over
 * plain sockets. TE2EFolder lays out the program and its modules, TE2EServer starts it there and
 * learns from its log file when it listens, and THttpClient sends requests and cuts the replies
 * out of the byte stream. The log file is the link between the two processes: the child's standard
 * error goes into it, and the waiting functions read it again and again. A folder has to be filled
 * before Start(). The functions at the end look into /proc for processes that are still there.
 */
#include "e2eServer.h"

#include "../support/freePort.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Start() directs the child's standard error into this file in the program folder, and Log() reads
// the same one.
const char* const kLogName = "server.log";

} // namespace

int vnE2EFreePort()
{
    return vnTestFreePort();
}

namespace {

// The cast to unsigned char is needed because tolower() is undefined for negative values, which a
// char above 127 can be.
std::string lower(std::string AText)
{
    for (char& c : AText)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return AText;
}

} // namespace

// --- the program folder ---

TE2EFolder::TE2EFolder()
{
    const QString dir = Path();
    // Copied and not linked: /proc shows the resolved path of a running program, and
    // vnE2EServersOf() relies on that path lying in this folder.
    QFile::copy(QStringLiteral(VN_E2E_SERVER), dir + QLatin1String("VornaServer"));
    QFile::setPermissions(dir + QLatin1String("VornaServer"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::link(QStringLiteral(VN_E2E_LIB_DIR), dir + QLatin1String("lib"));
    for (const char* sub : {"apps", "vcls", "publics", "dist"})
        QDir().mkpath(dir + QLatin1String(sub));
}

void TE2EFolder::AddModule(const QString& ABuilt, const QString& ATarget)
{
    const QString target = Path() + ATarget;
    QDir().mkpath(QFileInfo(target).path());
    // QFile::copy() does not overwrite. Removing the old file also gives the new one its own
    // inode, so a server that has the old module loaded keeps the old content.
    QFile::remove(target);
    QFile::copy(QStringLiteral(VN_E2E_MODULES_DIR "/") + ABuilt, target);
}

void TE2EFolder::WriteFile(const QString& AName, const QByteArray& AContent, bool AExecutable)
{
    const QString path = Path() + AName;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(AContent);
    file.close();
    if (AExecutable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

bool TE2EFolder::Exists(const QString& AName) const
{
    return QFileInfo::exists(Path() + AName);
}

// Sets the access and the modification time to whole seconds. A negative offset gives a time in
// the past, so a test need not wait for a file to look older or newer.
void TE2EFolder::SetFileTime(const QString& AName, int ASecondsFromNow)
{
    timespec times[2];
    times[0].tv_sec = ::time(nullptr) + ASecondsFromNow;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, QFile::encodeName(Path() + AName).constData(), times, 0);
}

// --- HTTP ---

std::string THttpReply::Header(const std::string& ALowerName) const
{
    const auto it = Headers.find(ALowerName);
    return it == Headers.end() ? std::string() : it->second;
}

// Each line in AExtraHeaders must bring its own line end, because only the blank line after the
// head is added here. Content-Length is sent for POST only.
std::string vnE2ERequest(const std::string& AMethod, const std::string& APath, const std::string& ABody,
                         const std::string& AExtraHeaders)
{
    std::string r = AMethod + " " + APath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: E2E/1.0\r\n";
    if (AMethod == "POST")
        r += "Content-Length: " + std::to_string(ABody.size()) + "\r\n";
    r += AExtraHeaders + "\r\n" + ABody;
    return r;
}

THttpClient::THttpClient(int APort)
{
    FFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(quint16(APort));
    // A failed connection leaves FFd at -1. The other methods test for that, so Send() returns
    // false and Read() gives status 0.
    if (::connect(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(FFd);
        FFd = -1;
    }
}

THttpClient::~THttpClient()
{
    if (FFd >= 0)
        ::close(FFd);
}

bool THttpClient::Send(const std::string& ABytes)
{
    size_t sent = 0;
    while (FFd >= 0 && sent < ABytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the server into an error result; without it SIGPIPE would end the test
        // program.
        const ssize_t n = ::send(FFd, ABytes.data() + sent, ABytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return FFd >= 0;
}

// Returns one reply and leaves any bytes after it in FIn for the next call, so several replies can
// be read from one connection. On failure Status is 0, and Closed tells a closed connection from a
// timeout.
THttpReply THttpClient::Read(int ATimeoutMs)
{
    THttpReply reply;
    QElapsedTimer clock;
    clock.start();
    size_t headEnd = std::string::npos;
    size_t need = std::string::npos;
    while (FFd >= 0) {
        if (headEnd == std::string::npos && (headEnd = FIn.find("\r\n\r\n")) != std::string::npos) {
            const std::string head = FIn.substr(0, headEnd);
            const size_t space = head.find(' ');
            // In "HTTP/1.1 200 OK" the first space is at index 8; atoi() reads from index 9 and
            // stops at the next space, giving 200.
            reply.Status = space == std::string::npos ? 0 : std::atoi(head.c_str() + space + 1);
            size_t at = head.find("\r\n");
            // at stands on the line end before a header line. The last line has none after it, so
            // next becomes npos, the rest of the head is taken and the loop ends.
            while (at != std::string::npos) {
                const size_t next = head.find("\r\n", at + 2);
                const std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
                const size_t colon = line.find(':');
                if (colon != std::string::npos) {
                    std::string value = line.substr(colon + 1);
                    value.erase(0, value.find_first_not_of(' '));
                    reply.Headers[lower(line.substr(0, colon))] = value;
                }
                at = next;
            }
            // With the head ending at 100 and a Content-Length of 20, the reply is complete at 124
            // bytes, 4 of them for the blank line. A missing header counts as 0, which gives an
            // empty body.
            need = headEnd + 4 + size_t(std::atoll(reply.Header("content-length").c_str()));
        }
        if (need != std::string::npos && FIn.size() >= need) {
            reply.Body = FIn.substr(headEnd + 4, need - headEnd - 4);
            FIn.erase(0, need);
            return reply;
        }
        // The time limit covers the whole reply: each wait gets only what is left of it.
        const int left = ATimeoutMs - int(clock.elapsed());
        pollfd p{FFd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, left) <= 0)
            break;
        char buffer[65536];
        const ssize_t n = ::recv(FFd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            reply.Closed = true;
            break;
        }
        FIn.append(buffer, size_t(n));
    }
    // The status may have been parsed already while the body is incomplete, so it is cleared to
    // mark the reply as failed.
    reply.Status = 0;
    return reply;
}

// True only if the connection ends before a single byte has come. Bytes that do arrive are kept in
// FIn, where a later Read() finds them.
bool THttpClient::ClosedWithoutAnswer(int ATimeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (FFd >= 0 && FIn.empty()) {
        const int left = ATimeoutMs - int(clock.elapsed());
        pollfd p{FFd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, left) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::recv(FFd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return true;
        FIn.append(buffer, size_t(n));
    }
    return false;
}

// --- the server process ---

TE2EServer::TE2EServer(const QString& AFolder) : FFolder(AFolder)
{
}

TE2EServer::~TE2EServer()
{
    Stop();
}

bool TE2EServer::Start()
{
    // A port found free can be taken by someone else before the server binds it: try again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        FPort = vnE2EFreePort();
        const QByteArray folder = QFile::encodeName(FFolder);
        const QByteArray program = folder + "VornaServer";
        const QByteArray log = folder + kLogName;
        const std::string port = std::to_string(FPort);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
            if (::chdir(folder.constData()) != 0)
                ::_exit(126);
            // O_TRUNC empties the log at each start, so it holds the lines of the latest run only.
            const int out = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(out, 2);
            ::setenv("VORNA_DEBUG", "1", 1);
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            // execl() returns only if it failed; the child then leaves with 127. It uses _exit()
            // because exit() would run the parent's exit handlers in the copy.
            if (Headless)
                ::execl(program.constData(), "VornaServer", "--headless", port.c_str(), static_cast<char*>(nullptr));
            else
                ::execl(program.constData(), "VornaServer", port.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid < 0)
            return false;
        FPid = pid;
        // The port is part of the text, so a line about another port does not count as this start.
        const QString listening = QStringLiteral("Vorna Server listening on port %1").arg(FPort);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 20000) {
            const QString text = Log();
            if (text.contains(listening))
                return true;
            // The server's own report of a failed start ends this attempt only: Stop() below
            // clears up and the loop goes on with a new port.
            if (text.contains(QStringLiteral("启动失败")))
                break;
            int status = 0;
            // A child that has ended by itself is collected here and not tried again, unlike a
            // reported failure.
            if (::waitpid(FPid, &status, WNOHANG) == FPid) {
                FPid = -1;
                return false;
            }
            QThread::msleep(20);
        }
        Stop();
    }
    return false;
}

void TE2EServer::Stop()
{
    // Needed for more than a second call: kill() with -1 would signal every process it may reach,
    // and with 0 the test's own group.
    if (FPid <= 0)
        return;
    ::kill(FPid, SIGTERM);
    // 150 rounds of 20 ms allow about 3 seconds for an orderly end. After that SIGKILL follows,
    // and the last waitpid() can block because the end is then certain.
    for (int i = 0; i < 150; ++i) {
        if (::waitpid(FPid, nullptr, WNOHANG) == FPid) {
            FPid = -1;
            return;
        }
        QThread::msleep(20);
    }
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
    FPid = -1;
}

// Gives the raw wait status, not the exit code: exit code 3 arrives as 768 and needs
// WEXITSTATUS(). -1 means no process or no end in time. Once the end is collected, FPid is -1 and
// Stop() has nothing left to do.
int TE2EServer::WaitForEnd(int ATimeoutMs)
{
    if (FPid <= 0)
        return -1;
    QElapsedTimer clock;
    clock.start();
    do {
        int status = 0;
        if (::waitpid(FPid, &status, WNOHANG) == FPid) {
            FPid = -1;
            return status;
        }
        QThread::msleep(20);
    } while (clock.elapsed() < ATimeoutMs);
    return -1;
}

QString TE2EServer::Log() const
{
    QFile file(FFolder + QLatin1String(kLogName));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Searches the whole log from its beginning, so a text written before the call counts at once. It
// looks at least once, even with a limit of 0.
bool TE2EServer::WaitForLog(const QString& AText, int ATimeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    do {
        if (Log().contains(AText))
            return true;
        QThread::msleep(20);
    } while (clock.elapsed() < ATimeoutMs);
    return false;
}

// Opens a connection for this one request. The result of Send() is not needed: if it failed,
// Read() returns status 0.
THttpReply TE2EServer::Get(const std::string& APath)
{
    THttpClient client(FPort);
    client.Send(vnE2ERequest("GET", APath, std::string()));
    return client.Read();
}

THttpReply TE2EServer::Post(const std::string& APath, const std::string& ABody, const std::string& AExtraHeaders)
{
    THttpClient client(FPort);
    client.Send(vnE2ERequest("POST", APath, ABody, AExtraHeaders));
    return client.Read();
}

// Signal 0 delivers nothing and only tests whether the process exists. A zombie, which has ended
// but was not collected by its parent, counts as gone too.
bool vnE2EProcessGone(pid_t APid)
{
    if (::kill(APid, 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(APid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The line reads "pid (name) state". The name may itself contain a bracket, so the last one is
    // searched, and the state letter stands two characters after it.
    const int close = text.lastIndexOf(')');
    if (!(close > 0 && close + 2 < text.size() && text.at(close + 2) == 'Z'))
        return false;
    // A process whose first thread has ended shows Z while other threads still run. It is gone
    // only when no more than one task is left.
    return QDir(QStringLiteral("/proc/%1/task").arg(APid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() <= 1;
}

std::vector<pid_t> vnE2EServersOf(const QString& AFolder)
{
    std::vector<pid_t> found;
    const QByteArray program = QFile::encodeName(AFolder + QLatin1String("VornaServer"));
    DIR* dir = ::opendir("/proc");
    if (!dir)
        return found;
    while (dirent* entry = ::readdir(dir)) {
        char target[PATH_MAX];
        const std::string link = std::string("/proc/") + entry->d_name + "/exe";
        // readlink() adds no terminating zero, so its result is used as the length. Entries of
        // /proc that are not processes have no exe link and drop out with -1.
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        const pid_t pid = pid_t(std::atoi(entry->d_name));
        if (n > 0 && QByteArray(target, int(n)) == program && !vnE2EProcessGone(pid))
            found.push_back(pid);
    }
    ::closedir(dir);
    return found;
}

// Takes the first match: "clientid:42," gives 42, and a page without one gives -1.
long long vnE2EClientIdOf(const std::string& APage)
{
    static const QRegularExpression id(QStringLiteral("clientid:(\\d+),"));
    const QRegularExpressionMatch match = id.match(QString::fromStdString(APage));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}
