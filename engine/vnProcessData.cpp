#include "vnProcessData.h"

#include "vnDirectApi.h"
#include "vnInstanceLimits.h"
#include "vnLoadInstance.h"
#include "vnMessages.h"
#include "vnModuleFiles.h"
#include "vnPage.h"

#include "http/vnHttpConnection.h"
#include "vnEncode.h"
#include "vnGlobals.h"
#include "vnJson.h"
#include "vnLog.h"
#include "vorna/vnProtocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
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

void log(const QString& AText)
{
    vnDebugMsg(AText);
}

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
        log(QStringLiteral(" -> error %1: ").arg(ACode) + QString::fromUtf8(e.what()));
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
        log(QStringLiteral(" -> restart not repeated: the restart program was started less than a minute ago"));
        return;
    }
    const QString program = vnRestartProgram();
    if (!QFileInfo(program).isFile()) {
        log(QStringLiteral(" -> restart program missing: ") + program);
        return;
    }
    if (!QProcess::startDetached(program, {}, gAppDir)) {
        log(QStringLiteral(" -> restart program could not be started: ") + program);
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

// The extension of a path: from its last dot, unless a path separator or a colon follows it.
QString extensionOf(const QString& APath)
{
    const int dot = APath.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    for (int i = dot + 1; i < APath.size(); ++i) {
        const QChar ch = APath[i];
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('/') || ch == QLatin1Char(':'))
            return QString();
    }
    return APath.mid(dot);
}

QString directAnswer(const TVNDirectAnswer& AAnswer)
{
    switch (AAnswer.outcome) {
    case TVNDirectOutcome::Answered:
        return AAnswer.text;
    case TVNDirectOutcome::NoLibrary:
        return vnNoLibraryText();
    case TVNDirectOutcome::NoExport:
        throw std::runtime_error("the module has no vnDirectInteraction");
    case TVNDirectOutcome::Failed:
        break;
    }
    throw std::runtime_error("the module failed");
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

} // namespace

TVNRequest TVNRequest::FromConnection(TVNHttpConnection* ACnx)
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
    QPointer<TVNHttpConnection> cnx(ACnx);
    r.ReadBody = [cnx]() { return cnx ? cnx->ReceiveBody() : QByteArray(); };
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

    if (!QFileInfo(gAppDir + relative).isFile())
        return false;
    // The page last sent while the Debug tab shows: one client's page, nobody else's business.
    if (relative.compare(QLatin1String(kVnTempPage), Qt::CaseInsensitive) == 0)
        return true;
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
    const QString ext = extensionOf(relative).toLower();
    for (const char* open : {".txt", ".zip", ".rar", ".html", ".htm"})
        if (ext == QLatin1String(open))
            return false;
    return true;
}

QString GetResponse(TVNHttpConnection* ACnx, const QString& AText)
{
    try {
        return GetResponse(TVNRequest::FromConnection(ACnx), AText);
    } catch (...) {
        return QString();
    }
}

