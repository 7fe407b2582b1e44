// One client connection of the HTTP listener: parses requests as bytes arrive, hands each one to
// the listener's hooks, sends the answers and serves static files. Lives across keep-alive
// requests; the listener deletes it after the peer or the server closes it.
#pragma once

#include "vnHttpDocPath.h"
#include "vnHttpSocket.h"
#include "vnHttpTypes.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>

#include <memory>
#include <optional>
#include <string>

class QIODevice;
class TVNHttpServer;
struct TVNServedFile;
struct stat;

class TVNHttpConnection : public QObject, private TVNHttpSocketOwner
{
    Q_OBJECT

public:
    // Takes over an accepted socket descriptor.
    TVNHttpConnection(int socketDescriptor, TVNHttpServer* server);
    ~TVNHttpConnection() override;

    // --- fields kept here by the request handlers ---
    qint64 SseHandle = -1;     // window handle of the event channel this connection carries
    bool IsEventChannel = false; // set when the connection became an event channel
    qint64 SseLastSendMs = 0;  // when the event channel last sent something (vnSse's clock)

    // --- the current request ---
    QString Method() const;           // "GET", "POST", ...
    QString Path() const;             // raw path before "?", not decoded
    QString Params() const;           // query text after "?"
    QString Version() const;          // "HTTP/1.1" or "HTTP/1.0"
    qint64 RequestContentLength() const;
    bool KeepAlive() const { return FKeepAlive; }
    void SetKeepAlive(bool keepAlive) { FKeepAlive = keepAlive; }
    QString RequestUserAgent() const;
    QString RequestHost() const;      // the Host header as sent
    QString RequestHostName() const;  // Host without the port
    QString RequestHostPort() const;  // the port of Host, empty when none is given
    QString RequestCookies() const;
    QString RequestContentType() const;
    QString RequestHeader(const char* name) const; // any header value, empty when missing
    QByteArray RequestHeaderBytes(const char* name) const; // the same as sent
    QStringList RequestHeaderLines() const;        // raw "Name: value" lines
    QString GetPeerAddr() const;                   // the client: X-Forwarded-For only from a trusted proxy
    quint16 GetPeerPort() const;

    // --- answers ---
    // Sends a complete answer with a UTF-8 body. An empty status is "200 OK", an empty content type
    // "text/html"; `header` holds extra header lines. Sets flags to hgWillSendMySelf.
    void AnswerStringEx(THttpGetFlag& flags, const QString& status, const QString& contentType,
                        const QString& header, const QString& body);
    // The same with the body in the system's 8-bit code page.
    void AnswerString(THttpGetFlag& flags, const QString& status, const QString& contentType,
                      const QString& header, const QString& body);
    // The same with a body that is already bytes.
    void AnswerBytes(THttpGetFlag& flags, const QString& status, const QString& contentType,
                     const QString& header, const QByteArray& body);
    void Answer403();
    void Answer404();
    // A small HTML answer for a status code (400, 401, 403, 404, 405, 408, 411, 413, 431, 501,
    // 503, 505), with extra header lines when given.
    void AnswerStatus(int code, const QByteArray& extraHeader = QByteArray());
    // 503 with Retry-After: the server is short of room for this request just now.
    void AnswerBusy();
    // Raw bytes on the connection (the event channel's head and events). False when closed. A
    // connection whose earlier output has not drained and would hold more than
    // gSettings.Http.MaxUnsentKb is dropped instead: its client is not reading.
    bool SendRaw(const QByteArray& bytes);
    // Lets the kernel probe a connection that is kept open without traffic (an event channel),
    // so that a peer that vanished is noticed and the connection closed.
    void ProbeWhenIdle(int idleSec);
    // Ends an answer the handler sent itself with SendRaw, so that the next request is served.
    void AnswerComplete();
    // For hgSendStream: the stream (taken over) and its content type.
    void SetDocStream(QIODevice* stream, const QByteArray& contentType);
    // Closes after everything queued is sent.
    void Close();
    bool IsClosed() const { return FClosing || FClosed; }

    // --- the request body ---
    // A POST body of up to 64 KiB has arrived in whole when OnPostDocument runs and can be read
    // there; larger bodies arrive through OnPostedData once accepted with hgAcceptData, or whole
    // through OnBodyCollected once decided hgCollectBody.
    // Bytes of the body that have arrived and were not taken yet.
    qint64 PostedDataAvailable() const;
    // Takes up to maxLen arrived body bytes into dest; returns how many.
    qint64 Receive(char* dest, qint64 maxLen);
    // Takes up to maxLen (all when negative) arrived body bytes.
    QByteArray ReceiveBody(qint64 maxLen = -1);
    // True once every byte of the declared body has been taken.
    bool PostedDataComplete() const;
    // The handler has what it wants: the rest of the body, if any, is read and dropped.
    void PostedDataReceived();
    // Counts bytes the handler holds for this request's body against the bound of all
    // connections together (replacing what it reserved before). False, with nothing reserved,
    // when they do not fit. Given back, and a collected body freed, when the request ends.
    bool ReserveBody(qint64 bytes);

