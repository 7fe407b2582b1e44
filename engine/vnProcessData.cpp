#include "vnProcessData.h"

#include "vnDirectApi.h"
#include "vnInstanceLimits.h"
#include "vnLiveInstance.h"
#include "vnLoadInstance.h"
#include "vnMessages.h"
#include "vnModuleFiles.h"
#include "vnPage.h"

#include "http/vnHttpConnection.h"
#include "http/vnHttpDocPath.h"
#include "vnEncode.h"
#include "vnGlobals.h"
#include "vnJson.h"
#include "vnLog.h"
#include "vorna/vnProtocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>

#include <stdexcept>

namespace {

// Error codes of the steps, logged in the closing line.
namespace code {
constexpr int Restart = -10;
constexpr int Forbidden = -20;
constexpr int StartPage = -30;
constexpr int LogLine = -40;
constexpr int LongKeys = -50;
constexpr int Redirect = -60;
constexpr int DefaultApp = -70;
constexpr int Json = -80;
constexpr int Classify = -820;
constexpr int Document = -821;
}  // namespace code


// Runs one step under its own guard: an exception sets E to the step's code. Nothing runs once
// E is set.
template <class F>
void step(int& E, int ACode, F&& AStep)
{
    if (E != 0)
        return;
    try {
        AStep();
    } catch (const std::exception& e) {
        E = ACode;
        vnDebugMsg(QStringLiteral(" -> error %1: ").arg(ACode) + QString::fromUtf8(e.what()));
    } catch (...) {
        E = ACode;
    }
}

// The restart program is started at most this often.
constexpr qint64 kRestartIntervalMs = 60000;

bool fromThisMachine(const QString& APeerAddr)
{
    const QHostAddress address(APeerAddr);
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);  // also "::ffff:127.0.0.1"
    return isV4 ? (v4 >> 24) == 127 : address.isLoopback();
}

void restart()
{
    static QElapsedTimer lastStart;
    if (lastStart.isValid() && lastStart.elapsed() < kRestartIntervalMs) {
        vnDebugMsg(QStringLiteral(" -> restart not repeated: the restart program was started less than a minute ago"));
        return;
    }
    const QString program = vnRestartProgram();
    if (!QFileInfo(program).isFile()) {
        vnDebugMsg(QStringLiteral(" -> restart program missing: ") + program);
        return;
    }
    if (!QProcess::startDetached(program, {}, gAppDir)) {
        vnDebugMsg(QStringLiteral(" -> restart program could not be started: ") + program);
        return;
    }
    lastStart.start();
}

void replaceFirst(QString& AText, const QString& AFrom, const QString& ATo)
{
    const int at = AText.indexOf(AFrom);
    if (at >= 0)
        AText.replace(at, AFrom.size(), ATo);
}

using THandler = void (*)(TVNMessage&);

struct TKind
{
    const char* Name;
    THandler Handler;
    int Code;
};

// First match wins, texts compared exactly.
const TKind kKinds[] = {
    {vnProtocol::MsgDirect, vnMsgDirect, vnCode::Direct},
    {vnProtocol::MsgBeforeUnload, vnMsgBeforeUnload, vnCode::BeforeUnload},
    {vnProtocol::MsgReload, vnMsgReload, vnCode::Reload},
    {vnProtocol::MsgInit, vnMsgInit, vnCode::Init},
    {vnProtocol::MsgHeart, vnMsgHeart, vnCode::Heart},
    {vnProtocol::MsgPopState, vnMsgPopState, vnCode::PopState},
    {vnProtocol::MsgMounted, vnMsgMounted, vnCode::Mounted},
    {vnProtocol::MsgEvent, vnMsgEvent, vnCode::Event},
    {vnProtocol::MsgInteraction, vnMsgInteraction, vnCode::Interaction},
    {vnProtocol::MsgMouseUp, vnMsgMouseUp, vnCode::MouseUp},
};

// The forms a message may touch: the one it names and the forms whose statements its update
// answer collects.
void forgetKnownStatements(const TJson& AMessage)
{
    const TVNLiveInstance instance = TVNLiveInstance::FindById(vnJsonGet(AMessage, "i"));
    if (!instance)
        return;
    for (const TVNLiveInstance& form : {instance, instance.HostForm(), instance.OwnerOrSelf(), instance.MainFormOf()})
        vnForgetActionSnapshot(form.Form());
}

// The answers of the kinds. Each runs under its own step code; E holds the code of a step that
// failed, and the closing line is logged where the request does not return early.

