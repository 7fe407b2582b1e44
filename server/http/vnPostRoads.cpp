#include "vnPostRoads.h"

#include "vnFileUpload.h"
#include "vnHttpConnection.h"
#include "vnHttpLimits.h"
#include "vnRouting.h"

#include "engine/vnDirectApi.h"
#include "engine/vnModuleFiles.h"
#include "engine/vnProcessData.h"
#include "vnEncode.h"
#include "vnGlobals.h"
#include "vnJson.h"
#include "vnLog.h"

#include <QPointer>

namespace {

// A body is logged up to this many bytes: uploads can be large and binary.
constexpr int kLoggedBodyBytes = 4096;

void log(const QString& AText)
{
    vnDebugMsg(AText);
}

// The answer of a request that has one (status "200 OK").
void answer(TVNHttpConnection* ACnx, const QString& AContentType, const QString& ABody)
{
    THttpGetFlag flags = hgWillSendMySelf;
    ACnx->AnswerStringEx(flags, QString(), AContentType, QString(), ABody);
}

QString withoutExtension(const QString& APath)
{
    return APath.left(APath.size() - vnPathExtension(APath).size());
}

bool moduleExists(const QString& AName)
{
    return !vnFindModuleFile(vnAppsFolder(), AName).isEmpty();
}

// Takes the body through HttpServerPostedData, into one buffer sized from Content-Length (the
// road has checked it against its limit). The buffer counts against the bound of bodies held
// across all connections; past that bound the client is asked to come back (503). It is left
// unfilled: only bytes that arrive are read.
void acceptBody(TVNHttpConnection* ACnx, THttpGetFlag& AFlags)
{
    const qint64 length = ACnx->RequestContentLength();
    if (!ACnx->ReserveBody(length + 1)) {
        log(QStringLiteral(" -> posted data refused: the server holds too many bodies just now"));
        ACnx->AnswerBusy();
        AFlags = hgWillSendMySelf;
        return;
    }
    AFlags = hgAcceptData;
    ACnx->FPostedRawData = QByteArray(int(length) + 1, Qt::Uninitialized);
    ACnx->FDataLen = 0;
}

// A body over its road's limit: 413, and the connection closes (the body is not read).
void refuseTooLarge(TVNHttpConnection* ACnx, THttpGetFlag& AFlags)
{
    log(QStringLiteral(" -> posted data refused: %1 bytes are over the limit").arg(ACnx->RequestContentLength()));
    ACnx->SetKeepAlive(false);
    ACnx->AnswerStatus(413);
    AFlags = hgWillSendMySelf;
}

QString loggedBody(const QByteArray& ABuffer, int ALength)
{
    if (ALength <= kLoggedBodyBytes)
        return QString::fromLatin1(ABuffer.constData(), ALength);
    return QString::fromLatin1(ABuffer.constData(), kLoggedBodyBytes)
        + QStringLiteral(" ... (%1 bytes)").arg(ALength);
}

QString urlDecodedForLog(const QString& AText)
{
    try {
        return vnUrlDecode(AText);
    } catch (...) {
        return AText;
    }
}

// Road C: the body goes to the module's vnDirectInteraction as it is.
void answerDirect(TVNHttpConnection* ACnx, const QString& APath, const QString& AParams,
                  const QString& ABody)
{
    const QPointer<TVNHttpConnection> cnx(ACnx);
    const TVNDirectAnswer result = vnCallDirect(APath, ABody, ABody);
    if (!cnx)
        return;
    if (result.outcome == TVNDirectOutcome::Failed)
        cnx->AnswerStatus(500);
    else
        answer(cnx, gContentType, result.text);
    if (vnDebugOn())
        log(QStringLiteral(" SendResp = ") + urlDecodedForLog(result.text));
    log(QStringLiteral(" DllPath = ") + APath);
    log(QStringLiteral(" Params = ") + AParams);
}

// Road D: the module of the same name with ".dll" gets path, query and escaped body as one
// JSON object.
void answerWeChat(TVNHttpConnection* ACnx, const QString& APath, const QString& AParams,
                  const QString& ABody)
{
    log(QStringLiteral(" wechat post data = ") + ABody);
    TJson request = TJson::object();
    request["path"] = vnU8(ACnx->Path());
    request["params"] = vnU8(AParams);
    request["data"] = vnU8(vnEscape(ABody));
    const QPointer<TVNHttpConnection> cnx(ACnx);
    const TVNDirectAnswer result = vnCallDirect(withoutExtension(APath) + QLatin1String(".dll"),
                                                vnJsonToText(request), ABody);
    if (!cnx)
        return;
    if (result.outcome == TVNDirectOutcome::Failed)
        cnx->AnswerStatus(500);
    else
        answer(cnx, gContentType, result.text);
    log(QStringLiteral(" wxPath = ") + APath);
    log(QStringLiteral(" wxResp = ") + result.text);
}

// Road A: a message in the path. The body, if any, is read and dropped by the listener.
void answerMessageInPath(TVNHttpConnection* ACnx, THttpGetFlag& AFlags, const QString& APath)
{
    log(QStringLiteral(" -> Post Vorna Application "));
    const QPointer<TVNHttpConnection> cnx(ACnx);
    const QString reply = GetResponse(ACnx, APath);
    if (!cnx)
        return;
    // An empty reply is answered too, so that the client never waits for nothing.
    cnx->AnswerStringEx(AFlags, QString(), QString(), QString(), reply);
    log(QStringLiteral(" Resp2 = ") + reply);
}

// Road B: the page's message, one character per byte (the page escapes everything else).
void answerInteraction(TVNHttpConnection* ACnx)
{
    const QString message = QString::fromLatin1(ACnx->FPostedRawData.constData(), ACnx->FDataLen);
    const QPointer<TVNHttpConnection> cnx(ACnx);
    const QString reply = GetResponse(ACnx, message);
    if (cnx)
        answer(cnx, QString(), reply);
    log(QStringLiteral(" -> Resp = ") + reply);
    log(QStringLiteral(" -"));
}

// Runs a step of the post-document handler that answers; should it throw, the preset decision
// still answers the request.
template <class F>
void answerNow(THttpGetFlag& AFlags, F&& AStep)
{
    AStep();
    AFlags = hgWillSendMySelf;
}

} // namespace