QString GetResponse(const TVNRequest& ARequest, const QString& AText)
{
    int E = 0;
    QString R;
    try {
        log(QStringLiteral(" -> Enter GetResponse Function"));
        vnForgetInstanceRefusal();
        QDir::setCurrent(gAppDir);
        QString T = vnUnescape(AText);

        bool done = false;
        step(E, code::Restart, [&] {
            if (T != QLatin1String("__restart"))
                return;
            // Only an operator on this machine may restart the server.
            if (!fromThisMachine(ARequest.PeerAddr)) {
                log(QStringLiteral(" -> restart refused: not from this machine (") + ARequest.PeerAddr
                    + QLatin1Char(')'));
                done = true;
                return;
            }
            restart();
            R = vnRestartAnswer();
            log(QStringLiteral(" -> Exit with restart"));
            done = true;
        });
        if (done)
            return R;

        step(E, code::Forbidden, [&] {
            if (vnIsForbiddenFile(T)) {
                R = QStringLiteral("404");
                done = true;
            }
        });
        if (done)
            return R;

        step(E, code::StartPage, [&] {
            done = T.isEmpty() && QFileInfo(gAppDir + QLatin1String("index.html")).isFile();
        });
        if (done)
            return R;

        step(E, code::LogLine, [&] {
            log(QStringLiteral(" -> ") + T + QStringLiteral(", Params : ") + vnEscape(ARequest.Params));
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
            if (T.contains(QLatin1String("iblog_show"))) {
                R = QStringLiteral("<meta http-equiv=\"refresh\" content=\"1;url=/\">");
                done = true;
            }
        });
        if (done)
            return R;

        step(E, code::DefaultApp, [&] {
            if (T.isEmpty())
                T = QStringLiteral("default.vn");
        });

        bool isJson = false;
        TJson P;
        QString kind;
        step(E, code::Json, [&] {
            isJson = vnIsJson(T);
            if (!isJson)
                return;
            log(QStringLiteral(" -> is JSON"));
            P = vnTextToJson(T);
            log(QStringLiteral(" -> Get Json"));
            kind = vnJsonValueText(vnJsonGet(P, "m"));
        });

        if (E == 0 && isJson) {
            for (const TKind& k : kKinds) {
                if (kind != QLatin1String(k.Name))
                    continue;
                TVNMessage message{ARequest, std::move(P), QString(), false};
                step(E, k.Code, [&] { k.Handler(message); });
                R = message.R;
                if (message.Early)
                    return R;
                break;
            }
        } else if (E == 0) {
            bool create = false;
            step(E, code::Classify, [&] {
                if (T == QLatin1String("favicon.ico")) {
                    log(QStringLiteral(" -> get favicon.ico"));
                    return;
                }
                const QString ext = extensionOf(T).toLower();
                if (ext == QLatin1String(".dll")) {
                    log(QStringLiteral("-> get direct api dll"));
                    R = directAnswer(vnCallDirect(T, ARequest.Params, ARequest.Params));
                    done = true;
                } else if (ext == QLatin1String(".wx")) {
                    if (ARequest.ContentLength > 0) {
                        const QByteArray body = ARequest.ReadBody ? ARequest.ReadBody() : QByteArray();
                        log(QStringLiteral("-> get direct api dll,postdata = ") + QString::fromUtf8(body));
                    }
                    TJson argument = TJson::object();
                    argument["data"] = vnU8(ARequest.Params);
                    const QString module = T.left(T.size() - ext.size()) + QLatin1String(".dll");
                    R = directAnswer(vnCallDirect(module, vnJsonToText(argument), ARequest.Params));
                    done = true;
                } else if (ext.isEmpty()) {
                    if (!vnFindModuleFile(vnAppsFolder(), T + QLatin1String(".dll")).isEmpty()) {
                        log(QStringLiteral("-> get app"));
                        T += QLatin1String(".vn");
                    } else {
                        log(QStringLiteral("-> get app but not exists"));
                    }
                }
            });
            if (done)
                return R;
            step(E, code::Document, [&] {
                create = T.toLower().contains(QLatin1String(".vn"));
                if (!create) {
                    log(QStringLiteral(" -> Exist without response"));
                    return;
                }
                log(QStringLiteral(" -> Enter Create SEO HTML"));
                const QString name = T.chopped(3);
                log(QStringLiteral(" -> Start Load Apps dll"));
                const TVNRequest request = vnInstanceRequest(ARequest);
                const TVNInstanceLoad load = LoadInstance(name, vnDocumentFacts(request, name),
                                                          TVNCreation::Document, request);
                const TVNInUse inUse(load.Form);
                const QString page = load.Form ? BuildPage(load.Form, gShuntFlag) : load.Html;
                log(QStringLiteral("11 Before joPara."));
                R = page;
                log(QStringLiteral("12 After SendResp."));
            });
        }

        log(QStringLiteral(" -> End of vnProcessData ") + QString::number(E));
        return R;
    } catch (...) {
        try {
            log(QStringLiteral(" -> Except when vnProcessData ") + QString::number(E));
        } catch (...) {
        }
        return R;
    }
}
