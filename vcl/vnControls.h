// Visual controls: TControl, TGraphicControl (no window of its own) and TWinControl (a window with
// a handle that holds child controls).
//
// Parent is the visual container and is separate from the owner: a button owned by the form may
// sit on a panel. A TWinControl keeps its child controls in one list, non-windowed children first
// and then windowed ones, each group in stacking order (the order in which they were parented;
// BringToFront/SendToBack move a control to the end/start of its group). Destroying a container
// destroys the controls on it, as on the desktop.
//
// Nothing here draws: a control is the state that the renderer modules turn into HTML and script.
// No setter here fires an event except where a class says so; Click() fires OnClick.
#pragma once

#include "vnClasses.h"
#include "vnGraphics.h"
#include "vnMenus.h"

#include <QList>
#include <QString>

class TWinControl;

class VORNA_VCL_EXPORT TControl : public TComponent
{
  Q_OBJECT
  Q_PROPERTY(int Left READ Left WRITE SetLeft)
  Q_PROPERTY(int Top READ Top WRITE SetTop)
  Q_PROPERTY(int Width READ Width WRITE SetWidth)
  Q_PROPERTY(int Height READ Height WRITE SetHeight)
  Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
  Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(QString Text READ Text WRITE SetText)
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
  Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE SetParentShowHint)
  Q_PROPERTY(bool ParentCustomHint READ ParentCustomHint WRITE SetParentCustomHint)
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
  // Read from the member: a read through the meta-object system hands out no reference.
  Q_PROPERTY(TFont Font MEMBER FFont WRITE SetFont)
  Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
  Q_PROPERTY(QString HelpKeyword READ HelpKeyword WRITE SetHelpKeyword)
  Q_PROPERTY(qint64 HelpContext READ HelpContext WRITE SetHelpContext)
  Q_PROPERTY(Vcl::TAlign Align READ Align WRITE SetAlign)
  Q_PROPERTY(int Anchors READ Anchors WRITE SetAnchors)
  Q_PROPERTY(int Cursor READ Cursor WRITE SetCursor)
  Q_PROPERTY(TPopupMenu* PopupMenu READ PopupMenu WRITE SetPopupMenu)

  // Declared first, so that they lie beside the change stamp: every event reads these of every
  // control on the form (is it unchanged, does it ask to be sent again, may its font have changed
  // unstamped), and with thousands of live forms each line read is a cache miss. The font itself
  // is read only when it may have.
  TWinControl* FParent = nullptr;
  bool FVisible = true;
  bool FEnabled = true;
  bool FParentCustomHint = true;
  bool FParentFont = true;
  bool FFontHandedOut = false;
  TFont FFont;

public:
  explicit TControl(TComponent* AOwner = nullptr);
  ~TControl() override;

  // The visual container; nullptr when the control is on nothing.
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* AParent);

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
  void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
  void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
  void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
  // Fires OnResize when the size changes.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  // There is no non-client area on the server: the client size is the size.
  int ClientWidth() const { return FWidth; }
  int ClientHeight() const { return FHeight; }
  void SetClientWidth(int v) { SetWidth(v); }
  void SetClientHeight(int v) { SetHeight(v); }

  // Caption and Text are one value, as on the desktop (GetText/SetText pick the storage).
  QString Caption() const { return GetText(); }
  void SetCaption(const QString& v) { SetText(v); }
  QString Text() const { return GetText(); }
  void SetText(const QString& v) { SetTextValue(v); Changed(); }

  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  virtual void Show() { SetVisible(true); }
  virtual void Hide() { SetVisible(false); }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; Changed(); }

  // Hint carries a JSON object text by convention (the hint document).
  const QString& Hint() const { return FHint; }
  void SetHint(const QString& v) { FHint = v; Changed(); }
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool v) { FShowHint = v; Changed(); }
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool v) { FParentShowHint = v; Changed(); }
  // True normally; an application sets it false to have the control's state sent again.
  bool ParentCustomHint() const { return FParentCustomHint; }
  void SetParentCustomHint(bool v) { FParentCustomHint = v; Changed(); }

  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; FParentColor = false; Changed(); }
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool v) { FParentColor = v; Changed(); }
  // The font for changing in place (Label1->Font().Size = 12). Such changes are not stamped, so
  // from the first call on the server compares this control's font by value at every collection
  // (FontHandedOut); reading through a const control hands out nothing.
  TFont& Font() { FFontHandedOut = true; return FFont; }
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& v) { FFont = v; FParentFont = false; Changed(); }
  // True once Font() handed out the font for writing: it may have changed since without a stamp.
  // Until then every change of it (and of ParentFont) went through a stamped setter.
  bool FontHandedOut() const { return FFontHandedOut; }
  // The control whose font is in force: the parent's while ParentFont, unless this control's own
  // font was changed in place (Font().Style << fsBold leaves ParentFont as it was, unlike SetFont).
  const TControl* FontSource() const;
  // Whether FontSource looks past this control to its parent: ParentFont, and the font as made.
  bool FontFollowsParent() const;
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool v) { FParentFont = v; Changed(); }

  // Selects a renderer variant ("card" gives vntpanel__card.dll for a TPanel).
  QString HelpKeyword() const { return FHelpKeyword; }
  void SetHelpKeyword(const QString& v) { FHelpKeyword = v; Changed(); }
  qint64 HelpContext() const { return FHelpContext; }
  void SetHelpContext(qint64 v) { FHelpContext = v; Changed(); }

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign v) { FAlign = v; Changed(); }
  int Anchors() const { return FAnchors; }  // bits of TAnchorKind
  void SetAnchors(int v) { FAnchors = v; Changed(); }
  int Cursor() const { return FCursor; }    // crDefault = 0, as on the desktop
  void SetCursor(int v) { FCursor = v; Changed(); }
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* v) { FPopupMenu = v; Changed(); }

  // Brings the control to the end (front) or start (back) of its group in the parent's list.
  void BringToFront();
  void SendToBack();

  void PrefetchState() const override;

  // Fire the matching events when assigned.
  virtual void Click();
  virtual void DblClick();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnResize;
  TStartDockEvent OnStartDock;
  TEndDragEvent OnEndDock;

