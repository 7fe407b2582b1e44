/*
 * Shows and drives a TVNHost from a desktop window: buttons, tray and command line become host
 * calls, and the host's signals come back to update tabs, captions and the progress panel.
 * Construction builds the controls, then connects the host, then opens it, because the connections
 * need the widgets and anything reported while opening should reach them. The first show starts
 * the host. An ordinary close hides the window and remembers its state in the tag; tag 999 lets
 * the close go through instead. The destructor shuts the host down.
 */
#include "MainForm.h"

#include "vnDebugLog.h"
#include "vnGlobals.h"
#include "vnHost.h"
#include "vnLog.h"
#include "vnVcl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>

// Set by the constructor, and cleared by the destructor only while it still names the window being
// destroyed.
TMainForm* MainForm = nullptr;

namespace {

// Lines kept in the Debug tab; the oldest go first beyond this.
constexpr int kMaxLogLines = 100000;

QWidget* panel(const QString& name, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    return w;
}

QToolButton* flatButton(const QString& name, const QString& caption, QStyle::StandardPixmap image, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The icon is taken from the parent's style, so the parent must not be null here.
    b->setIcon(parent->style()->standardIcon(image));
    b->setMinimumHeight(40);
    return b;
}

// Turns the window state into the small number that FormCloseQuery keeps in the tag: 0 normal, 1
// minimized, 2 maximized. Qt can set both flags at once; minimized is tested first, so that
// combination gives 1.
int windowStateOrdinal(Qt::WindowStates state)
{
    if (state & Qt::WindowMinimized)
        return 1;
    if (state & Qt::WindowMaximized)
        return 2;
    return 0;
}

// The way back for TrayIconClick. Every number other than 1 and 2 gives a normal window, including
// the exit tag 999.
Qt::WindowStates windowStateFromOrdinal(int ordinal)
{
    switch (ordinal) {
    case 1: return Qt::WindowMinimized;
    case 2: return Qt::WindowMaximized;
    default: return Qt::WindowNoState;
    }
}

// Command-line numbers: a missing or non-numeric value gives the default.
int argInt(const QStringList& args, int index, int def)
{
    bool ok = false;
    // An index past the end leaves ok false, so the 0 used there is not mistaken for a value: both
    // a missing argument and a text such as "abc" end in def.
    const int value = index < args.size() ? args.at(index).toInt(&ok) : 0;
    return ok ? value : def;
}

} // namespace

TMainForm::TMainForm(const QString& appDir, const QStringList& args, QWidget* parent)
    : TMainForm(new TVNHost(appDir, args), args, parent)
{
    // Set in the body because a delegating constructor cannot also initialise members. It makes
    // the destructor delete the host created above.
    FOwnsHost = true;
}

// Borrows the host: the caller keeps ownership and must keep it alive until this window is
// destroyed, since the destructor still calls Shutdown on it.
TMainForm::TMainForm(TVNHost* host, const QStringList& args, QWidget* parent)
    : QMainWindow(parent)
    , FHost(host)
    , FArgs(args)
{
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    // Modules reach AddDebugMsg, SendWMMsg and SendMsgToForm through the application object.
    Application()->SetMainForm(this);

    // These three callbacks can be replaced, and callers test them before use. An empty OnConfirm
    // counts as a refusal to exit; an empty OnOpenUrl or OnTerminate means that step is skipped.
    OnConfirm = [this](const QString& text) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Vorna Server"), text,
                        QMessageBox::Ok | QMessageBox::Cancel, this);
        return box.exec() == QMessageBox::Ok;
    };
    OnOpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    OnTerminate = [] { Application()->Terminate(); };

    BuildControls();
    AttachHost();
    FormCreate();
}

