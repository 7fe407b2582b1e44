// The server itself, without a window: it owns the settings, the HTTP listener, the renderer
// table, the public modules, the database pools, housekeeping and the manager channel.
//
// The main window (TMainForm) is one view of it, driven by its signals; a headless start
// (`VornaServer --headless`) runs the host alone. Everything runs on the one event-loop thread.
//
// Life: Open() reads config.json, builds the pools and prepares the folders; Start() (the
// window calls it when first shown) reads the port from the command line, opens the manager
// channel and starts housekeeping; half a second later discovery loads renderers, lists the
// applications, loads the public modules and starts listening.
#pragma once

#include "vnConfig.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QTimer;
class TFileListBox;
class TPanel;
class TVNAccountPools;
class TVNHttpServer;

class TVNHost : public QObject
{
    Q_OBJECT

public:
    // appDir: the program folder; args: the positional command-line arguments (port first).
    TVNHost(const QString& appDir, const QStringList& args, QObject* parent = nullptr);
    ~TVNHost() override;

    // The program folder, config.json, the pools and the folders, in the order the process has
    // always taken them; the uptime clock starts here. Views connect to the signals first, so
    // the problems found here reach them.
    void Open();

    // Port and shunt flag from the command line, manager channel, housekeeping, then discovery
    // after half a second. Only the first call acts.
    void Start();
    bool Started() const { return FStarted; }

    // 0 when the listener runs on gPort, -1 when it cannot be started.
    int StartServer();
    // StartServer, telling the operator how it went: the listening line in the log and the URL on
    // standard output, or the failure box.
    bool Listen();
    // Stops listening (connections that are open stay) and housekeeping's status messages.
    void StopListening();
    // Closes the listener and its connections for good (the program is ending).
    void CloseListener();
    TVNHttpServer* HttpServer() const { return FHttpServer; }

    // Discovery: the renderer table, the application list, the public modules, then Listen().
    void Discover();
    // Application names found by discovery (no hot-update copies).
    const QStringList& AppNames() const { return FAppNames; }

    // One housekeeping tick (every ten seconds): live count, uptime, idle exit, expired
    // instances, event channels, manager status.
    void HousekeepingTick();
    // One status datagram to the manager program.
    void SendManagerStatus();

    const TConfigResult& ConfigResult() const { return FConfigResult; }
    TVNAccountPools* Pools() const { return FPools; }
    // Parent of every live instance; never shown.
    TPanel* InstanceParent() const { return FInstanceParent; }

    // Lines are kept only while somebody watches them: the window's Debug tab (SetDebugShown) or
    // the standard-error mirror (VORNA_DEBUG=1, MirrorDebug).
    void SetDebugShown(bool AShown);
    bool DebugShown() const { return FDebugShown; }
    bool MirrorDebug() const { return FMirrorDebug; }
    // A problem the operator must see: always written to standard error and shown in the log.
    void ReportProblem(const QString& text);
    // A message for the operator: a box on the window, a problem line in every case.
    void Inform(const QString& text);

    // Counts the window adds to the manager's form count (the server's own top-level windows).
    std::function<int()> OnCountWindows;
    // Frees the live instances and unloads the renderers; also run by the destructor.
    void Shutdown();

public slots:
    // Operations that application modules call by name (through Application()->MainForm()).
    void AddDebugMsg(const QString& AMsg);
    void SendWMMsg(const QString& AMsg);
    int SendMsgToForm(quint64 AHandle, const QString& AMsg);

signals:
    void logLine(const QString& line);              // a formatted line for a visible log
    void informed(const QString& text);             // see Inform()
    void discoveryStarted();
    void discoveryProgress(int index, int count);   // one renderer loaded
    void discoveryFinished(const QStringList& appNames);
    void listening(int port);
    void listeningStopped();
    void housekeeping(int liveCount, qint64 uptimeSeconds);
    void quitRequested();                           // idle exit, or the manager's "end"
    void closeRequested();                          // the manager's "close"

private:
    void BuildAccountPools();
    void OpenManagerChannel();
    void AttachHttpHandlers();
    void FreeLiveInstances();

    QString FAppDir;
    QStringList FArgs;
    bool FStarted = false;
    bool FShutDown = false;
    bool FDebugShown = false;
    bool FMirrorDebug = false;
    bool FTickRunning = false;
    TConfigResult FConfigResult;
    QStringList FAppNames;
    TVNHttpServer* FHttpServer = nullptr;
    TVNAccountPools* FPools = nullptr;
    TPanel* FInstanceParent = nullptr;
    TFileListBox* FAppFiles = nullptr;
    TFileListBox* FPublicFiles = nullptr;

public:
    QTimer* Timer_Init = nullptr;       // discovery, once, half a second after Start()
    QTimer* Timer_Manager = nullptr;    // housekeeping, every ten seconds
};

// The one host of the process (null before it is created and after it is destroyed).
extern TVNHost* Host;
