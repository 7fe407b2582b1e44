// A plain blocking HTTP client for the tests. It runs on its own thread (RunWithServer) while the
// server under test keeps to the main thread's event loop, as it does in the program.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <functional>

struct THttpReply
{
    bool ok = false;          // a whole response was read
    int status = 0;
    QByteArray head;          // status line and header lines, without the blank line
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;  // first value, empty when missing
    bool hasHeader(const QByteArray& name) const;
    QList<QByteArray> headLines() const;
};

class TTestClient
{
public:
    TTestClient() = default;
    ~TTestClient();
    TTestClient(const TTestClient&) = delete;
    TTestClient& operator=(const TTestClient&) = delete;

    bool Connect(quint16 port);
    void SetReadTimeout(int ms);  // 5 s unless set
    bool Send(const QByteArray& bytes);
    // Sends in pieces of pieceSize bytes with a pause between them.
    bool SendInPieces(const QByteArray& bytes, int pieceSize, int pauseMs);
    // Reads one response. For a HEAD request there is no body whatever the head says.
    THttpReply Read(bool headRequest = false);
    // True when the server closes the connection (end of stream or reset) within the time.
    bool WaitClosed(int timeoutMs = 3000);
    // Ends the sending side only (the server sees the end of input, answers can still come).
    void ShutdownSending();
    void Close();
    // What has arrived beyond the responses read so far (waits for at least one piece).
    QByteArray ReadSome();

private:
    bool Fill();  // one more receive into FBuf; false on end, error or timeout
    int FFd = -1;
    QByteArray FBuf;
};

// One request on a fresh connection.
THttpReply vnFetch(quint16 port, const QByteArray& request, bool headRequest = false);

// Runs `client` on its own thread and serves the main thread's event loop until it returns.
void RunWithServer(const std::function<void()>& client);