TMainForm::~TMainForm()
{
    // Comes first so that a log line the host emits while shutting down still finds Memo_msg
    // alive.
    FormDestroy();
    // The grid is a child and is destroyed by the base class, after this class's part of the
    // object has gone, so its viewport must stop filtering events through this window before that.
    StringGrid_Account->viewport()->removeEventFilter(this);
    if (FOwnsHost)
        delete FHost;
    FHost = nullptr;
    // A window created later may have taken over the global pointer or the application's main
    // form; each is cleared only if it is still this window.
    if (MainForm == this) {
        if (Application()->MainForm() == this)
            Application()->SetMainForm(nullptr);
        MainForm = nullptr;
    }
}

// The window follows the host's reports; the host's objects keep their designer names here.
void TMainForm::AttachHost()
{
    Panel_Forms = FHost->InstanceParent();
    Timer_Init = FHost->Timer_Init;
    Timer_Manager = FHost->Timer_Manager;
    // Counts main windows and dialogs among the top-level widgets, hidden ones included. An open
    // message box counts as a dialog, while menus and other top-level widgets are left out.
    FHost->OnCountWindows = [] {
        int windows = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMainWindow*>(widget) || qobject_cast<QDialog*>(widget))
                ++windows;
        return windows;
    };
    connect(FHost, &TVNHost::logLine, Memo_msg, &QPlainTextEdit::appendPlainText);
    connect(FHost, &TVNHost::informed, this, &TMainForm::ShowInfoBox);
    connect(FHost, &TVNHost::discoveryStarted, this, [this] {
        Panel_Title->setText(QStringLiteral("Component Loading ......"));
        Panel_Progress->show();
        Panel_Progress->raise();
    });
    connect(FHost, &TVNHost::discoveryProgress, this, &TMainForm::ShowDiscoveryProgress);
    connect(FHost, &TVNHost::discoveryFinished, this, &TMainForm::ShowApplications);
    connect(FHost, &TVNHost::listening, this, &TMainForm::ShowListening);
    connect(FHost, &TVNHost::housekeeping, this, &TMainForm::ShowHousekeeping);
    connect(FHost, &TVNHost::quitRequested, this, [this] {
        // The tag is set before FormClose because FormClose processes pending events: a close
        // event handled there must already count as a real exit.
        SetTag(999);
        FormClose();
        if (OnTerminate)
            OnTerminate();
    });
    // Unlike a quit request, this goes through closeEvent, which itself runs FormClose and
    // OnTerminate, so neither is called here.
    connect(FHost, &TVNHost::closeRequested, this, [this] {
        SetTag(999);
        close();
    });
}

// --- controls ---

void TMainForm::BuildControls()
{
    setWindowTitle(QStringLiteral("Vorna Server"));
    QFont font = this->font();
    // Qt goes down this list to the first installed family. Fonts with Chinese glyphs come before
    // the generic one because the account grid's headings are Chinese.
    font.setFamilies({ QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                       QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                       QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("sans-serif") });
    setFont(font);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BuildToolBar());

    PageControl = new QTabWidget(central);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setStyleSheet(QStringLiteral("QTabBar::tab { height: 35px; width: 120px; }"));
    PageControl->tabBar()->setAttribute(Qt::WA_Hover, true);
    PageControl->addTab(BuildAppsTab(), QStringLiteral("Application"));
    PageControl->addTab(BuildDebugTab(), QStringLiteral("Debug"));
    PageControl->addTab(BuildAccountTab(), QStringLiteral("Account"));
    TabSheet_Help = panel(QStringLiteral("TabSheet_Help"), PageControl);
    PageControl->addTab(TabSheet_Help, QStringLiteral("Help"));
    layout->addWidget(PageControl, 1);
    // Connected after the tabs are added, since adding the first one already changes the current
    // tab. FormCreate makes the first UpdateDebugSwitch call itself.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { UpdateDebugSwitch(); });

    // Not part of the layout: it floats over the tabs, which is why it is raised when shown and
    // FormResize has to keep it centred.
    Panel_Progress = panel(QStringLiteral("Panel_Progress"), central);
    Panel_Progress->resize(300, 137);
    Panel_Progress->setAutoFillBackground(true);
    auto* progressLayout = new QVBoxLayout(Panel_Progress);
    Panel_Title = new QLabel(QStringLiteral("Loading....."), Panel_Progress);
    Panel_Title->setObjectName(QStringLiteral("Panel_Title"));
    Panel_Title->setAlignment(Qt::AlignCenter);
    ProgressBar = new QProgressBar(Panel_Progress);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // An empty range makes Qt draw a busy indicator; the first progress report replaces it with a
    // real range.
    ProgressBar->setRange(0, 0);
    progressLayout->addWidget(Panel_Title);
    progressLayout->addWidget(ProgressBar);
    Panel_Progress->hide();

    setCentralWidget(central);

    BuildTray();
    resize(784, 441);
}

