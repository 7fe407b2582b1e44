#include "vnHttpConnection.h"

#include "vnHttpForwardedFor.h"
#include "vnHttpDate.h"
#include "vnHttpLimits.h"
#include "vnHttpServer.h"
#include "vnLog.h"

#include <QIODevice>
#include <QTimer>

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/verb.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstring>
#include <exception>
#include <limits>
#include <utility>

namespace http = boost::beast::http;

namespace {

// Request heads longer than this are refused with 431.
constexpr std::uint32_t kHeaderLimit = 64 * 1024;
// Unread input kept per connection; beyond it the socket is left to fill (back pressure).
constexpr size_t kMaxBuffered = 256 * 1024;
// POST bodies up to this size have arrived in whole when the post-document handler runs.
constexpr qint64 kWholeBodyLimit = 64 * 1024;
// Input capacity an idle connection may keep.
constexpr size_t kIdleBufferCapacity = 16 * 1024;
// Input is read from the socket in pieces of this size.
constexpr size_t kReadChunk = 64 * 1024;
// What the read-ahead hook is shown of a request: its head and the start of a small body.
constexpr size_t kReadAheadShown = 4096;
// A body nobody wants is read and dropped up to this size; a larger one closes the connection.
constexpr qint64 kMaxDiscardBody = 1024 * 1024;
// A closing connection waits this long for the peer to take the answer and hang up.
constexpr int kLingerMs = 1000;
constexpr int kCloseCapMs = 10000;

const QByteArray kServerName = QByteArrayLiteral("VornaServer");
const QByteArray kAllowedMethods = QByteArrayLiteral("GET, HEAD, POST, OPTIONS");
// Seconds a client is asked to wait when the server is short of room.
constexpr int kRetryAfterSec = 5;
// A kept channel whose peer vanished is probed this often, this many times, once idle.
constexpr int kProbeIntervalSec = 15;
constexpr int kProbeCount = 4;

QString toQString(boost::beast::string_view v)
{
    return QString::fromUtf8(v.data(), int(v.size()));
}

QByteArray statusLine(int code)
{
    switch (code) {
    case 200: return "200 OK";
    case 206: return "206 Partial Content";
    case 304: return "304 Not Modified";
    case 400: return "400 Bad Request";
    case 401: return "401 Unauthorized";
    case 403: return "403 Forbidden";
    case 404: return "404 Not Found";
    case 405: return "405 Method Not Allowed";
    case 408: return "408 Request Timeout";
    case 411: return "411 Length Required";
    case 413: return "413 Payload Too Large";
    case 416: return "416 Range Not Satisfiable";
    case 431: return "431 Request Header Fields Too Large";
    case 501: return "501 Not Implemented";
    case 503: return "503 Service Unavailable";
    case 505: return "505 HTTP Version Not Supported";
    default: return "500 Internal Server Error";
    }
}

void appendNumber(QByteArray& out, qint64 n)
{
    out += QByteArray::number(n);
}

} // namespace

TVNHttpConnection::TVNHttpConnection(int socketDescriptor, TVNHttpServer* server)
    : QObject(server)
    , FServer(server)
    , FSocket(std::make_unique<TVNHttpSocket>(socketDescriptor, server->Poller(), static_cast<TVNHttpSocketOwner*>(this), this))
{
    FIn.reserve(4096);
    Touch();
    FLastDrainMs = FLastActivityMs;
    FHeadStartMs = FLastActivityMs;  // the first head is due from the moment of the accept
}

TVNHttpConnection::~TVNHttpConnection()
{
    if (FReservedBytes > 0)
        FServer->ReleaseInflight(FReservedBytes);
}

void TVNHttpConnection::LeaveBusy()
{
    if (--FBusy == 0 && FClosed && !FDeleteQueued) {
        FDeleteQueued = true;
        deleteLater();
    }
}

// ---------------------------------------------------------------------------------------------
// Request data

QString TVNHttpConnection::Method() const
{
    return QString::fromLatin1(FMethod);
}

QString TVNHttpConnection::Path() const
{
    return QString::fromUtf8(FPath);
}

QString TVNHttpConnection::Params() const
{
    return QString::fromUtf8(FParams);
}

QString TVNHttpConnection::Version() const
{
    return FVersion == 10 ? QStringLiteral("HTTP/1.0") : QStringLiteral("HTTP/1.1");
}