protected:
  // Storage of Caption/Text; TMemo keeps its text in Lines, for example.
  virtual QString GetText() const { return FText; }
  virtual void SetTextValue(const QString& v) { FText = v; }
  // Called after Visible changed (forms fire OnShow/OnHide).
  virtual void VisibleChanged() {}

  QString FText;

private:
  friend class TWinControl;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  QString FHint;
  bool FShowHint = false;
  bool FParentShowHint = true;
  TColor FColor = clBtnFace;
  bool FParentColor = false;
  QString FHelpKeyword;
  qint64 FHelpContext = 0;
  TAlign FAlign = alNone;
  int FAnchors = akLeft | akTop;
  int FCursor = 0;
  TPopupMenu* FPopupMenu = nullptr;
};

// A control without a window of its own (labels, images).
class VORNA_VCL_EXPORT TGraphicControl : public TControl
{
  Q_OBJECT

public:
  explicit TGraphicControl(TComponent* AOwner = nullptr);
  ~TGraphicControl() override;
};

class VORNA_VCL_EXPORT TWinControl : public TControl
{
  Q_OBJECT
  Q_PROPERTY(Vcl::TTipMode TipMode READ TipMode WRITE SetTipMode)
  Q_PROPERTY(bool DockSite READ DockSite WRITE SetDockSite)
  Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
  Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)

public:
  explicit TWinControl(TComponent* AOwner = nullptr);
  ~TWinControl() override;

  // Child controls: non-windowed first, then windowed, each group in stacking order.
  TControl* Controls(int AIndex) const;
  int ControlCount() const { return int(FGraphicChildren.size() + FWinChildren.size()); }
  QList<TControl*> ControlList() const { return FGraphicChildren + FWinChildren; }
  // True when AControl is this control or lies anywhere inside it.
  bool ContainsControl(const TControl* AControl) const;
  // The direct child whose Name matches without regard to letter case.
  TControl* FindChildControl(const QString& AName) const;

  // The window handle: a random integer below 2^53, never 0 or negative, never reused in the
  // process. Allocated on first use (forms allocate theirs at creation).
  qint64 Handle() const;
  bool HandleAllocated() const { return FHandle != 0; }
  // The window the control's window lives in when it has no Parent (the host sets it for live
  // instances to its hidden panel). Plain data here.
  qint64 ParentWindow() const { return FParentWindow; }
  void SetParentWindow(qint64 v) { FParentWindow = v; Changed(); }

  TTipMode TipMode() const { return FTipMode; }
  void SetTipMode(TTipMode v) { FTipMode = v; Changed(); }
  bool DockSite() const { return FDockSite; }
  void SetDockSite(bool v) { FDockSite = v; Changed(); }
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int v) { FTabOrder = v; Changed(); }
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool v) { FTabStop = v; Changed(); }

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TUnDockEvent OnUnDock;

protected:
  // Hooks after a child was added to or removed from this control's list.
  virtual void ControlInserted(TControl*) {}
  virtual void ControlRemoved(TControl*) {}

private:
  friend class TControl;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  QList<TControl*>& GroupOf(const TControl* AControl);

  QList<TControl*> FGraphicChildren;
  QList<TControl*> FWinChildren;
  mutable qint64 FHandle = 0;
  qint64 FParentWindow = 0;
  TTipMode FTipMode = tipDontCare;
  bool FDockSite = false;
  int FTabOrder = -1;
  bool FTabStop = false;
};
