// Forms, the screen object and the application object.
//
// Every form allocates its window handle when it is created and registers with the screen object;
// it leaves the screen object when it is destroyed. An application's main form is its own class
// TForm1 (with Q_OBJECT) that creates its components in its constructor:
//
//   class TForm1 : public TForm {
//     Q_OBJECT
//   public:
//     explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner) {
//       SetName("Form1");
//       Button1 = vnCreate<TButton>(this, this, "Button1");
//       Button1->OnClick = [this](TObject*) { Button1->SetCaption("Clicked"); };
//       AfterConstruction();   // fires OnCreate; optional, Show() does it otherwise
//     }
//     TButton* Button1;
//   };
//
// A main form is created without owner; sub-forms are owned by the main form.
#pragma once

#include "vnControls.h"
#include "vnHandleIndex.h"
#include "vnMenus.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <list>

// A form's scroll bar settings, held by value (`Form1->VertScrollBar().Visible = false;`).
class VORNA_VCL_EXPORT TControlScrollBar
{
  Q_GADGET
  Q_PROPERTY(bool Visible MEMBER Visible)
  Q_PROPERTY(int Range MEMBER Range)
  Q_PROPERTY(int Position MEMBER Position)
  Q_PROPERTY(int Increment MEMBER Increment)

public:
  bool Visible = true;
  int Range = 0;
  int Position = 0;
  int Increment = 8;
  bool operator==(const TControlScrollBar& o) const
  {
    return Visible == o.Visible && Range == o.Range && Position == o.Position && Increment == o.Increment;
  }
  bool operator!=(const TControlScrollBar& o) const { return !(*this == o); }
};

// What a host keeps for one form (its own class derives from this): the form holds it, frees it
// with itself, and hands it over without a lookup.
class VORNA_VCL_EXPORT TFormHostData
{
public:
  virtual ~TFormHostData() = default;
};

class VORNA_VCL_EXPORT TCustomForm : public TWinControl
{
  Q_OBJECT
  // The property channel between host and application (see include/vorna/vnPropertyChannel.h);
  // Hint, HelpKeyword, HelpContext, TipMode, DockSite, ParentFont, ParentCustomHint and Caption
  // come from the base classes.
  Q_PROPERTY(QString HelpFile READ HelpFile WRITE SetHelpFile)
  Q_PROPERTY(bool ScreenSnap READ ScreenSnap WRITE SetScreenSnap)
  Q_PROPERTY(int SnapBuffer READ SnapBuffer WRITE SetSnapBuffer)
  Q_PROPERTY(bool AlphaBlend READ AlphaBlend WRITE SetAlphaBlend)
  Q_PROPERTY(int AlphaBlendValue READ AlphaBlendValue WRITE SetAlphaBlendValue)
  // Published form properties (FormStyle marks every form; WindowState + PrintScale make vnIsForm).
  Q_PROPERTY(Vcl::TFormStyle FormStyle READ FormStyle WRITE SetFormStyle)
  Q_PROPERTY(Vcl::TWindowState WindowState READ WindowState WRITE SetWindowState)
  Q_PROPERTY(Vcl::TPrintScale PrintScale READ PrintScale WRITE SetPrintScale)
  Q_PROPERTY(TMenuItem* WindowMenu READ WindowMenu WRITE SetWindowMenu)
  Q_PROPERTY(TMainMenu* Menu READ Menu WRITE SetMenu)
  Q_PROPERTY(TControlScrollBar VertScrollBar READ VertScrollBar WRITE SetVertScrollBar)
  Q_PROPERTY(TControlScrollBar HorzScrollBar READ HorzScrollBar WRITE SetHorzScrollBar)
  Q_PROPERTY(Vcl::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
  Q_PROPERTY(Vcl::TPosition Position READ Position WRITE SetPosition)
  Q_PROPERTY(bool KeyPreview READ KeyPreview WRITE SetKeyPreview)
  Q_PROPERTY(bool AutoScroll READ AutoScroll WRITE SetAutoScroll)
  Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)

public:
  explicit TCustomForm(TComponent* AOwner = nullptr);
  ~TCustomForm() override;