qint64 TVNHttpConnection::RequestContentLength() const
{
    return FContentLength;
}

QString TVNHttpConnection::RequestHeader(const char* name) const
{
    if (!FParser)
        return QString();
    const auto& fields = FParser->get();
    const auto it = fields.find(boost::beast::string_view(name));
    return it == fields.end() ? QString() : toQString(it->value());
}

QByteArray TVNHttpConnection::RequestHeaderBytes(const char* name) const
{
    if (!FParser)
        return QByteArray();
    const auto& fields = FParser->get();
    const auto it = fields.find(boost::beast::string_view(name));
    return it == fields.end() ? QByteArray() : QByteArray(it->value().data(), int(it->value().size()));
}

QString TVNHttpConnection::RequestUserAgent() const
{
    return RequestHeader("User-Agent");
}

QString TVNHttpConnection::RequestHost() const
{
    return RequestHeader("Host");
}

QString TVNHttpConnection::RequestHostName() const
{
    const QString host = RequestHost();
    if (host.startsWith(QLatin1Char('['))) {  // [::1]:9000
        const int close = host.indexOf(QLatin1Char(']'));
        return close < 0 ? host : host.left(close + 1);
    }
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? host : host.left(colon);
}

QString TVNHttpConnection::RequestHostPort() const
{
    const QString host = RequestHost();
    const int close = host.lastIndexOf(QLatin1Char(']'));
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    return colon > close ? host.mid(colon + 1) : QString();
}

QString TVNHttpConnection::RequestCookies() const
{
    return RequestHeader("Cookie");
}

QString TVNHttpConnection::RequestContentType() const
{
    return RequestHeader("Content-Type");
}

QStringList TVNHttpConnection::RequestHeaderLines() const
{
    QStringList lines;
    if (!FParser)
        return lines;
    for (const auto& field : FParser->get())
        lines << toQString(field.name_string()) + QStringLiteral(": ") + toQString(field.value());
    return lines;
}

QString TVNHttpConnection::GetPeerAddr() const
{
    const QString peer = FSocket->PeerAddress();
    if (!FParser || !vnTrustsProxies())
        return peer;
    // Every X-Forwarded-For line counts: a proxy may add its own line after the client's.
    QString forwarded;
    const auto range = FParser->get().equal_range(boost::beast::string_view("X-Forwarded-For"));
    for (auto it = range.first; it != range.second; ++it) {
        if (!forwarded.isEmpty())
            forwarded += QLatin1Char(',');
        forwarded += toQString(it->value());
    }
    return vnClientAddress(peer, forwarded);
}

quint16 TVNHttpConnection::GetPeerPort() const
{
    return FSocket->PeerPort();
}

// ---------------------------------------------------------------------------------------------
// Reading and dispatching requests

void TVNHttpConnection::Touch()
{
    FLastActivityMs = FServer->NowMs();
}

void TVNHttpConnection::OnSocketReadable()
{
    TBusy busy(this);
    FAheadNote = 0;  // the turn of what was read ahead has come
    if (FClosing) {
        // Closing: whatever the peer still sends is dropped; once it has hung up too, and
        // everything was sent, there is nothing left to wait for.
        char scratch[16384];
        while (FSocket->Read(scratch, sizeof scratch) > 0) {
        }
        if (!FClosed && FSocket->AtEnd() && FSocket->BytesToWrite() == 0 && FWriteShut)
            Abort();
        return;
    }
    Pump();
}

// Between requests, the next one's bytes are read (once) and shown to the server's read-ahead
// hook; they wait in the buffer for Pump, as any other input does.
void TVNHttpConnection::OnSocketAhead(int ATurnsAhead)
{
    if (!FServer->OnReadAhead || FClosing || FPumping || FPhase != TPhase::Header || FParser
        || FSocket->BytesToWrite() > 0)
        return;
    if (FInPos == FIn.size() && !ReadSocket())
        return;
    try {
        FAheadNote = FServer->OnReadAhead(std::string_view(FIn).substr(FInPos, kReadAheadShown), ATurnsAhead, FAheadNote);
    } catch (...) {
        // only a hint
    }
}

