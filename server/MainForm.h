// The server's main window: a view of the host (server/vnHost.h) with the tool bar (Start/Stop and
// the port editor), the application list, the debug log, the account grid and a tray icon. The
// host does the serving; the window shows what it reports and hands it the operator's commands.
#pragma once

#include "vnConfig.h"

#include <QMainWindow>
#include <QStringList>
#include <QUrl>
#include <functional>

class QLabel;
class QListWidget;
class QMenu;
class QAction;
class QPlainTextEdit;
class QProgressBar;
class QSpinBox;
class QSystemTrayIcon;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;
class TPanel;
class TVNHost;
class TVNHttpServer;

class TMainForm : public QMainWindow
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

public:
    // A window with a host of its own. appDir: the program folder (the executable's folder in
    // the real program); args: the positional command-line arguments, without the program name.
    TMainForm(const QString& appDir, const QStringList& args, QWidget* parent = nullptr);
    // A window over a host that is not opened yet (the window opens it once it listens to it).
    TMainForm(TVNHost* host, const QStringList& args, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The window tag: 999 marks the window to close for good; otherwise the window state
    // (0 normal, 1 minimised, 2 maximised) saved when it was hidden to the tray.
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    TVNHost* Host() const { return FHost; }
    // 0 when the listener runs, -1 when it cannot be started.
    int StartServer();
    TVNHttpServer* HttpServer() const;

    // Result of reading config.json at creation.
    const TConfigResult& ConfigResult() const;

    // Logged as a problem by the host, then shown as a non-modal box centred on the screen (it
    // never blocks the server).
    void ShowInfoMessage(const QString& text);
    // One status datagram to the manager program (housekeeping sends it every ten seconds).
    void SendManagerStatus();

    // Replaceable so that tests (and headless runs) answer without a human.
    std::function<bool(const QString& text)> OnConfirm;  // true for OK
    std::function<void(const QUrl& url)> OnOpenUrl;      // default browser
    std::function<void()> OnTerminate;                   // ends the application

    // The text of the Exit confirmation.
    static QString ExitQuestion();
    // The address the Demo and Doc buttons open for a port.
    static QString DemoUrl(int port);
    static QString DocUrl(int port);

    // --- controls (object names as the window's designer named them) ---
    QWidget* Panel_Top = nullptr;
    QToolButton* SpeedButton_Start = nullptr;
    QToolButton* SpeedButton_Stop = nullptr;
    QToolButton* SpeedButton_demos = nullptr;
    QToolButton* SpeedButton_Doc = nullptr;
    QWidget* Panel_Port = nullptr;
    QLabel* Label2 = nullptr;
    QSpinBox* SpinEdit_Port = nullptr;
    QLabel* Label_Hours = nullptr;
    QToolButton* SpeedButton_Exit = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TabSheet_Apps = nullptr;
    QListWidget* ListView_Apps = nullptr;
    QWidget* Panel_Info = nullptr;
    QLabel* Label_Version = nullptr;
    QWidget* TabSheet_Debug = nullptr;
    QWidget* Panel1 = nullptr;
    QToolButton* SpeedButton_Clear = nullptr;
    QPlainTextEdit* Memo_msg = nullptr;
    QWidget* TabSheet_Account = nullptr;
    QWidget* Panel_Account = nullptr;           // tool bar of the account tab
    QTableWidget* StringGrid_Account = nullptr;
    QToolButton* SpeedButton_AccountAdd = nullptr;
    QToolButton* SpeedButton_AccountEdit = nullptr;
    QToolButton* SpeedButton_AccountDelete = nullptr;
    QWidget* TabSheet_Help = nullptr;
    TPanel* Panel_Forms = nullptr;             // the host's parent of every live instance, never shown
    QWidget* Panel_Progress = nullptr;
    QLabel* Panel_Title = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QTimer* Timer_Init = nullptr;              // the host's discovery timer
    QTimer* Timer_Manager = nullptr;           // the host's housekeeping timer
    QSystemTrayIcon* TrayIcon = nullptr;
    QMenu* PopupMenu_Tray = nullptr;
    QAction* PopItem_Show = nullptr;
    QAction* PopItem_Close = nullptr;

    bool FInitialized = false;

public slots:
    // Operations that application modules call by name.
    void AddDebugMsg(const QString& AMsg);
    void SendWMMsg(const QString& AMsg);
    int SendMsgToForm(quint64 AHandle, const QString& AMsg);

    // Window events.
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();
    void FormResize();

    // Controls.
    void SpeedButton_StartClick();
    void SpeedButton_StopClick();
    void SpinEdit_PortChange();
    void SpeedButton_ExitClick();
    void SpeedButton_demosClick();
    void SpeedButton_DocClick();
    void ListView_AppsDblClick();
    void TrayIconClick();
    void PopItem_ShowClick();
    void PopItem_CloseClick();
    void Timer_InitTimer();
    void Timer_ManagerTimer();
    void SpeedButton_ClearClick();
    void SpeedButton_AccountAddClick();
    void SpeedButton_AccountEditClick();
    void SpeedButton_AccountDeleteClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    QWidget* BuildToolBar();
    QWidget* BuildAppsTab();
    QWidget* BuildDebugTab();
    QWidget* BuildAccountTab();
    void BuildTray();
    void AttachHost();
    void ApplyCommandLine();
    void ApplyAccountColumnWidth();
    void UpdateDebugSwitch();
    // Always kept in the log and written to standard error: problems the operator must see.
    void ReportProblem(const QString& text);

    // What the host reports.
    void ShowHousekeeping(int ALiveCount, qint64 AUptimeSeconds);
    void ShowInfoBox(const QString& text);
    void ShowDiscoveryProgress(int AIndex, int ACount);
    void ShowApplications(const QStringList& ANames);
    void ShowListening();

    // The Account tab (MainFormAccounts.cpp).
    void FillAccountGrid();
    void SetupAccountTab();

    TVNHost* FHost = nullptr;
    bool FOwnsHost = false;
    QStringList FArgs;
    int FTag = 0;
    bool FClosed = false;
};

// The one main window of the process (null before it is created and after it is destroyed).
extern TMainForm* MainForm;
