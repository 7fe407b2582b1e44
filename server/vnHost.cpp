/*
 * Runs the server's life cycle over the shared globals: it loads the configuration, builds the
 * pools, starts the listener and takes everything down again. Open must come before Start, because
 * it sets gAppDir, on which the config path, the folders and the document root rely, and because
 * Start may override the port taken from the file. Log text passes through AddDebugMsg, directly
 * or from debugSink, and is formatted only while a window or standard error wants it;
 * ReportProblem goes past that switch.
 */
#include "vnHost.h"

#include "engine/vnEngineHost.h"
#include "engine/vnSnapshots.h"
#include "accounts/vnPools.h"
#include "http/vnHttpServer.h"
#include "vnDebugLog.h"
#include "vnFileListBox.h"
#include "vnGlobals.h"
#include "vnLog.h"
#include "vnMsgMonitor.h"
#include "http/vnSse.h"
#include "vnVcl.h"
#include "vnRenderers.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

TVNHost* Host = nullptr;

namespace {

// The sink is a plain function without context, so it finds the host through the global, which is
// null when no host exists.
void debugSink(const QString& msg)
{
    if (Host)
        Host->AddDebugMsg(msg);
}

// Command-line numbers: a missing or non-numeric value gives the default.
int argInt(const QStringList& args, int index, int def)
{
    bool ok = false;
    const int value = index < args.size() ? args.at(index).toInt(&ok) : 0;
    return ok ? value : def;
}

// The address a person opens: the listener takes every IPv4 address, loopback among them.
QString openUrl(int port)
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

} // namespace

TVNHost::TVNHost(const QString& appDir, const QStringList& args, QObject* parent)
    : QObject(parent)
    , FAppDir(appDir)
    , FArgs(args)
{
    Host = this;
    setObjectName(QStringLiteral("Host"));
    FMirrorDebug = vnDebugFromEnvironment();
    vnSetDebugSink(&debugSink);
    vnSetDebugOn(FMirrorDebug);

    // Live instances (forms of the component library) are parented here; it is never shown.
    FInstanceParent = new TPanel(nullptr);
    FInstanceParent->SetName(QStringLiteral("Panel_Forms"));
    FInstanceParent->SetVisible(false);
    vnEngineHost().InstanceParent = FInstanceParent;

    FAppFiles = new TFileListBox(QStringLiteral("FileListBox_Apps"), this);
    FPublicFiles = new TFileListBox(QStringLiteral("FileListBox_publics"), this);

    Timer_Init = new QTimer(this);
    Timer_Init->setObjectName(QStringLiteral("Timer_Init"));
    Timer_Init->setInterval(500);
    Timer_Init->setSingleShot(true);
    connect(Timer_Init, &QTimer::timeout, this, &TVNHost::Discover);

    Timer_Manager = new QTimer(this);
    Timer_Manager->setObjectName(QStringLiteral("Timer_Manager"));
    Timer_Manager->setInterval(10000);
    connect(Timer_Manager, &QTimer::timeout, this, &TVNHost::HousekeepingTick);
}

TVNHost::~TVNHost()
{
    // The order matters: live instances go while their parent panel exists, and the engine's
    // record, which points at that panel, is reset before the panel is deleted. The panel has no
    // parent to delete it. The sink is removed only if this host is still the current one.
    Shutdown();
    CloseListener();
    vnEngineHost() = TVNEngineHost();
    delete FInstanceParent;
    FInstanceParent = nullptr;
    if (Host == this) {
        vnSetDebugOn(false);
        vnSetDebugSink(nullptr);
        Host = nullptr;
    }
}

void TVNHost::Open()
{
    gAppDir = QDir::fromNativeSeparators(FAppDir);
    if (!gAppDir.endsWith(QLatin1Char('/')))
        gAppDir += QLatin1Char('/');
    gShuntFlag = 0;
    // The locale formats (short date "yyyy-MM-dd", time "HH:mm:ss") are the process's own: the
    // pieces that format dates use them directly and nothing is written to the user's settings.

    QDir().mkpath(gAppDir + QStringLiteral("apps"));

    FConfigResult = vnApplyConfig();
    for (const QString& problem : FConfigResult.problems)
        ReportProblem(problem);
    if (FConfigResult.migrated)
        AddDebugMsg(FConfigResult.saved ? QStringLiteral("config.json: \"connectionstring\" moved to the account \"default\" and saved.")
                                        : QStringLiteral("config.json: \"connectionstring\" used as the account \"default\"; the file is left untouched."));
    // Without config.json no pool is built; modules still get a document listing no account.
    gDbHandles = TJson::object();
    gDbHandles["db"] = TJson::array();
    FPools = new TVNAccountPools(this);
    // A broken file still gets its pools, since the valid parts of it apply.
    if (FConfigResult.state != TConfigState::Absent)
        BuildAccountPools();

    gStartTime = QDateTime::currentDateTimeUtc();

    QDir().mkpath(gAppDir + QStringLiteral("apps"));
    QDir().mkpath(gAppDir + QStringLiteral("publics"));
    FAppFiles->Directory = gAppDir + QStringLiteral("apps");
    FPublicFiles->Directory = gAppDir + QStringLiteral("publics");
    FAppFiles->Update();
    FPublicFiles->Update();

    // The one place the current folder is set: module code and relative paths count on it.
    QDir::setCurrent(gAppDir);
}