TVNPostRoad vnPostRoad(const QString& ARawPath)
{
    const QString path = vnRoutingPath(ARawPath);
    if (vnIsJson(path))
        return TVNPostRoad::Message;
    const QString ext = vnPathExtension(path.toLower());
    if (ext == QLatin1String(".dll"))
        return TVNPostRoad::Direct;
    if (ext == QLatin1String(".wx"))
        return TVNPostRoad::WeChat;
    if (ARawPath.compare(QLatin1String("/vorna/post"), Qt::CaseInsensitive) == 0)
        return TVNPostRoad::Interaction;
    return TVNPostRoad::Upload;
}

qint64 vnPostByteLimit()
{
    // The setting is at most 2047 MiB, so this is the 32-bit product; computed wide all the same.
    return qint64(gMaxUploadSize) * 1048576;
}

qint64 vnPostByteLimit(TVNPostRoad ARoad)
{
    return ARoad == TVNPostRoad::Upload ? vnPostByteLimit() : vnMaxPostBytes();
}

void HttpServerPostDocument(TVNHttpConnection* ACnx, THttpGetFlag& AFlags)
{
    gContentType.clear();
    log(QStringLiteral(" - "));
    log(QStringLiteral(" -> HttpServerPostDocument   "));
    if (AFlags == hg401)
        return;
    try {
        const QString path = vnRoutingPath(ACnx->Path());
        const QString params = ACnx->Params();
        log(QStringLiteral(" -> ") + path);
        log(QStringLiteral(" -> Para = ") + params);
        const qint64 length = ACnx->RequestContentLength();
        const TVNPostRoad road = vnPostRoad(ACnx->Path());
        // Interactions and direct calls carry small texts; only uploads may be large.
        if (road != TVNPostRoad::Upload && length > vnPostByteLimit(road)) {
            refuseTooLarge(ACnx, AFlags);
            return;
        }

        switch (road) {
        case TVNPostRoad::Message:
            answerMessageInPath(ACnx, AFlags, path);
            return;
        case TVNPostRoad::Direct:
            if (!moduleExists(path)) {
                ACnx->AnswerStringEx(AFlags, QString(), gContentType, QString(), vnNoLibraryText());
                return;
            }
            if (length > 0)
                acceptBody(ACnx, AFlags);  // answered once the body is complete
            else
                answerNow(AFlags, [&] { answerDirect(ACnx, path, params, QString()); });
            return;
        case TVNPostRoad::WeChat:
            log(QStringLiteral(" wechat Application in main"));
            if (!moduleExists(withoutExtension(path) + QLatin1String(".dll"))) {
                ACnx->AnswerStringEx(AFlags, QString(), gContentType, QString(), vnNoLibraryText());
                return;
            }
            if (length > 0)
                acceptBody(ACnx, AFlags);
            else
                answerNow(AFlags, [&] { answerWeChat(ACnx, path, params, QString()); });
            return;
        case TVNPostRoad::Interaction:
        case TVNPostRoad::Upload:
            if (length > vnPostByteLimit(road)) {
                AFlags = hg403;  // an upload over its limit
                return;
            }
            if (length == 0) {
                // Nothing to hand on: an empty answer, so that the client never waits.
                ACnx->AnswerStringEx(AFlags, QString(), QString(), QString(), QString());
                return;
            }
            if (vnPostRoad(ACnx->Path()) == TVNPostRoad::Upload && vnUploadStreamBegin(ACnx)) {
                AFlags = hgAcceptData;  // a multipart upload, decoded as it arrives
                return;
            }
            acceptBody(ACnx, AFlags);
            return;
        }
    } catch (const std::exception& e) {
        log(QStringLiteral(" -> HttpServerPostDocument failed: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        log(QStringLiteral(" -> HttpServerPostDocument failed"));
    }
}

void HttpServerPostedData(TVNHttpConnection* ACnx)
{
    log(QStringLiteral(" -"));
    log(QStringLiteral(" -> HttpServerPostedData 2"));
    gContentType.clear();
    const QPointer<TVNHttpConnection> cnx(ACnx);
    try {
        if (vnUploadStreaming(ACnx)) {
            vnUploadStreamData(ACnx);
            return;
        }
        const qint64 length = ACnx->RequestContentLength();
        const qint64 missing = length - ACnx->FDataLen;
        if (missing <= 0) {
            char scratch[255];
            ACnx->Receive(scratch, sizeof scratch);
            return;
        }
        const qint64 room = qint64(ACnx->FPostedRawData.size()) - 1 - ACnx->FDataLen;
        if (room <= 0) {
            ACnx->Close();  // no buffer was set up for this body
            return;
        }
        const qint64 received = ACnx->Receive(ACnx->FPostedRawData.data() + ACnx->FDataLen,
                                              qMin(missing, room));
        if (received <= 0)
            return;
        ACnx->FDataLen += int(received);
        if (vnDebugOn())
            log(QStringLiteral(" -> PostedRawData : ") + loggedBody(ACnx->FPostedRawData, ACnx->FDataLen));
        if (ACnx->FDataLen > vnPostByteLimit(vnPostRoad(ACnx->Path()))) {
            log(QStringLiteral(" -> posted data over the limit: connection closed"));
            ACnx->Close();
            return;
        }
        ACnx->FPostedRawData[ACnx->FDataLen] = '\0';
        if (ACnx->FDataLen != length)
            return;

        ACnx->PostedDataReceived();
        if (ACnx->Method() != QLatin1String("POST"))
            return;
        switch (vnPostRoad(ACnx->Path())) {
        case TVNPostRoad::Interaction:
            answerInteraction(ACnx);
            break;
        case TVNPostRoad::Direct:
            answerDirect(ACnx, vnRoutingPath(ACnx->Path()), ACnx->Params(),
                         QString::fromUtf8(ACnx->FPostedRawData.constData(), ACnx->FDataLen));
            break;
        case TVNPostRoad::WeChat:
            answerWeChat(ACnx, vnRoutingPath(ACnx->Path()), ACnx->Params(),
                         QString::fromUtf8(ACnx->FPostedRawData.constData(), ACnx->FDataLen));
            break;
        case TVNPostRoad::Upload:
            ProcessPostedData_FileUpload(ACnx);
            break;
        case TVNPostRoad::Message:
            break;  // never accepted
        }
    } catch (const std::exception& e) {
        log(QStringLiteral(" -> HttpServerPostedData failed: ") + QString::fromLocal8Bit(e.what()));
        if (cnx)
            cnx->AnswerStatus(500);  // does nothing when the request was answered already
    } catch (...) {
        log(QStringLiteral(" -> HttpServerPostedData failed"));
        if (cnx)
            cnx->AnswerStatus(500);
    }
}