  // Script the application queues for the browser; the host sends it and empties it.
  QString HelpFile() const { return FHelpFile; }
  void SetHelpFile(const QString& v) { FHelpFile = v; Changed(); }
  bool ScreenSnap() const { return FScreenSnap; }      // true for a live client instance
  void SetScreenSnap(bool v) { FScreenSnap = v; Changed(); }
  int SnapBuffer() const { return FSnapBuffer; }       // expiry, seconds since server start
  void SetSnapBuffer(int v) { FSnapBuffer = v; Changed(); }
  bool AlphaBlend() const { return FAlphaBlend; }      // false: the page sends heartbeats
  void SetAlphaBlend(bool v) { FAlphaBlend = v; Changed(); }
  int AlphaBlendValue() const { return FAlphaBlendValue; }
  void SetAlphaBlendValue(int v) { FAlphaBlendValue = v; Changed(); }

  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle v) { FFormStyle = v; Changed(); }
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState v) { FWindowState = v; Changed(); }
  TPrintScale PrintScale() const { return FPrintScale; }
  void SetPrintScale(TPrintScale v) { FPrintScale = v; Changed(); }
  TMenuItem* WindowMenu() const { return FWindowMenu; }
  void SetWindowMenu(TMenuItem* v) { FWindowMenu = v; Changed(); }
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* v) { FMenu = v; Changed(); }
  TControlScrollBar& VertScrollBar() { return FVertScrollBar; }
  const TControlScrollBar& VertScrollBar() const { return FVertScrollBar; }
  void SetVertScrollBar(const TControlScrollBar& v) { FVertScrollBar = v; Changed(); }
  TControlScrollBar& HorzScrollBar() { return FHorzScrollBar; }
  const TControlScrollBar& HorzScrollBar() const { return FHorzScrollBar; }
  void SetHorzScrollBar(const TControlScrollBar& v) { FHorzScrollBar = v; Changed(); }
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle v) { FBorderStyle = v; Changed(); }
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition v) { FPosition = v; Changed(); }
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool v) { FKeyPreview = v; Changed(); }
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool v) { FAutoScroll = v; Changed(); }
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int v) { FModalResult = v; Changed(); }

  // The host's data for this form (nullptr until the host sets it; setting it frees the earlier
  // one). The form's destructor frees it first thing, before the components it owns go.
  TFormHostData* HostData() const { return FHostData; }
  void SetHostData(TFormHostData* AData);

  // Fires OnCreate once; called by the application at the end of its constructor, or by the
  // first Show() otherwise.
  void AfterConstruction();
  // Fires OnDestroy once, while the whole form still exists (Free() calls it before delete).
  void BeforeDestruction() override;

  // Show: Visible = true (fires OnCreate first if still due, then OnShow when it becomes visible).
  void Show() override;
  // OnCloseQuery, then OnClose with Action caHide: caHide hides, caFree frees the form later
  // (deleteLater), caMinimize sets wsMinimized, caNone does nothing.
  void Close();
  // Frees the form once control is back in the event loop.
  void Release();

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  THelpEvent OnHelp;

protected:
  void VisibleChanged() override;

private:
  QString FHelpFile;
  bool FScreenSnap = false;
  int FSnapBuffer = 0;
  bool FAlphaBlend = false;
  int FAlphaBlendValue = 255;
  TFormStyle FFormStyle = fsNormal;
  TWindowState FWindowState = wsNormal;
  TPrintScale FPrintScale = poProportional;
  TMenuItem* FWindowMenu = nullptr;
  TMainMenu* FMenu = nullptr;
  TControlScrollBar FVertScrollBar;
  TControlScrollBar FHorzScrollBar;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TPosition FPosition = poDesigned;
  bool FKeyPreview = false;
  bool FAutoScroll = true;
  int FModalResult = 0;
  bool FCreated = false;
  bool FDestroyFired = false;
  TFormHostData* FHostData = nullptr;  // owned
};

class VORNA_VCL_EXPORT TForm : public TCustomForm
{
  Q_OBJECT

public:
  explicit TForm(TComponent* AOwner = nullptr);
  ~TForm() override;
};

// The list of forms of the process, in creation order, with an index by window handle. Forms
// come and go with every live instance, so adding and removing one costs the same however many
// forms there are (a linked list with a hash index); walks by position are for housekeeping.
class VORNA_VCL_EXPORT TScreen : public TComponent
{
  Q_OBJECT
  Q_PROPERTY(int FormCount READ FormCount)

public:
  explicit TScreen(TComponent* AOwner = nullptr);
  ~TScreen() override;