    TVNHttpServer* Server() const { return FServer; }
    TVNHttpSocket* Socket() const { return FSocket.get(); }

    // Used by the listener.
    void Abort();
    void CheckIdle(qint64 nowMs, qint64 idleLimitMs, qint64 transferLimitMs, qint64 headerLimitMs);

private:
    // Marks code of this connection on the stack: a connection that closes meanwhile (a handler
    // may let the event loop run) is deleted only once the last such frame has gone.
    class TBusy
    {
    public:
        explicit TBusy(TVNHttpConnection* c) : FConnection(c) { ++c->FBusy; }
        ~TBusy() { FConnection->LeaveBusy(); }
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;

    private:
        TVNHttpConnection* FConnection;
    };
    void LeaveBusy();
    void ReleaseBody();

    enum class TPhase { Header, WholeBody, Body, Done };
    enum class TBodyMode { Discard, Accept, Collect };
    enum class TAnswerState { None, Streaming, Complete };

    void OnSocketReadable() override;
    void OnSocketAhead(int ATurnsAhead) override;
    void OnSocketWritten() override;
    void OnSocketLost() override;
    void Pump();
    bool ReadSocket();
    void PeerFinished();
    void BeginRequest();
    void Dispatch();
    void SendContinue();
    void ApplyDecision(THttpGetFlag flags, bool isPost);
    void RunDocumentHook(const THttpDocumentHook& hook, THttpGetFlag& flags);
    void DeliverBody();
    void CollectBody();
    void FinishRequest();
    void Fail(int code);
    void LingeringClose();
    void ShutdownWrite();
    void Closed();
    void Touch();
    void Write(const QByteArray& bytes);

    // Answer heads.
    bool Answerable() const;
    void AppendHead(QByteArray& out, const QByteArray& status, const QByteArray& contentType,
                    qint64 contentLength, const QByteArray& extra) const;
    void SendAnswer(const QByteArray& status, const QByteArray& contentType, const QByteArray& extra,
                    const QByteArray& body);
    void SendOptions();
    void SendMethodNotAllowed();

    // Static files (vnHttpStatic.cpp).
    void SendDocument();
    const TVNServedFile& DescribeFile(const QString& fileName, const QByteArray& nativeName, const struct stat& st);
    void SendStream(std::unique_ptr<QIODevice> stream, const QByteArray& head, qint64 length);
    void StreamMore();

    TVNHttpServer* FServer;
    std::unique_ptr<TVNHttpSocket> FSocket;

    std::string FIn;   // received bytes; FInPos is where parsing stands
    size_t FInPos = 0;
    std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> FParser;

    TPhase FPhase = TPhase::Header;
    TBodyMode FBodyMode = TBodyMode::Discard;
    TAnswerState FAnswer = TAnswerState::None;
    qint64 FBodyLeft = 0;   // declared body bytes not yet taken from FIn
    QByteArray FBody;       // the body being collected (hgCollectBody)
    bool FPumping = false;
    std::int64_t FAheadNote = 0;  // what the read-ahead hook learnt of the request read ahead
    bool FPumpAgain = false;
    bool FClosing = false;
    bool FClosed = false;
    bool FIsHead = false;
    bool FInDocumentHook = false;
    bool FWriteShut = false;  // the sending side is shut (closing)

    // Facts of the current request.
    QByteArray FMethod;
    QByteArray FPath;
    QByteArray FParams;
    unsigned FVersion = 11;
    bool FKeepAlive = true;
    qint64 FContentLength = 0;
    TDocPathKind FDocKind = TDocPathKind::Invalid; // the path against the document root (GET, HEAD)
    QString FDocRelative;

    // Static file being streamed.
    std::unique_ptr<QIODevice> FStream;
    qint64 FStreamLeft = 0;
    QByteArray FChunk;  // reused for every piece of a streamed file
    std::unique_ptr<QIODevice> FDocStream;
    QByteArray FDocStreamType;

    qint64 FLastActivityMs = 0;
    qint64 FLastDrainMs = 0;    // when queued output last moved (or began to wait)
    qint64 FHeadStartMs = 0;    // when the head being read began; -1 while none has
    qint64 FReservedBytes = 0;  // body bytes counted against the bound of all connections
    int FBusy = 0;
    bool FDeleteQueued = false;
};