// Reads what the socket has, up to the input bound; true when anything came.
bool TVNHttpConnection::ReadSocket()
{
    size_t unparsed = FIn.size() - FInPos;
    if (unparsed >= kMaxBuffered || !FSocket->MayHaveInput())
        return false;
    if (FInPos > 0) {
        FIn.erase(0, FInPos);
        FInPos = 0;
    }
    bool got = false;
    char chunk[kReadChunk];
    while (unparsed < kMaxBuffered) {
        const qint64 n = FSocket->Read(chunk, qMin<qint64>(qint64(sizeof chunk), qint64(kMaxBuffered - unparsed)));
        if (n <= 0)
            break;
        FIn.append(chunk, size_t(n));
        unparsed += size_t(n);
        got = true;
        if (!FSocket->MayHaveInput())
            break;
    }
    if (got) {
        Touch();
        if (FPhase == TPhase::Header && FHeadStartMs < 0)
            FHeadStartMs = FLastActivityMs;
    }
    return got;
}

// The peer sends nothing more. What it sent is answered; then the connection goes. A request
// that can no longer be completed, or an answer its handler keeps (an event channel), ends now.
void TVNHttpConnection::PeerFinished()
{
    if (FClosing || FClosed)
        return;
    switch (FPhase) {
    case TPhase::Header:
        if (FSocket->BytesToWrite() > 0) {
            // Answers still going out; requests read ahead wait for them (and come back here).
            if (FInPos == FIn.size() && !FParser)
                LingeringClose();
            return;
        }
        Abort();  // nothing more to answer, or half a request that can never be completed
        return;
    case TPhase::WholeBody:
    case TPhase::Body:
        if (FBodyLeft > 0)
            Abort();
        return;
    case TPhase::Done:
        if (FAnswer == TAnswerState::None)
            Abort();
        return;  // a streamed answer goes on; its end comes back through Pump
    }
}

// The one place where input moves forward. Hooks and answers may call back into it; such calls
// only ask for one more round of the loop that is already running.
void TVNHttpConnection::Pump()
{
    if (FPumping) {
        FPumpAgain = true;
        return;
    }
    TBusy busy(this);
    FPumping = true;
    bool progress = false;
    do {
        FPumpAgain = false;
        if (FClosing)
            break;
        ReadSocket();
        const size_t unparsedBefore = FIn.size() - FInPos;
        while (!FClosing) {
            if (FAnswer == TAnswerState::Complete && !FKeepAlive) {
                // Nothing more to read for a connection that closes: the close drains the rest.
                LingeringClose();
                break;
            }
            if (FPhase == TPhase::Header) {
                if (FInPos == FIn.size())
                    break;
                // A client that sends requests and does not read the answers gets no more of
                // them until the earlier ones drain; its input then waits in the socket. A file
                // being sent holds a descriptor: the next request waits for it to go out.
                if (FSocket->BytesToWrite() > vnMaxUnsentBytes() || FSocket->FilesToWrite() > 0)
                    break;
                if (!FParser) {
                    FParser.emplace();
                    FParser->eager(false);
                    FParser->header_limit(kHeaderLimit);
                    // Bodies are ours to read and to limit. (Beast 1.74 compares a length with an
                    // empty limit as "over the limit", so "no limit" is the largest number.)
                    FParser->body_limit(std::numeric_limits<std::uint64_t>::max());
                }
                boost::beast::error_code ec;
                const size_t used = FParser->put(boost::asio::buffer(FIn.data() + FInPos, FIn.size() - FInPos), ec);
                FInPos += used;
                if (ec == http::error::need_more)
                    break;
                if (ec) {
                    Fail(ec == http::error::header_limit ? 431 : 400);
                    break;
                }
                if (!FParser->is_header_done())
                    break;
                BeginRequest();
                continue;
            }
            if (FPhase == TPhase::WholeBody) {
                if (qint64(FIn.size() - FInPos) < FBodyLeft)
                    break;
                Dispatch();
                continue;
            }
            if (FPhase == TPhase::Body) {
                // Once answered, the rest of an accepted body is of no use to anyone.
                if (FAnswer == TAnswerState::Complete)
                    FBodyMode = TBodyMode::Discard;
                if (FBodyLeft > 0 && FBodyMode == TBodyMode::Collect) {
                    CollectBody();
                    if (FBodyLeft > 0)
                        break;
                } else if (FBodyLeft > 0 && FBodyMode == TBodyMode::Accept) {
                    if (PostedDataAvailable() == 0)
                        break;
                    DeliverBody();
                    if (FBodyLeft > 0)
                        break;
                } else if (FBodyLeft > 0) {
                    const qint64 n = qMin<qint64>(FBodyLeft, qint64(FIn.size() - FInPos));
                    FInPos += size_t(n);
                    FBodyLeft -= n;
                    if (FBodyLeft > 0)
                        break;
                }
                FPhase = TPhase::Done;
                continue;
            }
            // Done: the next request waits until this one's answer has gone out.
            if (FAnswer != TAnswerState::Complete)
                break;
            FinishRequest();
        }
        // Input was taken: more may wait in the socket that the buffer had no room for.
        progress = FIn.size() - FInPos < unparsedBefore;
        if (FInPos == FIn.size()) {
            FIn.clear();
            FInPos = 0;
            if (FIn.capacity() > kIdleBufferCapacity)
                FIn.shrink_to_fit();  // a large body passed: an idle connection keeps little
        }
    } while ((FPumpAgain || (progress && FSocket->MayHaveInput())) && !FClosing);
    FPumping = false;
    if (FSocket->AtEnd())
        PeerFinished();
}

