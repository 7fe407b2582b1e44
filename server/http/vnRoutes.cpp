#include "vnRoutes.h"

#include "vnFileUpload.h"
#include "vnHttpConnection.h"
#include "vnHttpDocPath.h"
#include "vnHttpLimits.h"
#include "vnHttpServer.h"
#include "vnSse.h"

#include "engine/vnDirectApi.h"
#include "engine/vnInstanceLimits.h"
#include "engine/vnModuleFiles.h"
#include "engine/vnPrefetch.h"
#include "engine/vnProcessData.h"
#include "vnEncode.h"
#include "vnGlobals.h"
#include "vnJson.h"
#include "vnLog.h"

#include <QDir>
#include <QPointer>

#include <iterator>

namespace {

QString withoutExtension(const QString& APath)
{
    return APath.left(APath.size() - vnPathExtension(APath).size());
}

bool moduleExists(const QString& AName)
{
    return !vnFindModuleFile(vnAppsFolder(), AName).isEmpty();
}

QString urlDecodedForLog(const QString& AText)
{
    try {
        return vnUrlDecode(AText);
    } catch (...) {
        return AText;
    }
}

// A module's answer: its text, as JSON when it was asked so; 500 when it failed. A module without
// vnDirectInteraction answers "no library" like a missing one.
TVNHttpAnswer directAnswer(const TVNDirectAnswer& AResult)
{
    if (AResult.outcome == TVNDirectOutcome::Failed)
        return TVNHttpAnswer::Page(500);
    return TVNHttpAnswer::Text(AResult.text, AResult.contentType);
}

// --- the handlers: the request with its complete body in, a typed answer out ---

// GET roads the engine answers (its reading of the path is in the request): its text as
// "text/html"; nothing to say is the file; 503 while there is no room for another live instance.
TVNHttpAnswer vnAnswerFromEngine(const TVNHttpRequest& ARequest)
{
    TVNClassified classified = ARequest.Engine;
    const TVNAnswer answer = vnAnswerRequest(ARequest.Facts, classified);
    if (answer.Refused) {
        // No room for another live instance: the client may come back later.
        TVNHttpAnswer busy = TVNHttpAnswer::Text(answer.Text);
        busy.Status = QStringLiteral("503 Service Unavailable");
        busy.ExtraHeaders = QStringLiteral("Retry-After: %1").arg(kVnInstanceRetryAfter);
        vnDebugMsg(QStringLiteral(" Resp = 503"));
        return busy;
    }
    if (answer.Text.isEmpty() && answer.Utf8.isEmpty())
        return TVNHttpAnswer::File();
    vnDebugMsg(QStringLiteral(" Resp = HTML"));
    return answer.Utf8.isEmpty() ? TVNHttpAnswer::Text(answer.Text) : TVNHttpAnswer::Utf8(answer.Utf8);
}

// The file the path names (the listener's own answer).
TVNHttpAnswer vnAnswerFile(const TVNHttpRequest&)
{
    return TVNHttpAnswer::File();
}

// POST: the engine's answer to the message in the path, also when it is empty.
TVNHttpAnswer vnAnswerMessageInPath(const TVNHttpRequest& ARequest)
{
    vnDebugMsg(QStringLiteral(" -> Post Vorna Application "));
    const QString reply = vnRespond(ARequest.Facts, ARequest.Path).Text;
    // An empty reply is answered too, so that the client never waits for nothing.
    vnDebugMsg(QStringLiteral(" Resp2 = ") + reply);
    return TVNHttpAnswer::Text(reply);
}

// POST "/vorna/post": the engine's answer to the body, also when empty.
TVNHttpAnswer vnAnswerInteraction(const TVNHttpRequest& ARequest)
{
    // One character per byte: the page escapes everything else.
    const QString message = QString::fromLatin1(ARequest.Body());
    const QString reply = vnRespond(ARequest.Facts, message).Text;
    if (vnDebugOn())
        vnDebugMsg(QStringLiteral(" -> Resp = ") + reply);
    vnDebugMsg(QStringLiteral(" -"));
    return TVNHttpAnswer::Text(reply);
}

// POST "/x.dll" and "/x.wx": the module's answer; 500 when it failed.
TVNHttpAnswer vnAnswerDirectPost(const TVNHttpRequest& ARequest)
{
    const QString body = QString::fromUtf8(ARequest.Body());
    const TVNDirectAnswer result = vnCallDirect(ARequest.Path, body, body);
    if (vnDebugOn())
        vnDebugMsg(QStringLiteral(" SendResp = ") + urlDecodedForLog(result.text));
    vnDebugMsg(QStringLiteral(" DllPath = ") + ARequest.Path);
    vnDebugMsg(QStringLiteral(" Params = ") + ARequest.Facts.Params);
    return directAnswer(result);
}

TVNHttpAnswer vnAnswerWeChatPost(const TVNHttpRequest& ARequest)
{
    const QString body = QString::fromUtf8(ARequest.Body());
    vnDebugMsg(QStringLiteral(" wechat post data = ") + body);
    TJson document = TJson::object();
    document["path"] = vnU8(ARequest.RawPath);
    document["params"] = vnU8(ARequest.Facts.Params);
    document["data"] = vnU8(vnEscape(body));
    const TVNDirectAnswer result = vnCallDirect(withoutExtension(ARequest.Path) + QLatin1String(".dll"),
                                                vnJsonToText(document), body);
    vnDebugMsg(QStringLiteral(" wxPath = ") + ARequest.Path);
    vnDebugMsg(QStringLiteral(" wxResp = ") + result.text);
    return directAnswer(result);
}

// POST anywhere else: the upload (whole body; multipart bodies normally stream instead).
TVNHttpAnswer vnAnswerUpload(const TVNHttpRequest& ARequest)
{
    return ProcessPostedData_FileUpload(ARequest);
}

// Prechecks, before the body is read: an empty body gets an empty answer; a missing module
// "no library".
std::optional<TVNHttpAnswer> vnAnswerEmptyBody(const TVNHttpRequest& ARequest)
{
    // Nothing to hand on: an empty answer, so that the client never waits.
    if (ARequest.Facts.ContentLength == 0)
        return TVNHttpAnswer::Text(QString());
    return std::nullopt;
}

std::optional<TVNHttpAnswer> vnAnswerMissingModule(const TVNHttpRequest& ARequest)
{
    if (moduleExists(ARequest.Path))
        return std::nullopt;
    return TVNHttpAnswer::Text(vnNoLibraryText());
}

std::optional<TVNHttpAnswer> vnAnswerMissingWeChatModule(const TVNHttpRequest& ARequest)
{
    vnDebugMsg(QStringLiteral(" wechat Application in main"));
    if (moduleExists(withoutExtension(ARequest.Path) + QLatin1String(".dll")))
        return std::nullopt;
    return TVNHttpAnswer::Text(vnNoLibraryText());
}

// --- the table ---


// Every road, in the order of TVNRoad.
const TVNRoute kRoutes[] = {
    // road                   requests                                   body              precheck                      handler, or takeover
    {TVNRoad::EventChannel,   "GET /vns_sse_start_<handle>",             TVNBody::None,    nullptr,                      nullptr, &vnSseStartChannel},
    {TVNRoad::MessageFile,    "GET /<JSON message>",                     TVNBody::None,    nullptr,                      &vnAnswerFile, nullptr},
    {TVNRoad::Restart,        "GET /__restart",                          TVNBody::None,    nullptr,                      &vnAnswerFromEngine, nullptr},
    {TVNRoad::ForbiddenFile,  "GET /<file kept hidden>",                 TVNBody::None,    nullptr,                      &vnAnswerFromEngine, nullptr},
    {TVNRoad::StartPage,      "GET / (index.html present)",              TVNBody::None,    nullptr,                      &vnAnswerFromEngine, nullptr},
    {TVNRoad::Redirect,       "GET /...iblog_show...",                   TVNBody::None,    nullptr,                      &vnAnswerFromEngine, nullptr},
    {TVNRoad::MessageGet,     "GET /<JSON message escaped twice>",       TVNBody::None,    nullptr,                      &vnAnswerFromEngine, nullptr},
    {TVNRoad::DirectGet,      "GET /<module>.dll",                       TVNBody::None,    nullptr,                      &vnAnswerFromEngine, nullptr},
    {TVNRoad::WeChatGet,      "GET /<module>.wx",                        TVNBody::None,    nullptr,                      &vnAnswerFromEngine, nullptr},
    {TVNRoad::Application,    "GET /<app>, /<app>.vn, /",                TVNBody::None,    nullptr,                      &vnAnswerFromEngine, nullptr},
    {TVNRoad::StaticFile,     "GET /<any other file>",                   TVNBody::None,    nullptr,                      &vnAnswerFromEngine, nullptr},
    {TVNRoad::MessageInPath,  "POST /<JSON message>",                    TVNBody::Dropped, nullptr,                      &vnAnswerMessageInPath, nullptr},
    {TVNRoad::Interaction,    "POST /vorna/post",                        TVNBody::Whole,   &vnAnswerEmptyBody,           &vnAnswerInteraction, nullptr},
    {TVNRoad::DirectPost,     "POST /<module>.dll",                      TVNBody::Whole,   &vnAnswerMissingModule,       &vnAnswerDirectPost, nullptr},
    {TVNRoad::WeChatPost,     "POST /<module>.wx",                       TVNBody::Whole,   &vnAnswerMissingWeChatModule, &vnAnswerWeChatPost, nullptr},
    {TVNRoad::Upload,         "POST /upload, /<folder>/<name>",          TVNBody::Upload,  &vnAnswerEmptyBody,           &vnAnswerUpload, nullptr},
};

// A body is logged up to this many bytes: uploads can be large and binary.
constexpr int kLoggedBodyBytes = 4096;


void logBody(const QByteArray& ABody)
{
    if (!vnDebugOn())
        return;
    QString shown = QString::fromLatin1(ABody.left(kLoggedBodyBytes));
    if (ABody.size() > kLoggedBodyBytes)
        shown += QStringLiteral(" ... (%1 bytes)").arg(ABody.size());
    vnDebugMsg(QStringLiteral(" -> PostedRawData : ") + shown);
}

// The GET roads of the engine's kinds of path.
TVNRoad roadOfKind(TVNRequestKind AKind)
{
    switch (AKind) {
    case TVNRequestKind::Restart: return TVNRoad::Restart;
    case TVNRequestKind::ForbiddenFile: return TVNRoad::ForbiddenFile;
    case TVNRequestKind::StartPage: return TVNRoad::StartPage;
    case TVNRequestKind::Redirect: return TVNRoad::Redirect;
    case TVNRequestKind::Message: return TVNRoad::MessageGet;
    case TVNRequestKind::DirectCall: return TVNRoad::DirectGet;
    case TVNRequestKind::WeChatCall: return TVNRoad::WeChatGet;
    case TVNRequestKind::Document: return TVNRoad::Application;
    case TVNRequestKind::Nothing: break;
    }
    return TVNRoad::StaticFile;
}

// Runs the handler and sends its answer, unless the client went meanwhile (module code may let
// the event loop run).
void answerWith(TVNHttpConnection* ACnx, THttpGetFlag& AFlags, const TVNRoute& ARoute,
                const TVNHttpRequest& ARequest)
{
    const QPointer<TVNHttpConnection> cnx(ACnx);
    const TVNHttpAnswer answer = ARoute.Handler(ARequest);
    if (cnx)
        vnSendAnswer(cnx, AFlags, answer);
}

void onGetDocument(TVNHttpConnection* ACnx, THttpGetFlag& AFlags)
{
    vnDebugMsg(QStringLiteral(" -"));
    vnDebugMsg(QStringLiteral(" -> Enter OnGetDocument"));
    if (AFlags == hg401) {
        vnDebugMsg(QStringLiteral(" -> Exit with hg401"));
        return;
    }
    try {
        TVNHttpRequest request = vnReadRequest(ACnx);
        // A GET body is not wanted; what has arrived is there for the log of a ".wx" call.
        if (request.Facts.ContentLength > 0)
            request.Facts.Body = ACnx->ReceiveBody();
        const TVNRoute& route = vnRoute(vnRoadOf(request));
        vnDebugMsg(QStringLiteral(" -> road: ") + QLatin1String(route.Name));
        if (route.Takeover) {
            route.Takeover(ACnx, AFlags);
            return;
        }
        answerWith(ACnx, AFlags, route, request);
    } catch (const std::exception& e) {
        vnDebugMsg(QStringLiteral(" -> OnGetDocument failed: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        vnDebugMsg(QStringLiteral(" -> OnGetDocument failed"));
    }
}

void onPostDocument(TVNHttpConnection* ACnx, THttpGetFlag& AFlags)
{
    vnDebugMsg(QStringLiteral(" - "));
    vnDebugMsg(QStringLiteral(" -> HttpServerPostDocument   "));
    if (AFlags == hg401)
        return;
    try {
        TVNHttpRequest request = vnReadRequest(ACnx);
        if (vnDebugOn())
            vnDebugMsg(QStringLiteral(" -> ") + request.Path);
        if (vnDebugOn())
            vnDebugMsg(QStringLiteral(" -> Para = ") + request.Facts.Params);
        const TVNRoute& route = vnRoute(vnRoadOf(request));
        if (vnDebugOn())
            vnDebugMsg(QStringLiteral(" -> road: ") + QLatin1String(route.Name));
        const qint64 length = request.Facts.ContentLength;
        const qint64 limit = vnBodyLimit(route.Body);
        if (limit >= 0 && length > limit) {
            vnDebugMsg(QStringLiteral(" -> posted data refused: %1 bytes are over the limit").arg(length));
            if (route.Body == TVNBody::Upload) {
                AFlags = hg403;  // the listener drops the body, or closes when it is large
                return;
            }
            // Interactions and direct calls carry small texts: a large one is not even read.
            TVNHttpAnswer refusal = TVNHttpAnswer::Page(413);
            refusal.Close = true;
            vnSendAnswer(ACnx, AFlags, refusal);
            return;
        }
        if (route.Precheck) {
            if (const std::optional<TVNHttpAnswer> early = route.Precheck(request)) {
                vnSendAnswer(ACnx, AFlags, *early);
                return;
            }
        }
        if (route.Body == TVNBody::Upload && length > 0 && vnUploadStreamBegin(ACnx, request)) {
            AFlags = hgAcceptData;  // a multipart upload, decoded as it arrives
            return;
        }
        if (route.Body == TVNBody::Dropped || length == 0 || ACnx->PostedDataAvailable() >= length) {
            // The body (of at most 64 KiB) has arrived with the head, or is not wanted.
            if (route.Body != TVNBody::Dropped && length > 0) {
                request.Facts.Body = ACnx->ReceiveBody(length);
                logBody(request.Facts.Body);
            }
            answerWith(ACnx, AFlags, route, request);
            return;
        }
        // Collected by the listener, counted against the bound of bodies held across all
        // connections; past that bound the client is asked to come back (503).
        if (!ACnx->ReserveBody(length)) {
            vnDebugMsg(QStringLiteral(" -> posted data refused: the server holds too many bodies just now"));
            ACnx->AnswerBusy();
            AFlags = hgWillSendMySelf;
            return;
        }
        AFlags = hgCollectBody;
    } catch (const std::exception& e) {
        vnDebugMsg(QStringLiteral(" -> HttpServerPostDocument failed: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        vnDebugMsg(QStringLiteral(" -> HttpServerPostDocument failed"));
    }
}

// The whole body of a request decided hgCollectBody.
void onBodyCollected(TVNHttpConnection* ACnx, const QByteArray& ABody)
{
    vnDebugMsg(QStringLiteral(" -"));
    vnDebugMsg(QStringLiteral(" -> HttpServerPostedData 2"));
    logBody(ABody);
    TVNHttpRequest request = vnReadRequest(ACnx);
    request.Facts.Body = ABody;
    THttpGetFlag flags = hgWillSendMySelf;
    answerWith(ACnx, flags, vnRoute(vnRoadOf(request)), request);
}

// Each arrival of bytes of a streamed upload.
void onPostedData(TVNHttpConnection* ACnx)
{
    const QPointer<TVNHttpConnection> cnx(ACnx);
    const std::optional<TVNHttpAnswer> answer = vnUploadStreamData(ACnx);
    if (answer && cnx) {
        THttpGetFlag flags = hgWillSendMySelf;
        vnSendAnswer(cnx, flags, *answer);
    }
}

} // namespace

TVNRoad vnRoadOf(TVNHttpRequest& ARequest)
{
    const bool isJson = vnIsJson(ARequest.Path);
    if (ARequest.Method == QLatin1String("POST")) {
        if (isJson)
            return TVNRoad::MessageInPath;
        const QString ext = vnPathExtension(ARequest.Path.toLower());
        if (ext == QLatin1String(".dll"))
            return TVNRoad::DirectPost;
        if (ext == QLatin1String(".wx"))
            return TVNRoad::WeChatPost;
        if (ARequest.RawPath.compare(QLatin1String("/vorna/post"), Qt::CaseInsensitive) == 0)
            return TVNRoad::Interaction;
        return TVNRoad::Upload;
    }
    if (isJson)
        return TVNRoad::MessageFile;
    if (ARequest.RawPath.startsWith(kSsePrefix))
        return TVNRoad::EventChannel;
    ARequest.Engine = vnClassifyRequest(ARequest.Facts, ARequest.Path);
    return roadOfKind(ARequest.Engine.Kind);
}

const TVNRoute& vnRoute(TVNRoad ARoad)
{
    static_assert(std::size(kRoutes) == size_t(TVNRoad::Upload) + 1, "one route per road");
    return kRoutes[size_t(ARoad)];
}

qint64 vnBodyLimit(TVNBody ABody)
{
    switch (ABody) {
    case TVNBody::None:
        return -1;  // the listener drops it (and closes past 1 MiB)
    case TVNBody::Dropped:
    case TVNBody::Whole:
        return vnMaxPostBytes();
    case TVNBody::Upload:
        // The setting is at most 2047 MiB; computed wide all the same.
        return qint64(gMaxUploadSize) * 1048576;
    }
    return -1;
}

void vnAttachRoutes(TVNHttpServer* AServer)
{
    AServer->OnGetDocument = &onGetDocument;
    AServer->OnPostDocument = &onPostDocument;
    AServer->OnBodyCollected = &onBodyCollected;
    AServer->OnPostedData = &onPostedData;
    // A closed connection leaves the event-channel list at once.
    AServer->OnConnectionClosed = &vnSseConnectionClosed;
    // Static files pass the same forbidden-file test as the engine's requests, judged by the
    // name of the file itself: HEAD, and names the engine reads otherwise, get no way around it.
    AServer->OnServeFile = [](const QString& ARelative) { return !vnIsForbiddenFile(ARelative); };
    AServer->OnReadAhead = &vnPrefetchForRequest;
}