QWidget* TMainForm::BuildToolBar()
{
    Panel_Top = panel(QStringLiteral("Panel_Top"), this);
    Panel_Top->setFixedHeight(50);
    auto* bar = new QHBoxLayout(Panel_Top);
    bar->setContentsMargins(4, 2, 4, 2);

    SpeedButton_Start = flatButton(QStringLiteral("SpeedButton_Start"), QStringLiteral("Start"), QStyle::SP_MediaPlay, Panel_Top);
    SpeedButton_Stop = flatButton(QStringLiteral("SpeedButton_Stop"), QStringLiteral("Stop"), QStyle::SP_MediaStop, Panel_Top);
    SpeedButton_demos = flatButton(QStringLiteral("SpeedButton_demos"), QStringLiteral("Demo"), QStyle::SP_DesktopIcon, Panel_Top);
    SpeedButton_Doc = flatButton(QStringLiteral("SpeedButton_Doc"), QStringLiteral("Doc"), QStyle::SP_DialogHelpButton, Panel_Top);
    // Both stay hidden until FormResize finds the window wide enough and the simple mode off.
    SpeedButton_demos->hide();
    SpeedButton_Doc->hide();

    Panel_Port = panel(QStringLiteral("Panel_Port"), Panel_Top);
    Panel_Port->setFixedWidth(125);
    auto* portLayout = new QHBoxLayout(Panel_Port);
    portLayout->setContentsMargins(6, 0, 0, 0);
    Label2 = new QLabel(QStringLiteral("Port"), Panel_Port);
    Label2->setObjectName(QStringLiteral("Label2"));
    SpinEdit_Port = new QSpinBox(Panel_Port);
    SpinEdit_Port->setObjectName(QStringLiteral("SpinEdit_Port"));
    SpinEdit_Port->setRange(INT_MIN, INT_MAX);  // no range enforced; StartServer judges the value
    SpinEdit_Port->setValue(8080);
    // The port can be edited only while the server is stopped: SpeedButton_StopClick unlocks the
    // box and ShowListening locks it again.
    SpinEdit_Port->setEnabled(false);
    portLayout->addWidget(Label2);
    portLayout->addWidget(SpinEdit_Port, 1);

    Label_Hours = new QLabel(QStringLiteral("run"), Panel_Top);
    Label_Hours->setObjectName(QStringLiteral("Label_Hours"));
    Label_Hours->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SpeedButton_Exit = flatButton(QStringLiteral("SpeedButton_Exit"), QStringLiteral("Exit"), QStyle::SP_DialogCloseButton, Panel_Top);

    bar->addWidget(SpeedButton_Start);
    bar->addWidget(SpeedButton_Stop);
    bar->addWidget(SpeedButton_demos);
    bar->addWidget(SpeedButton_Doc);
    bar->addWidget(Panel_Port);
    bar->addStretch(1);
    bar->addWidget(Label_Hours);
    bar->addWidget(SpeedButton_Exit);

    connect(SpeedButton_Start, &QToolButton::clicked, this, &TMainForm::SpeedButton_StartClick);
    connect(SpeedButton_Stop, &QToolButton::clicked, this, &TMainForm::SpeedButton_StopClick);
    connect(SpeedButton_demos, &QToolButton::clicked, this, &TMainForm::SpeedButton_demosClick);
    connect(SpeedButton_Doc, &QToolButton::clicked, this, &TMainForm::SpeedButton_DocClick);
    connect(SpeedButton_Exit, &QToolButton::clicked, this, &TMainForm::SpeedButton_ExitClick);
    // Connected last so that the initial 8080 set above does not pass through SpinEdit_PortChange
    // and overwrite gPort.
    connect(SpinEdit_Port, &QSpinBox::valueChanged, this, &TMainForm::SpinEdit_PortChange);
    return Panel_Top;
}