void TVNHttpConnection::BeginRequest()
{
    const auto& req = FParser->get();
    FMethod = QByteArray(req.method_string().data(), int(req.method_string().size()));
    const boost::beast::string_view target = req.target();
    const auto question = target.find('?');
    if (question == boost::beast::string_view::npos) {
        FPath = QByteArray(target.data(), int(target.size()));
        FParams.clear();
    } else {
        FPath = QByteArray(target.data(), int(question));
        FParams = QByteArray(target.data() + question + 1, int(target.size() - question - 1));
    }
    FVersion = req.version();
    FKeepAlive = req.keep_alive();
    // Lengths are counted in 64 bits; one that does not fit there is nobody's body.
    const std::uint64_t declared = FParser->content_length().value_or(0);
    const bool absurdLength = declared > std::uint64_t(std::numeric_limits<qint64>::max());
    FContentLength = absurdLength ? 0 : qint64(declared);
    FBodyLeft = FContentLength;
    FBodyMode = TBodyMode::Discard;
    FAnswer = TAnswerState::None;
    FPhase = TPhase::Body;
    FIsHead = req.method() == http::verb::head;
    ReleaseBody();
    FDocStream.reset();

    if (FVersion != 10 && FVersion != 11) {
        Fail(505);
        return;
    }
    if (absurdLength) {
        Fail(413);
        return;
    }
    // Request bodies are known by their length (the handlers count toward Content-Length).
    if (FParser->chunked()) {
        Fail(411);
        return;
    }
    const bool asteriskOptions = req.method() == http::verb::options && FPath == "*";
    if (!FPath.startsWith('/') && !asteriskOptions) {
        Fail(400);
        return;
    }

    // A small POST body is taken in whole before the handler runs, so that the handler can read
    // it at once (direct calls do); larger bodies are the handler's to accept piece by piece.
    if (req.method() == http::verb::post && FBodyLeft > 0 && FBodyLeft <= kWholeBodyLimit) {
        FPhase = TPhase::WholeBody;
        if (FIn.size() == FInPos)
            SendContinue();
        return;
    }
    Dispatch();
}