void TVNHost::BuildAccountPools()
{
    for (const QString& problem : vnBuildAccountPools(FPools))
        ReportProblem(problem);
}

void TVNHost::Start()
{
    if (FStarted)
        return;
    FStarted = true;
    // Positional arguments: port [left top [width height [shunt flag]]]; other counts are ignored.
    const int count = int(FArgs.size());
    // Four arguments leave both settings alone. Otherwise the first replaces the configured port:
    // "8080" gives 8080, while "abc" gives 9000, not the port from the file. The flag needs a
    // sixth argument and becomes -1 when that is no number.
    if (count >= 1 && count != 4 && count <= 6) {
        gPort = argInt(FArgs, 0, 9000);
        if (count == 6)
            gShuntFlag = argInt(FArgs, 5, -1);
    }
    OpenManagerChannel();
    Timer_Init->start();
    Timer_Manager->start();
    vnSnapshotsStart();
}

// --- listener ---

int TVNHost::StartServer()
{
    try {
        // Created on first use and kept after a failed start, so another attempt reuses the same
        // server with its root and handlers.
        if (!FHttpServer) {
            FHttpServer = new TVNHttpServer(this);
            FHttpServer->setObjectName(QStringLiteral("HttpServer1"));
            FHttpServer->SetDocRoot(gAppDir);
            AttachHttpHandlers();
        }
        // Checked before the narrowing cast: 65537 as quint16 would become port 1.
        if (gPort < 1 || gPort > 65535)
            return -1;
        return FHttpServer->Start(quint16(gPort)) ? 0 : -1;
    } catch (const std::exception& e) {
        ReportProblem(QStringLiteral("StartServer: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
    }
    return -1;
}

bool TVNHost::Listen()
{
    // Failure goes through Inform, so it reaches standard error even without a window; the
    // listening signal is sent only on success.
    if (StartServer() != 0) {
        Inform(QStringLiteral("启动失败! 请检查端口是否被占用!"));
        return false;
    }
    AddDebugMsg(QStringLiteral("Vorna Server listening on port %1").arg(gPort));
    // The one line a person starting the server from a terminal needs.
    const QByteArray line = QStringLiteral("Vorna Server listening on port %1: open %2\n")
                                .arg(gPort).arg(openUrl(gPort)).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
    emit listening(gPort);
    return true;
}

void TVNHost::StopListening()
{
    // The server does not exist until StartServer has run. Stopping keeps the object, whereas
    // CloseListener deletes it.
    if (FHttpServer)
        FHttpServer->Stop();
    Timer_Manager->stop();
    emit listeningStopped();
}

void TVNHost::CloseListener()
{
    delete FHttpServer;
    FHttpServer = nullptr;
}

// --- log ---

void TVNHost::SetDebugShown(bool AShown)
{
    FDebugShown = AShown;
    vnEngineHost().SaveDebugPages = AShown;
    // Debug output stays on while either reader remains, so hiding the tab does not silence the
    // mirror.
    vnSetDebugOn(FMirrorDebug || AShown);
}

void TVNHost::AddDebugMsg(const QString& AMsg)
{
    // Leaving before the formatting spares an unwatched log the date and string work.
    if (!FDebugShown && !FMirrorDebug)
        return;
    const QString line = vnDebugLine(QDateTime::currentDateTime(), AMsg);
    if (FMirrorDebug)
        vnWriteStderrLine(line);
    if (FDebugShown)
        emit logLine(line);
}

void TVNHost::ReportProblem(const QString& text)
{
    const QString line = vnDebugLine(QDateTime::currentDateTime(), text);
    vnWriteStderrLine(line);
    emit logLine(line);
}

void TVNHost::Inform(const QString& text)
{
    ReportProblem(text);
    emit informed(text);
}

void TVNHost::SendWMMsg(const QString& AMsg)
{
    vnSendToMsgMonitor(AMsg);
}

int TVNHost::SendMsgToForm(quint64 AHandle, const QString& AMsg)
{
    return vnSsePush(AHandle, AMsg);
}

// --- end ---

void TVNHost::Shutdown()
{
    // The destructor calls this too, so the flag turns a second call into a no-op. Instances are
    // freed first, while the renderers are still loaded.
    if (FShutDown)
        return;
    FShutDown = true;
    Timer_Manager->stop();
    FreeLiveInstances();
    vnUnloadRenderers();
}