QWidget* TMainForm::BuildAppsTab()
{
    TabSheet_Apps = panel(QStringLiteral("TabSheet_Apps"), this);
    auto* layout = new QVBoxLayout(TabSheet_Apps);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ListView_Apps = new QListWidget(TabSheet_Apps);
    ListView_Apps->setObjectName(QStringLiteral("ListView_Apps"));
    ListView_Apps->setViewMode(QListView::ListMode);
    ListView_Apps->setFlow(QListView::TopToBottom);
    ListView_Apps->setWrapping(true);
    ListView_Apps->setResizeMode(QListView::Adjust);
    // An item's text is also the path that ListView_AppsDblClick opens, so it must not be edited
    // in place.
    ListView_Apps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView_Apps->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView_Apps->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(ListView_Apps, &QListWidget::itemDoubleClicked, this, &TMainForm::ListView_AppsDblClick);

    Panel_Info = panel(QStringLiteral("Panel_Info"), TabSheet_Apps);
    auto* infoLayout = new QHBoxLayout(Panel_Info);
    infoLayout->setContentsMargins(6, 2, 6, 2);
    Label_Version = new QLabel(Panel_Info);
    Label_Version->setObjectName(QStringLiteral("Label_Version"));
    infoLayout->addStretch(1);
    infoLayout->addWidget(Label_Version);

    layout->addWidget(ListView_Apps, 1);
    layout->addWidget(Panel_Info);
    return TabSheet_Apps;
}

QWidget* TMainForm::BuildDebugTab()
{
    TabSheet_Debug = panel(QStringLiteral("TabSheet_Debug"), this);
    auto* layout = new QVBoxLayout(TabSheet_Debug);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = panel(QStringLiteral("Panel1"), TabSheet_Debug);
    auto* tools = new QHBoxLayout(Panel1);
    tools->setContentsMargins(4, 2, 4, 2);
    SpeedButton_Clear = flatButton(QStringLiteral("SpeedButton_Clear"), QStringLiteral("Clear"), QStyle::SP_DialogResetButton, Panel1);
    SpeedButton_Clear->setMinimumHeight(0);
    tools->addWidget(SpeedButton_Clear);
    tools->addStretch(1);
    connect(SpeedButton_Clear, &QToolButton::clicked, this, &TMainForm::SpeedButton_ClearClick);

    Memo_msg = new QPlainTextEdit(TabSheet_Debug);
    Memo_msg->setObjectName(QStringLiteral("Memo_msg"));
    Memo_msg->setReadOnly(true);
    Memo_msg->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo_msg->setFrameShape(QFrame::NoFrame);
    // The limit counts text blocks, so one message with line breaks in it uses up several of them.
    Memo_msg->setMaximumBlockCount(kMaxLogLines);
    Memo_msg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo_msg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    layout->addWidget(Panel1);
    layout->addWidget(Memo_msg, 1);
    return TabSheet_Debug;
}