void TVNHttpConnection::SendContinue()
{
    const QString expect = RequestHeader("Expect");
    if (FVersion == 11 && expect.compare(QLatin1String("100-continue"), Qt::CaseInsensitive) == 0)
        Write(QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n"));
}

void TVNHttpConnection::Dispatch()
{
    const auto& req = FParser->get();
    FPhase = TPhase::Body;
    switch (req.method()) {
    case http::verb::get:
    case http::verb::head: {
        FDocKind = vnResolveDocPath(FPath, FDocRelative);
        THttpGetFlag flags = FDocKind == TDocPathKind::Outside ? hg403 : hgSendDoc;
        if (!FIsHead)
            RunDocumentHook(FServer->OnGetDocument, flags);
        if (flags != hgAcceptData && flags != hgCollectBody && FBodyLeft > kMaxDiscardBody)
            FKeepAlive = false;
        ApplyDecision(flags, false);
        break;
    }
    case http::verb::post: {
        THttpGetFlag flags = hg404;
        RunDocumentHook(FServer->OnPostDocument, flags);
        if (flags != hgAcceptData && flags != hgCollectBody && FBodyLeft > kMaxDiscardBody)
            FKeepAlive = false;
        ApplyDecision(flags, true);
        break;
    }
    case http::verb::options:
        SendOptions();
        break;
    case http::verb::put:
    case http::verb::delete_:
    case http::verb::patch:
    case http::verb::trace:
        SendMethodNotAllowed();
        break;
    default:
        FKeepAlive = false;
        AnswerStatus(501);
        break;
    }
    if (FBodyLeft == 0 && FPhase == TPhase::Body)
        FPhase = TPhase::Done;
}

void TVNHttpConnection::RunDocumentHook(const THttpDocumentHook& hook, THttpGetFlag& flags)
{
    if (!hook)
        return;
    struct TInHook {
        bool& flag;
        explicit TInHook(bool& f) : flag(f) { flag = true; }
        ~TInHook() { flag = false; }
    } inHook(FInDocumentHook);
    try {
        hook(this, flags);
    } catch (const std::exception& e) {
        vnDebugMsg(QStringLiteral(" -> HTTP handler failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        vnDebugMsg(QStringLiteral(" -> HTTP handler failed"));
    }
}

void TVNHttpConnection::ApplyDecision(THttpGetFlag flags, bool isPost)
{
    if (FClosing || FAnswer != TAnswerState::None)
        return;
    switch (flags) {
    case hgWillSendMySelf:
        return;  // the handler answers (or streams, as the event channel does)
    case hgAcceptData:
        if (FBodyLeft > 0 && FServer->OnPostedData) {
            FBodyMode = TBodyMode::Accept;
            if (FIn.size() == FInPos)
                SendContinue();
        } else if (!FServer->OnPostedData) {
            AnswerStatus(404);
        }
        return;  // with no body the handler answers when it is ready
    case hgCollectBody:
        if (!FServer->OnBodyCollected) {
            AnswerStatus(404);
            return;
        }
        FBody.clear();
        FBodyMode = TBodyMode::Collect;
        if (FBodyLeft > 0) {
            FBody.reserve(int(qMin<qint64>(FBodyLeft, std::numeric_limits<int>::max())));
            if (FIn.size() == FInPos)
                SendContinue();
        }
        CollectBody();  // hands an empty (or already arrived) body over at once
        return;
    case hgSendDoc:
        if (isPost)
            AnswerStatus(404);
        else
            SendDocument();
        return;
    case hgSendStream:
        if (FDocStream) {
            const qint64 length = FDocStream->size() - FDocStream->pos();
            QByteArray head;
            AppendHead(head, statusLine(200), FDocStreamType, length, QByteArray());
            SendStream(std::move(FDocStream), head, length);
        } else {
            AnswerStatus(404);
        }
        return;
    case hg404: AnswerStatus(404); return;
    case hg403: AnswerStatus(403); return;
    case hg401: AnswerStatus(401); return;
    case hg400: AnswerStatus(400); return;
    case hg501: AnswerStatus(501); return;
    case hgSendDirList: AnswerStatus(403); return;
    }
}

void TVNHttpConnection::DeliverBody()
{
    TBusy busy(this);
    while (!FClosing && FBodyMode == TBodyMode::Accept && PostedDataAvailable() > 0) {
        const qint64 before = FBodyLeft;
        try {
            FServer->OnPostedData(this);
        } catch (...) {
            vnDebugMsg(QStringLiteral(" -> HTTP posted-data handler failed"));
            FBodyMode = TBodyMode::Discard;
            if (Answerable())
                AnswerStatus(500);
            return;
        }
        if (FBodyLeft == before)
            return;  // nothing taken: ask again when more arrives
    }
}

void TVNHttpConnection::CollectBody()
{
    const qint64 n = qMin<qint64>(FBodyLeft, qint64(FIn.size() - FInPos));
    if (n > 0) {
        FBody.append(FIn.data() + FInPos, int(n));
        FInPos += size_t(n);
        FBodyLeft -= n;
    }
    if (FBodyLeft > 0 || FBodyMode != TBodyMode::Collect)
        return;
    FBodyMode = TBodyMode::Discard;
    TBusy busy(this);
    const QByteArray body = std::exchange(FBody, QByteArray());
    try {
        FServer->OnBodyCollected(this, body);
    } catch (...) {
        vnDebugMsg(QStringLiteral(" -> HTTP body handler failed"));
        if (Answerable())
            AnswerStatus(500);
    }
}

void TVNHttpConnection::FinishRequest()
{
    if (!FKeepAlive) {
        LingeringClose();
        return;
    }
    FParser.reset();
    FPhase = TPhase::Header;
    FAnswer = TAnswerState::None;
    FBodyMode = TBodyMode::Discard;
    FBodyLeft = 0;
    ReleaseBody();
    FHeadStartMs = FInPos < FIn.size() ? FServer->NowMs() : -1;
}

bool TVNHttpConnection::ReserveBody(qint64 bytes)
{
    if (FReservedBytes > 0) {
        FServer->ReleaseInflight(FReservedBytes);
        FReservedBytes = 0;
    }
    if (FClosed || !FServer->ReserveInflight(bytes))
        return false;
    FReservedBytes = bytes;
    return true;
}

void TVNHttpConnection::ReleaseBody()
{
    FBody = QByteArray();
    if (FReservedBytes > 0) {
        FServer->ReleaseInflight(FReservedBytes);
        FReservedBytes = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// The body of an accepted request

qint64 TVNHttpConnection::PostedDataAvailable() const
{
    if (FPhase != TPhase::Body || (FBodyMode != TBodyMode::Accept && !FInDocumentHook))
        return 0;
    return qMin<qint64>(FBodyLeft, qint64(FIn.size() - FInPos));
}

qint64 TVNHttpConnection::Receive(char* dest, qint64 maxLen)
{
    const qint64 n = qMin(maxLen, PostedDataAvailable());
    if (n <= 0)
        return 0;
    std::memcpy(dest, FIn.data() + FInPos, size_t(n));
    FInPos += size_t(n);
    FBodyLeft -= n;
    Pump();
    return n;
}

QByteArray TVNHttpConnection::ReceiveBody(qint64 maxLen)
{
    const qint64 available = PostedDataAvailable();
    const qint64 n = maxLen < 0 ? available : qMin(maxLen, available);
    QByteArray out(int(n), Qt::Uninitialized);
    Receive(out.data(), n);
    return out;
}

bool TVNHttpConnection::PostedDataComplete() const
{
    return FBodyLeft == 0;
}

void TVNHttpConnection::PostedDataReceived()
{
    FBodyMode = TBodyMode::Discard;
    Pump();
}

// ---------------------------------------------------------------------------------------------
// Answers

bool TVNHttpConnection::Answerable() const
{
    return !FClosing && FAnswer == TAnswerState::None;
}

void TVNHttpConnection::Write(const QByteArray& bytes)
{
    const bool wasDrained = FSocket->BytesToWrite() == 0;
    FSocket->Write(bytes);
    Touch();
    if (wasDrained)
        FLastDrainMs = FLastActivityMs;
}

void TVNHttpConnection::AppendHead(QByteArray& out, const QByteArray& status, const QByteArray& contentType,
                                   qint64 contentLength, const QByteArray& extra) const
{
    out += FVersion == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
    out += status;
    out += "\r\n";
    if (!contentType.isEmpty()) {
        out += "Content-Type: ";
        out += contentType;
        out += "\r\n";
    }
    if (contentLength >= 0) {
        out += "Content-Length: ";
        appendNumber(out, contentLength);
        out += "\r\nAccept-Ranges: bytes\r\n";
    }
    out += "Date: ";
    out += vnHttpDateNow();
    out += "\r\nServer: ";
    out += kServerName;
    out += FKeepAlive ? "\r\nConnection: keep-alive\r\n" : "\r\nConnection: close\r\n";
    if (!extra.isEmpty()) {
        out += extra;
        if (!extra.endsWith("\r\n"))
            out += "\r\n";
    }
    out += "\r\n";
}

// The largest buffer SendAnswer keeps between answers.
constexpr qsizetype kKeptAnswerLimit = 1 << 20;

void TVNHttpConnection::SendAnswer(const QByteArray& status, const QByteArray& contentType,
                                   const QByteArray& extra, const QByteArray& body)
{
    // Head and body go out as one write from a kept buffer: a fresh one of a page's size per
    // answer costs new heap pages each time. Writing copies what the socket does not take at
    // once, so the buffer is free again before Pump() can start the next answer.
    static QByteArray kept;
    static bool keptInUse = false;
    QByteArray own;
    QByteArray& out = keptInUse ? own : kept;
    const bool tookKept = !keptInUse;
    keptInUse = true;
    out.resize(0);
    out.reserve(256 + extra.size() + (FIsHead ? 0 : body.size()));
    AppendHead(out, status, contentType, body.size(), extra);
    if (!FIsHead)
        out += body;
    Write(out);
    if (tookKept) {
        keptInUse = false;
        if (kept.capacity() > kKeptAnswerLimit)
            kept = QByteArray();  // a large answer does not pin its size for good
    }
    FAnswer = TAnswerState::Complete;
    Pump();
}

void TVNHttpConnection::AnswerBytes(THttpGetFlag& flags, const QString& status, const QString& contentType,
                                    const QString& header, const QByteArray& body)
{
    flags = hgWillSendMySelf;
    if (!Answerable()) {
        vnDebugMsg(QStringLiteral(" -> HTTP answer dropped: the request was answered or the connection closes"));
        return;
    }
    SendAnswer(status.isEmpty() ? statusLine(200) : status.toUtf8(),
               contentType.isEmpty() ? QByteArrayLiteral("text/html") : contentType.toUtf8(),
               header.toUtf8(), body);
}

void TVNHttpConnection::AnswerStringEx(THttpGetFlag& flags, const QString& status, const QString& contentType,
                                       const QString& header, const QString& body)
{
    AnswerBytes(flags, status, contentType, header, body.toUtf8());
}

void TVNHttpConnection::AnswerString(THttpGetFlag& flags, const QString& status, const QString& contentType,
                                     const QString& header, const QString& body)
{
    AnswerBytes(flags, status, contentType, header, body.toLocal8Bit());
}

void TVNHttpConnection::AnswerStatus(int code, const QByteArray& extraHeader)
{
    if (!Answerable())
        return;
    const QByteArray status = statusLine(code);
    const QByteArray body = "<html><head><title>" + status + "</title></head><body><h1>" + status
        + "</h1></body></html>\r\n";
    SendAnswer(status, QByteArrayLiteral("text/html"), extraHeader, body);
}

void TVNHttpConnection::AnswerBusy()
{
    AnswerStatus(503, "Retry-After: " + QByteArray::number(kRetryAfterSec));
}

void TVNHttpConnection::Answer403()
{
    AnswerStatus(403);
}

void TVNHttpConnection::Answer404()
{
    AnswerStatus(404);
}

void TVNHttpConnection::SendOptions()
{
    if (!Answerable())
        return;
    QByteArray out;
    AppendHead(out, statusLine(200), QByteArray(), 0, "Allow: " + kAllowedMethods);
    Write(out);
    FAnswer = TAnswerState::Complete;
}

void TVNHttpConnection::SendMethodNotAllowed()
{
    if (!Answerable())
        return;
    const QByteArray status = statusLine(405);
    const QByteArray body = "<html><head><title>" + status + "</title></head><body><h1>" + status
        + "</h1></body></html>\r\n";
    SendAnswer(status, QByteArrayLiteral("text/html"), "Allow: " + kAllowedMethods, body);
}

bool TVNHttpConnection::SendRaw(const QByteArray& bytes)
{
    if (FClosing || FClosed)
        return false;
    const qint64 queued = FSocket->BytesToWrite();
    if (queued > 0 && queued + bytes.size() > vnMaxUnsentBytes()) {
        vnDebugMsg(QStringLiteral(" -> HTTP connection dropped: its client does not take what is sent"));
        Abort();
        return false;
    }
    FSocket->Write(bytes);
    if (!FSocket->IsOpen())
        return false;
    Touch();
    if (queued == 0)
        FLastDrainMs = FLastActivityMs;
    return true;
}

void TVNHttpConnection::ProbeWhenIdle(int idleSec)
{
    const int fd = FSocket->Descriptor();
    if (fd < 0)
        return;
    const int on = 1;
    const int idle = qMax(1, idleSec);
    const int interval = kProbeIntervalSec;
    const int count = kProbeCount;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

void TVNHttpConnection::AnswerComplete()
{
    if (FClosing || FAnswer != TAnswerState::None)
        return;
    FAnswer = TAnswerState::Complete;
    Pump();
}

void TVNHttpConnection::SetDocStream(QIODevice* stream, const QByteArray& contentType)
{
    FDocStream.reset(stream);
    FDocStreamType = contentType.isEmpty() ? QByteArrayLiteral("application/octet-stream") : contentType;
}

// ---------------------------------------------------------------------------------------------
// Closing

void TVNHttpConnection::Fail(int code)
{
    FKeepAlive = false;
    if (Answerable())
        AnswerStatus(code);
    LingeringClose();
}

void TVNHttpConnection::Close()
{
    LingeringClose();
}

// Closing with unread input would make the kernel reset the connection and the peer could lose
// the answer; so the sending side is shut first and the rest of the input drained for a moment.
void TVNHttpConnection::LingeringClose()
{
    if (FClosing || FClosed)
        return;
    FClosing = true;
    FStream.reset();
    if (FSocket->BytesToWrite() == 0)
        ShutdownWrite();
    QTimer::singleShot(kCloseCapMs, this, &TVNHttpConnection::Abort);
}

void TVNHttpConnection::ShutdownWrite()
{
    if (FClosed || FWriteShut)
        return;
    FWriteShut = true;
    FSocket->ShutdownWrite();
    if (FSocket->AtEnd()) {
        Abort();  // the peer has hung up already: nothing to wait for
        return;
    }
    QTimer::singleShot(kLingerMs, this, &TVNHttpConnection::Abort);
}

void TVNHttpConnection::OnSocketWritten()
{
    TBusy busy(this);
    Touch();
    FLastDrainMs = FLastActivityMs;
    if (FClosing) {
        if (!FClosed && FSocket->BytesToWrite() == 0)
            ShutdownWrite();
        return;
    }
    if (FAnswer == TAnswerState::Streaming)
        StreamMore();
    else if (FPhase == TPhase::Header && FSocket->BytesToWrite() <= vnMaxUnsentBytes())
        Pump();  // requests held back until the answers drained may go on
    else if (FSocket->AtEnd())
        PeerFinished();
}

void TVNHttpConnection::OnSocketLost()
{
    TBusy busy(this);
    Closed();
}

void TVNHttpConnection::Abort()
{
    if (FClosed)
        return;
    FSocket->Close();
    Closed();
}

void TVNHttpConnection::Closed()
{
    if (FClosed)
        return;
    FClosed = true;
    FClosing = true;
    FStream.reset();
    FSocket->Close();  // the descriptor goes now, not with the object
    ReleaseBody();
    FServer->ConnectionClosed(this);
    // Code of this connection may still be on the stack (a handler that let the event loop
    // run): the last busy frame to leave queues the deletion then.
    if (FBusy == 0 && !FDeleteQueued) {
        FDeleteQueued = true;
        deleteLater();
    }
}

void TVNHttpConnection::CheckIdle(qint64 nowMs, qint64 idleLimitMs, qint64 transferLimitMs, qint64 headerLimitMs)
{
    if (FClosed || FClosing)
        return;  // a closing connection has its own short deadline
    // Output that the client does not take at all for the idle limit: it is not reading.
    if (FSocket->BytesToWrite() > 0) {
        if (nowMs - FLastDrainMs > idleLimitMs)
            Abort();
        return;
    }
    // A request whose handler keeps the answer (an event channel) stays until someone closes it;
    // the kernel's probes notice a peer that vanished.
    if (FPhase == TPhase::Done && FAnswer == TAnswerState::None)
        return;
    if (FPhase == TPhase::Header) {
        if (FHeadStartMs < 0) {
            if (nowMs - FLastActivityMs > idleLimitMs)
                Abort();  // idle between requests
        } else if (nowMs - FHeadStartMs > headerLimitMs) {
            if (FInPos == FIn.size() && !FParser)
                Abort();  // nothing sent at all: just go
            else
                Fail(408);  // a head dribbled in too slowly
        }
        return;
    }
    if (nowMs - FLastActivityMs > transferLimitMs)
        Abort();
}