void logClosing(int E)
{
    if (vnDebugOn())
        vnDebugMsg(QStringLiteral(" -> End of vnProcessData ") + QString::number(E));
}

QString answerRestart(const TVNRequest& ARequest, int& E)
{
    QString R;
    step(E, code::Restart, [&] {
        // Only an operator on this machine may restart the server.
        if (!fromThisMachine(ARequest.PeerAddr)) {
            vnDebugMsg(QStringLiteral(" -> restart refused: not from this machine (") + ARequest.PeerAddr
                + QLatin1Char(')'));
            return;
        }
        restart();
        R = vnRestartAnswer();
        vnDebugMsg(QStringLiteral(" -> Exit with restart"));
    });
    if (E != 0)
        logClosing(E);
    return R;
}

QString answerRedirect()
{
    return QStringLiteral("<meta http-equiv=\"refresh\" content=\"1;url=/\">");
}

QString answerMessage(const TVNRequest& ARequest, TVNClassified& AClassified, int& E)
{
    QString R;
    for (const TKind& k : kKinds) {
        if (AClassified.MessageKind != QLatin1String(k.Name))
            continue;
        TVNMessage message{ARequest, std::move(AClassified.Message), QString(), false};
        // The statements an update answer left known stay true only across events: any other
        // kind may run code on the form before it looks, and a failed message may leave a change
        // half made.
        const bool isEvent = qstrcmp(k.Name, vnProtocol::MsgEvent) == 0;
        if (!isEvent)
            forgetKnownStatements(message.P);
        step(E, k.Code, [&] { k.Handler(message); });
        if (isEvent && E != 0)
            forgetKnownStatements(message.P);
        R = message.R;
        if (message.Early)
            return R;
        break;
    }
    logClosing(E);
    return R;
}

// "x.dll" with the query parameters as argument; "x.wx" the module x.dll with {"data": query
// parameters} (a body is only logged). Either probes the query for "json=1".
QString answerModuleCall(const TVNRequest& ARequest, const TVNClassified& AClassified, int& E)
{
    QString R;
    step(E, code::Classify, [&] {
        QString module = AClassified.Text;
        QString argument = ARequest.Params;
        if (AClassified.Kind == TVNRequestKind::DirectCall) {
            vnDebugMsg(QStringLiteral("-> get direct api dll"));
        } else {
            if (ARequest.ContentLength > 0)
                vnDebugMsg(QStringLiteral("-> get direct api dll,postdata = ") + QString::fromUtf8(ARequest.Body));
            TJson wrapped = TJson::object();
            wrapped["data"] = vnU8(ARequest.Params);
            argument = vnJsonToText(wrapped);
            module = module.left(module.size() - vnPathExtension(module).size()) + QLatin1String(".dll");
        }
        R = vnDirectAnswerText(vnCallDirect(module, argument, ARequest.Params));
    });
    if (E != 0)
        logClosing(E);
    return R;
}

// A new live instance of the application the text names, and its page.
// The page in UTF-8 in APage; the error page in the result when no instance was made.
QString answerDocument(const TVNRequest& ARequest, const QString& AText, int& E, QByteArray& APage)
{
    QString R;
    step(E, code::Document, [&] {
        vnDebugMsg(QStringLiteral(" -> Enter Create SEO HTML"));
        const QString name = AText.chopped(3);
        vnDebugMsg(QStringLiteral(" -> Start Load Apps dll"));
        const TVNRequest request = vnInstanceRequest(ARequest);
        const TVNInstanceLoad load = TVNLiveInstance::Create(name, vnDocumentFacts(request, name),
                                                             TVNCreation::Document, request);
        const TVNInUse inUse(load.Form);
        if (load.Form)
            APage = vnBuildPageUtf8(load.Form, gShuntFlag);
        vnDebugMsg(QStringLiteral("11 Before joPara."));
        if (!load.Form)
            R = load.Html;
        vnDebugMsg(QStringLiteral("12 After SendResp."));
    });
    logClosing(E);
    return R;
}

QString answerNothing(int E)
{
    if (E == 0)
        vnDebugMsg(QStringLiteral(" -> Exist without response"));
    logClosing(E);
    return QString();
}

} // namespace