QWidget* TMainForm::BuildAccountTab()
{
    TabSheet_Account = panel(QStringLiteral("TabSheet_Account"), this);
    auto* layout = new QVBoxLayout(TabSheet_Account);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel_Account = panel(QStringLiteral("Panel_Account"), TabSheet_Account);
    auto* tools = new QHBoxLayout(Panel_Account);
    tools->setContentsMargins(4, 2, 4, 2);

    StringGrid_Account = new QTableWidget(0, 5, TabSheet_Account);
    StringGrid_Account->setObjectName(QStringLiteral("StringGrid_Account"));
    StringGrid_Account->setHorizontalHeaderLabels({ QStringLiteral("序号"), QStringLiteral("             账套名称"),
                                                    QStringLiteral("  连接状态"), QStringLiteral("            连接字符串"),
                                                    QStringLiteral("      备注") });
    StringGrid_Account->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    StringGrid_Account->verticalHeader()->hide();
    StringGrid_Account->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid_Account->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid_Account->setSelectionMode(QAbstractItemView::SingleSelection);
    // The 250 of the connection-string column is only a start value: ApplyAccountColumnWidth later
    // gives it whatever the other four, 450 pixels together, leave over.
    const int widths[5] = { 50, 200, 100, 250, 100 };
    for (int c = 0; c < 5; ++c)
        StringGrid_Account->setColumnWidth(c, widths[c]);
    // The viewport's size is the one the connection-string column fills.
    StringGrid_Account->viewport()->installEventFilter(this);

    layout->addWidget(Panel_Account);
    layout->addWidget(StringGrid_Account, 1);
    SetupAccountTab();
    return TabSheet_Account;
}

void TMainForm::BuildTray()
{
    PopupMenu_Tray = new QMenu(this);
    PopupMenu_Tray->setObjectName(QStringLiteral("PopupMenu_Tray"));
    PopItem_Show = PopupMenu_Tray->addAction(QStringLiteral("Show Vorna Server"));
    PopItem_Show->setObjectName(QStringLiteral("PopItem_Show"));
    PopupMenu_Tray->addSeparator();
    PopItem_Close = PopupMenu_Tray->addAction(QStringLiteral("Exit"));
    PopItem_Close->setObjectName(QStringLiteral("PopItem_Close"));
    connect(PopItem_Show, &QAction::triggered, this, &TMainForm::PopItem_ShowClick);
    connect(PopItem_Close, &QAction::triggered, this, &TMainForm::PopItem_CloseClick);

    // Only prepared here. It gets its picture and becomes visible in FormCloseQuery, when the
    // window goes into hiding.
    TrayIcon = new QSystemTrayIcon(this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setToolTip(QStringLiteral("Vorna Server"));
    TrayIcon->setContextMenu(PopupMenu_Tray);
    // A double click may arrive as both reasons; the second TrayIconClick then just repeats the
    // first. A right click is not handled here and is left to the context menu.
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            TrayIconClick();
    });
}

// --- window events ---

void TMainForm::FormCreate()
{
    setWindowTitle(gTitle);
    PageControl->setCurrentWidget(FHost->MirrorDebug() ? TabSheet_Debug : TabSheet_Apps);
    // Called by hand because choosing the tab that is already current emits no change signal, and
    // the host would not learn which tab is shown.
    UpdateDebugSwitch();

    FHost->Open();
    // Without a configuration file the port box keeps its 8080 and the account grid is not filled
    // here; FormShow copies gPort into the box later in either case.
    if (FHost->ConfigResult().state != TConfigState::Absent) {
        SpinEdit_Port->setValue(gPort);
        if (vnConfigSimple() == 1) {
            SpeedButton_demos->hide();
            SpeedButton_Doc->hide();
        }
        FillAccountGrid();
    }
}

void TMainForm::FormShow()
{
    // Show events also arrive when the window returns from the tray. The flag limits the start to
    // the first one, and it is set before Start so that a show event during the start cannot begin
    // a second one.
    if (FInitialized)
        return;
    FInitialized = true;
    Label_Version->setText(QStringLiteral("[ D13 ]"));
    ApplyCommandLine();
    FHost->Start();
    // Read again after Start, so that the box shows the port as it stands once the host has
    // started.
    SpinEdit_Port->setValue(gPort);
}