  int FormCount() const { return int(FForms.size()); }
  // The form at a position (a walk from the nearer end); nullptr outside the list.
  TCustomForm* Forms(int AIndex) const;
  // A copy of the list in creation order.
  QList<TCustomForm*> FormList() const;
  int IndexOfForm(const TCustomForm* AForm) const;
  // The form whose window handle is AHandle; nullptr for a negative or unknown handle. Handles
  // are unique, so this is the answer of a walk from the last form to the first.
  TCustomForm* FindFormByHandle(qint64 AHandle) const;
  // Starts fetching what FindFormByHandle(AHandle) will read first. Only a hint.
  void PrefetchFormByHandle(qint64 AHandle) const { FByHandle.Prefetch(AHandle); }

  // Called by the forms themselves.
  void AddForm(TCustomForm* AForm);
  void RemoveForm(TCustomForm* AForm);

private:
  std::list<TCustomForm*> FForms;
  QHash<const TCustomForm*, std::list<TCustomForm*>::iterator> FPlace;
  THandleIndex FByHandle;
};

// The application object. Its MainForm is the host's main window (a QWidget), so modules reach
// the host's operations by name. The host's main window declares them as
//   Q_INVOKABLE void AddDebugMsg(const QString& AMsg);
//   Q_INVOKABLE void SendWMMsg(const QString& AMsg);
//   Q_INVOKABLE int SendMsgToForm(quint64 AHandle, const QString& AMsg);
// and the wrappers below call exactly those through QMetaObject::invokeMethod.
class VORNA_VCL_EXPORT TApplication : public TComponent
{
  Q_OBJECT
  Q_PROPERTY(QString Title READ Title WRITE SetTitle)

public:
  explicit TApplication(TComponent* AOwner = nullptr);
  ~TApplication() override;

  QObject* MainForm() const { return FMainForm; }
  void SetMainForm(QObject* AMainForm) { FMainForm = AMainForm; Changed(); }
  QString Title() const { return FTitle; }
  void SetTitle(const QString& v) { FTitle = v; Changed(); }
  QString ExeName() const;

  // Runs the pending events of the one event loop (other requests may run inside).
  void ProcessMessages();
  void Terminate();
  bool Terminated() const { return FTerminated; }

  // Host operations; false (or -1) when there is no main form or it lacks the operation.
  bool AddDebugMsg(const QString& AMsg);
  bool SendWMMsg(const QString& AMsg);
  int SendMsgToForm(quint64 AHandle, const QString& AMsg);

private:
  QPointer<QObject> FMainForm;
  QString FTitle;
  bool FTerminated = false;
};

// The process-wide application and screen objects, created on first use and kept by the library
// for the life of the process (they are never destroyed).
VORNA_VCL_EXPORT TApplication* Application();
VORNA_VCL_EXPORT TScreen* Screen();

// A container whose children may reach past its edges: the browser scrolls them (AutoScroll and
// the scroll bars' Visible decide on which axes). BorderStyle bsSingle draws a frame, bsNone none.
class VORNA_VCL_EXPORT TScrollBox : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(bool AutoScroll READ AutoScroll WRITE SetAutoScroll)
  Q_PROPERTY(Vcl::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
  Q_PROPERTY(TControlScrollBar VertScrollBar READ VertScrollBar WRITE SetVertScrollBar)
  Q_PROPERTY(TControlScrollBar HorzScrollBar READ HorzScrollBar WRITE SetHorzScrollBar)

public:
  explicit TScrollBox(TComponent* AOwner = nullptr);
  ~TScrollBox() override;

  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool v) { FAutoScroll = v; Changed(); }
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle v) { FBorderStyle = v; Changed(); }
  TControlScrollBar& VertScrollBar() { return FVertScrollBar; }
  const TControlScrollBar& VertScrollBar() const { return FVertScrollBar; }
  void SetVertScrollBar(const TControlScrollBar& v) { FVertScrollBar = v; Changed(); }
  TControlScrollBar& HorzScrollBar() { return FHorzScrollBar; }
  const TControlScrollBar& HorzScrollBar() const { return FHorzScrollBar; }
  void SetHorzScrollBar(const TControlScrollBar& v) { FHorzScrollBar = v; Changed(); }

private:
  bool FAutoScroll = true;
  TFormBorderStyle FBorderStyle = bsSingle;
  TControlScrollBar FVertScrollBar;
  TControlScrollBar FHorzScrollBar;
};