TVNRequest TVNRequest::FromConnection(const TVNHttpConnection* ACnx)
{
    TVNRequest r;
    if (!ACnx)
        return r;
    r.Params = ACnx->Params();
    r.UserAgent = ACnx->RequestUserAgent();
    r.Host = ACnx->RequestHost();
    r.HostName = ACnx->RequestHostName();
    r.HostPort = ACnx->RequestHostPort();
    r.Cookies = ACnx->RequestCookies();
    r.PeerAddr = ACnx->GetPeerAddr();
    r.ContentLength = ACnx->RequestContentLength();
    return r;
}

QString vnRestartAnswer()
{
    return QStringLiteral("   ---   restarting   ---");
}

QString vnRestartProgram()
{
    return gAppDir + QLatin1String("vnsaux");
}

bool vnIsForbiddenFile(const QString& AText)
{
    QString relative = AText;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    relative = QDir::cleanPath(relative);
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    if (relative == QLatin1String(".."))
        return true;
    if (relative.startsWith(QLatin1String("../")))
        return !vnIsJson(AText);  // only a path can climb out; a message never names a file
    if (relative == QLatin1String("."))
        relative.clear();

    // Only a file that exists is kept hidden; the names that are open whatever they are decide
    // without looking at the disk (the static files of every page pass here).
    const auto exists = [&relative] { return QFileInfo(gAppDir + relative).isFile(); };
    // The page last sent while the Debug tab shows: one client's page, nobody else's business.
    if (relative.compare(QLatin1String(kVnTempPage), Qt::CaseInsensitive) == 0)
        return exists();
    QString upload = gUploadDir;
    upload.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!upload.isEmpty() && !upload.endsWith(QLatin1Char('/')))
        upload += QLatin1Char('/');
    const QString allowed[] = {QStringLiteral("dl/"),     QStringLiteral("download/"),
                               QStringLiteral("dist/"),   QStringLiteral("ZXing_files/"),
                               QStringLiteral("image/"),  QStringLiteral("media/"), upload};
    for (const QString& prefix : allowed)
        if (!prefix.isEmpty() && relative.startsWith(prefix))
            return false;
    if (relative == QLatin1String("favicon.ico"))
        return false;
    const QString ext = vnPathExtension(relative).toLower();
    for (const char* open : {".txt", ".zip", ".rar", ".html", ".htm"})
        if (ext == QLatin1String(open))
            return false;
    return exists();
}

