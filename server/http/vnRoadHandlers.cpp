/*
 * Turns a request into one typed answer without touching the connection. The engine roads hand the
 * request's facts and a message, or the reading of the path, to the engine; the module roads go
 * through vnCallDirect and share directAnswer for the result. The prechecks look only at the path
 * and the announced length: an answer settles the request, nullopt lets its handler run. An empty
 * engine reply is sent as an empty 200 on the POST roads, while on the GET roads it means the
 * file.
 */
#include "vnRoadHandlers.h"

#include "vnFileUpload.h"
#include "vnHttpDocPath.h"

#include "engine/vnDirectApi.h"
#include "engine/vnInstanceLimits.h"
#include "engine/vnModuleFiles.h"
#include "vnEncode.h"
#include "vnJson.h"
#include "vnLog.h"

namespace {


// The extension counts with its dot: "pay.wx" has 6 characters, loses 3 and leaves "pay", ready
// for ".dll".
QString withoutExtension(const QString& APath)
{
    return APath.left(APath.size() - vnPathExtension(APath).size());
}

bool moduleExists(const QString& AName)
{
    return !vnFindModuleFile(vnAppsFolder(), AName).isEmpty();
}

// For the log only. A module's text need not be valid percent encoding, so a decoding exception
// ends here and the raw text is logged; the client still gets its answer.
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

} // namespace

TVNHttpAnswer vnAnswerFromEngine(const TVNHttpRequest& ARequest)
{
    // The request is const, so the engine works on a copy of the reading.
    TVNClassified classified = ARequest.Engine;
    const TVNAnswer answer = vnAnswerRequest(ARequest.Facts, classified);
    if (answer.Refused) {
        // No room for another live instance: the client may come back later.
        TVNHttpAnswer busy = TVNHttpAnswer::Text(answer.Text);
        // Text() leaves Status empty, which would go out as "200 OK".
        busy.Status = QStringLiteral("503 Service Unavailable");
        busy.ExtraHeaders = QStringLiteral("Retry-After: %1").arg(kVnInstanceRetryAfter);
        vnDebugMsg(QStringLiteral(" Resp = 503"));
        return busy;
    }
    // Tested after Refused, or a refusal without text would be answered with the file.
    if (answer.Text.isEmpty())
        return TVNHttpAnswer::File();
    vnDebugMsg(QStringLiteral(" Resp = HTML"));
    return TVNHttpAnswer::Text(answer.Text);
}

TVNHttpAnswer vnAnswerFile(const TVNHttpRequest&)
{
    return TVNHttpAnswer::File();
}

TVNHttpAnswer vnAnswerMessageInPath(const TVNHttpRequest& ARequest)
{
    vnDebugMsg(QStringLiteral(" -> Post Vorna Application "));
    // The message is the decoded path without its leading "/"; the body plays no part on this
    // road.
    const QString reply = vnRespond(ARequest.Facts, ARequest.Path).Text;
    // An empty reply is answered too, so that the client never waits for nothing.
    vnDebugMsg(QStringLiteral(" Resp2 = ") + reply);
    return TVNHttpAnswer::Text(reply);
}

TVNHttpAnswer vnAnswerInteraction(const TVNHttpRequest& ARequest)
{
    // One character per byte: the page escapes everything else.
    const QString message = QString::fromLatin1(ARequest.Body());
    const QString reply = vnRespond(ARequest.Facts, message).Text;
    vnDebugMsg(QStringLiteral(" -> Resp = ") + reply);
    vnDebugMsg(QStringLiteral(" -"));
    return TVNHttpAnswer::Text(reply);
}

TVNHttpAnswer vnAnswerDirectPost(const TVNHttpRequest& ARequest)
{
    const QString body = QString::fromUtf8(ARequest.Body());
    // The body goes in twice, as the parameter and as the posted data; the WeChat road passes a
    // JSON document in the first place instead.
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
    // "/pay.wx" calls "pay.dll". The document carries the raw path and the escaped body, while the
    // last argument is the body unescaped.
    const TVNDirectAnswer result = vnCallDirect(withoutExtension(ARequest.Path) + QLatin1String(".dll"),
                                                vnJsonToText(document), body);
    vnDebugMsg(QStringLiteral(" wxPath = ") + ARequest.Path);
    vnDebugMsg(QStringLiteral(" wxResp = ") + result.text);
    return directAnswer(result);
}

TVNHttpAnswer vnAnswerUpload(const TVNHttpRequest& ARequest)
{
    return ProcessPostedData_FileUpload(ARequest);
}

// Judged by the announced length, because Body() is still empty when a precheck runs.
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

// Must derive the same ".dll" name as vnAnswerWeChatPost, or the check would vouch for a different
// module than the one called.
std::optional<TVNHttpAnswer> vnAnswerMissingWeChatModule(const TVNHttpRequest& ARequest)
{
    vnDebugMsg(QStringLiteral(" wechat Application in main"));
    if (moduleExists(withoutExtension(ARequest.Path) + QLatin1String(".dll")))
        return std::nullopt;
    return TVNHttpAnswer::Text(vnNoLibraryText());
}