void TMainForm::ApplyCommandLine()
{
    // The port and the shunt flag are the host's; the window takes its place and size.
    const int count = int(FArgs.size());
    // Accepts 3, 5 or 6 arguments and ignores the placement for any other count. Three give a
    // position only: with 100 and 50 at indexes 1 and 2 the window moves there and keeps its size.
    // Five or six also give width and height from indexes 3 and 4. A value that is not a number
    // keeps the current coordinate or size.
    if (count < 3 || count == 4 || count > 6)
        return;
    move(argInt(FArgs, 1, x()), argInt(FArgs, 2, y()));
    if (count < 5)
        return;
    resize(argInt(FArgs, 3, width()), argInt(FArgs, 4, height()));
}

// Decides between exit and hiding. True lets closeEvent go on to the real shutdown; false means
// the window has been hidden and the server keeps running.
bool TMainForm::FormCloseQuery()
{
    if (FTag == 999)
        return true;
    // Must be read before the next line minimizes the window; otherwise TrayIconClick would always
    // restore it minimized.
    FTag = windowStateOrdinal(windowState());
    setWindowState(windowState() | Qt::WindowMinimized);
    // A tray icon needs a picture to be seen, so a window without an icon of its own borrows a
    // standard one from the style.
    TrayIcon->setIcon(windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : windowIcon());
    // Without a tray (always under the offscreen platform) the window still hides and the
    // server keeps serving.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        TrayIcon->show();
    hide();
    return false;
}

// Stops the periodic work first and the listener last. Exceptions are swallowed so that a failure
// here cannot keep the callers from reaching OnTerminate.
void TMainForm::FormClose()
{
    try {
        Timer_Manager->stop();
        QThread::msleep(10);
        // Handles events that are already queued before the listener closes. Other slots of this
        // window may therefore run in the middle of this method.
        QCoreApplication::processEvents();
        QThread::msleep(10);
        FHost->CloseListener();
    } catch (...) {
    }
}

void TMainForm::FormDestroy()
{
    // Guards against a second Shutdown if this is called again, for example by the destructor
    // after an earlier explicit call.
    if (FClosed)
        return;
    FClosed = true;
    FHost->Shutdown();
}

void TMainForm::FormResize()
{
    ApplyAccountColumnWidth();
    const bool wide = width() >= 500 && vnConfigSimple() == 0;
    SpeedButton_demos->setVisible(wide);
    // isVisibleTo asks whether the button would show if its panel did. Plain isVisible is false
    // while the window itself is hidden, and would then hide the Doc button wrongly.
    SpeedButton_Doc->setVisible(SpeedButton_demos->isVisibleTo(Panel_Top));
    Panel_Port->setVisible(wide);
    // At the initial 784 by 441 the 300 by 137 panel lands at x = 242 and y = 152.
    Panel_Progress->move((width() - Panel_Progress->width()) / 2, (height() - Panel_Progress->height()) / 2);
}

void TMainForm::ApplyAccountColumnWidth()
{
    const int others = StringGrid_Account->columnWidth(0) + StringGrid_Account->columnWidth(1)
        + StringGrid_Account->columnWidth(2) + StringGrid_Account->columnWidth(4);
    // Gives the connection-string column the rest of the viewport: with the start widths, a
    // viewport of 780 leaves 780 - 450 = 330. A viewport narrower than the other columns gives 0
    // rather than a negative width.
    StringGrid_Account->setColumnWidth(3, qMax(0, StringGrid_Account->viewport()->width() - others));
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        // Ignoring the event stops Qt from closing the window, which FormCloseQuery has by now
        // hidden.
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    if (OnTerminate)
        OnTerminate();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport can change size without the window doing so, for instance when a vertical
    // scroll bar appears, and FormResize would miss that. The event is only observed and goes on
    // to the base class.
    if (watched == StringGrid_Account->viewport() && event->type() == QEvent::Resize)
        ApplyAccountColumnWidth();
    return QMainWindow::eventFilter(watched, event);
}