TVNClassified vnClassifyRequest(const TVNRequest& ARequest, const QString& AText)
{
    TVNClassified c;
    int& E = c.Error;
    QString& T = c.Text;
    // Each step decides the kind or leaves it to the next. After a failed step no other step
    // runs: the kind stays Nothing and the closing line tells the step's code.
    bool decided = false;
    const auto decide = [&](TVNRequestKind AKind) {
        c.Kind = AKind;
        decided = true;
    };
    try {
        vnDebugMsg(QStringLiteral(" -> Enter GetResponse Function"));
        vnForgetInstanceRefusal();
        T = vnUnescape(AText);

        if (T == QLatin1String("__restart")) {
            c.Kind = TVNRequestKind::Restart;
            return c;
        }

        // A message is parsed once, here: a text that is a JSON object is a message and never
        // names a file (nothing to look up on disk), and the parse serves the message step below
        // unless a later step rewrites the text.
        TJson message;
        const QString parsedText = T.startsWith(QLatin1Char('{')) && vnIsJsonDoc(T, message) ? T : QString();
        step(E, code::Forbidden, [&] {
            if (parsedText.isNull() && vnIsForbiddenFile(T))
                decide(TVNRequestKind::ForbiddenFile);
        });
        if (decided)
            return c;
        step(E, code::StartPage, [&] {
            if (T.isEmpty() && QFileInfo(gAppDir + QLatin1String("index.html")).isFile())
                decide(TVNRequestKind::StartPage);
        });
        if (decided)
            return c;

        step(E, code::LogLine, [&] {
            if (vnDebugOn())
                vnDebugMsg(QStringLiteral(" -> ") + T + QStringLiteral(", Params : ") + vnEscape(ARequest.Params));
        });

        step(E, code::LongKeys, [&] {
            if (!T.contains(QLatin1String("\"mode\":")))
                return;
            replaceFirst(T, QStringLiteral("\"mode\":"), QStringLiteral("\"m\":"));
            replaceFirst(T, QStringLiteral("\"cid\":"), QStringLiteral("\"i\":"));
            replaceFirst(T, QStringLiteral("\"component\":"), QStringLiteral("\"c\":"));
            replaceFirst(T, QStringLiteral("\"method\":"), QStringLiteral("\"t\":"));
            replaceFirst(T, QStringLiteral("\"value\":"), QStringLiteral("\"v\":"));
            replaceFirst(T, QStringLiteral("\"class\":"), QStringLiteral("\"s\":"));
        });

        step(E, code::Redirect, [&] {
            if (T.contains(QLatin1String("iblog_show")))
                decide(TVNRequestKind::Redirect);
        });
        if (decided)
            return c;

        step(E, code::DefaultApp, [&] {
            if (T.isEmpty())
                T = QStringLiteral("default.vn");
        });

        step(E, code::Json, [&] {
            if (parsedText.isNull() || parsedText != T) {
                message = TJson();
                if (!vnIsJsonDoc(T, message))
                    return;
            }
            vnDebugMsg(QStringLiteral(" -> is JSON"));
            c.Message = std::move(message);
            vnDebugMsg(QStringLiteral(" -> Get Json"));
            c.MessageKind = vnJsonValueText(vnJsonGet(c.Message, "m"));
            decide(TVNRequestKind::Message);
        });
        if (decided || E != 0)
            return c;

        step(E, code::Classify, [&] {
            if (T == QLatin1String("favicon.ico")) {
                vnDebugMsg(QStringLiteral(" -> get favicon.ico"));
                return;
            }
            const QString ext = vnPathExtension(T).toLower();
            if (ext == QLatin1String(".dll")) {
                decide(TVNRequestKind::DirectCall);
            } else if (ext == QLatin1String(".wx")) {
                decide(TVNRequestKind::WeChatCall);
            } else if (ext.isEmpty()) {
                if (!vnFindModuleFile(vnAppsFolder(), T + QLatin1String(".dll")).isEmpty()) {
                    vnDebugMsg(QStringLiteral("-> get app"));
                    T += QLatin1String(".vn");
                } else {
                    vnDebugMsg(QStringLiteral("-> get app but not exists"));
                }
            }
        });
        if (decided || E != 0)
            return c;
        // ".vn" anywhere in the text names an application (its last three characters are cut).
        if (T.toLower().contains(QLatin1String(".vn")))
            c.Kind = TVNRequestKind::Document;
        return c;
    } catch (...) {
        c.Kind = TVNRequestKind::Nothing;
        if (E == 0)
            E = code::Json;
        return c;
    }
}

TVNAnswer vnAnswerRequest(const TVNRequest& ARequest, TVNClassified& AClassified)
{
    TVNAnswer answer;
    int& E = AClassified.Error;
    try {
        switch (AClassified.Kind) {
        case TVNRequestKind::Restart:
            answer.Text = answerRestart(ARequest, E);
            break;
        case TVNRequestKind::ForbiddenFile:
            answer.Text = QStringLiteral("404");
            break;
        case TVNRequestKind::StartPage:
            break;
        case TVNRequestKind::Redirect:
            answer.Text = answerRedirect();
            break;
        case TVNRequestKind::Message:
            answer.Text = answerMessage(ARequest, AClassified, E);
            break;
        case TVNRequestKind::DirectCall:
        case TVNRequestKind::WeChatCall:
            answer.Text = answerModuleCall(ARequest, AClassified, E);
            break;
        case TVNRequestKind::Document:
            answer.Text = answerDocument(ARequest, AClassified.Text, E, answer.Utf8);
            break;
        case TVNRequestKind::Nothing:
            answer.Text = answerNothing(E);
            break;
        }
    } catch (...) {
        try {
            vnDebugMsg(QStringLiteral(" -> Except when vnProcessData ") + QString::number(E));
        } catch (...) {
        }
    }
    answer.Refused = vnTakeInstanceRefusal();
    return answer;
}

TVNAnswer vnRespond(const TVNRequest& ARequest, const QString& AText)
{
    TVNClassified classified = vnClassifyRequest(ARequest, AText);
    TVNAnswer answer = vnAnswerRequest(ARequest, classified);
    if (!answer.Utf8.isEmpty()) {
        answer.Text = QString::fromUtf8(answer.Utf8);
        answer.Utf8.clear();
    }
    return answer;
}

QString GetResponse(const TVNHttpConnection* ACnx, const QString& AText)
{
    try {
        return GetResponse(TVNRequest::FromConnection(ACnx), AText);
    } catch (...) {
        return QString();
    }
}

QString GetResponse(const TVNRequest& ARequest, const QString& AText)
{
    return vnRespond(ARequest, AText).Text;
}