// --- start, stop, port ---

int TMainForm::StartServer()
{
    return FHost->StartServer();
}

TVNHttpServer* TMainForm::HttpServer() const
{
    return FHost->HttpServer();
}

const TConfigResult& TMainForm::ConfigResult() const
{
    return FHost->ConfigResult();
}

// Leaves the buttons alone: ShowListening switches them when the host reports that it listens, so
// an attempt without that report leaves Start enabled.
void TMainForm::SpeedButton_StartClick()
{
    gPort = SpinEdit_Port->value();
    FHost->Listen();
}

void TMainForm::ShowListening()
{
    SpeedButton_Start->setEnabled(false);
    SpeedButton_Stop->setEnabled(true);
    SpinEdit_Port->setEnabled(false);
}

void TMainForm::SpeedButton_StopClick()
{
    FHost->StopListening();
    SpeedButton_Start->setEnabled(true);
    SpeedButton_Stop->setEnabled(false);
    SpinEdit_Port->setEnabled(true);
}

void TMainForm::SpinEdit_PortChange()
{
    // Also runs when code sets the box, so gPort follows both typed and programmatic changes.
    gPort = SpinEdit_Port->value();
}

void TMainForm::ShowInfoMessage(const QString& text)
{
    FHost->Inform(text);
}

// The host has already logged the text as a problem when it informs the window.
void TMainForm::ShowInfoBox(const QString& text)
{
    // Shown without waiting for an answer, so the host's call returns at once. Nobody holds the
    // pointer afterwards; the box deletes itself when closed.
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Vorna Server"), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    // Fixes the box's size before it is centred, because the position is worked out from its
    // rectangle.
    box->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        box->move(screen->availableGeometry().center() - box->rect().center());
    box->show();
}

// --- exit, tray ---

QString TMainForm::ExitQuestion()
{
    return QStringLiteral("\r\r      Are you sure to exit Vorna server?      \r\r");
}

void TMainForm::SpeedButton_ExitClick()
{
    if (!OnConfirm || !OnConfirm(ExitQuestion()))
        return;
    // Lets a close event that follows, or one handled inside FormClose, pass FormCloseQuery
    // instead of hiding the window.
    FTag = 999;
    FormClose();
    if (OnTerminate)
        OnTerminate();
}

// Exits without asking. The tag makes any later close event a real one, and the rest is left to
// OnTerminate.
void TMainForm::PopItem_CloseClick()
{
    FTag = 999;
    if (OnTerminate)
        OnTerminate();
}

void TMainForm::TrayIconClick()
{
    TrayIcon->hide();
    show();
    // FormCloseQuery left the window minimized and its former state in the tag, so 2 brings it
    // back maximized and 0 normal.
    setWindowState(windowStateFromOrdinal(FTag));
    raise();
    activateWindow();
}

void TMainForm::PopItem_ShowClick()
{
    TrayIconClick();
}

// --- browser pages ---

// Both pages are served by this server itself: the demo application "controls" and the start
// page of the program folder, where the documentation of an installation lives.
QString TMainForm::DemoUrl(int port)
{
    // The loopback address fits because the browser is opened on the machine the server runs on.
    return QStringLiteral("http://127.0.0.1:%1/controls").arg(port);
}

QString TMainForm::DocUrl(int port)
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

void TMainForm::SpeedButton_demosClick()
{
    if (OnOpenUrl)
        OnOpenUrl(QUrl(DemoUrl(SpinEdit_Port->value())));
}

void TMainForm::SpeedButton_DocClick()
{
    if (OnOpenUrl)
        OnOpenUrl(QUrl(DocUrl(SpinEdit_Port->value())));
}

void TMainForm::ListView_AppsDblClick()
{
    // The list allows a single selection, so the first selected item is the only one. Its text is
    // appended to the address as the path.
    const QList<QListWidgetItem*> selected = ListView_Apps->selectedItems();
    if (selected.isEmpty() || !OnOpenUrl)
        return;
    OnOpenUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(SpinEdit_Port->value()) + selected.first()->text()));
}

// --- debug log ---

void TMainForm::UpdateDebugSwitch()
{
    // Runs on every tab change, so the host knows whether the Debug tab is in front.
    FHost->SetDebugShown(PageControl->currentWidget() == TabSheet_Debug);
}

void TMainForm::AddDebugMsg(const QString& AMsg)
{
    // Nothing is written to Memo_msg here; its lines arrive through the host's logLine signal.
    FHost->AddDebugMsg(AMsg);
}

void TMainForm::ReportProblem(const QString& text)
{
    FHost->ReportProblem(text);
}

void TMainForm::SpeedButton_ClearClick()
{
    // Empties only the display; the host is not told.
    Memo_msg->clear();
}

void TMainForm::SendWMMsg(const QString& AMsg)
{
    FHost->SendWMMsg(AMsg);
}

int TMainForm::SendMsgToForm(quint64 AHandle, const QString& AMsg)
{
    return FHost->SendMsgToForm(AHandle, AMsg);
}

void TMainForm::SendManagerStatus()
{
    FHost->SendManagerStatus();
}

// --- what the host reports ---

void TMainForm::Timer_InitTimer()
{
    FHost->Discover();
}

void TMainForm::Timer_ManagerTimer()
{
    FHost->HousekeepingTick();
}

void TMainForm::ShowDiscoveryProgress(int AIndex, int ACount)
{
    // Positions count from 0, so 5 files give the range 0 to 4 and index 4 fills the bar. With one
    // file or none the range is empty and the bar shows as busy.
    ProgressBar->setRange(0, qMax(0, ACount - 1));
    ProgressBar->setValue(AIndex);
}

void TMainForm::ShowApplications(const QStringList& ANames)
{
    // Cleared first, so that a repeated discovery replaces the list instead of adding to it.
    ListView_Apps->clear();
    // An item created with the list as its parent inserts itself there and belongs to it, so the
    // pointer need not be kept.
    for (const QString& name : ANames)
        new QListWidgetItem(style()->standardIcon(QStyle::SP_FileIcon), name, ListView_Apps);
    Panel_Progress->hide();
}

namespace {

// Minutes are cut to whole numbers and hours keep one decimal: 59 gives "last 59 secs", 150 gives
// "last 2 mins" and 5400 gives "last 1.5 hours".
QString uptimeText(qint64 ASeconds)
{
    if (ASeconds < 60)
        return QStringLiteral("last %1 secs").arg(ASeconds);
    if (ASeconds < 3600)
        return QStringLiteral("last %1 mins").arg(ASeconds / 60);
    return QStringLiteral("last ") + QString::asprintf("%.1f", double(ASeconds) / 3600.0) + QStringLiteral(" hours");
}

// A window of 400 pixels or less drops the title so that the count still fits; from 401 on both
// are shown.
QString countCaption(int AWindowWidth, int ALiveCount)
{
    if (AWindowWidth <= 400)
        return QStringLiteral("Count : %1").arg(ALiveCount);
    return gTitle + QStringLiteral(" --- Count : %1").arg(ALiveCount);
}

} // namespace

void TMainForm::ShowHousekeeping(int ALiveCount, qint64 AUptimeSeconds)
{
    // The width is read at each report, so after a resize the caption changes form only with the
    // next one.
    setWindowTitle(countCaption(width(), ALiveCount));
    Label_Hours->setText(uptimeText(AUptimeSeconds));
}
