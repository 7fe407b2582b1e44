// Panels, images, timers, radio groups and shapes.
#pragma once

#include "vnControls.h"
#include "vnStdCtrls.h"

#include <QStringList>

class VORNA_VCL_EXPORT TPanel : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(Vcl::TBevelCut BevelOuter READ BevelOuter WRITE SetBevelOuter)
  Q_PROPERTY(Vcl::TBevelCut BevelInner READ BevelInner WRITE SetBevelInner)
  Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
  Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
  Q_PROPERTY(Vcl::TAlignment Alignment READ Alignment WRITE SetAlignment)
  Q_PROPERTY(bool ShowCaption READ ShowCaption WRITE SetShowCaption)
  Q_PROPERTY(bool ParentBackground READ ParentBackground WRITE SetParentBackground)

public:
  explicit TPanel(TComponent* AOwner = nullptr);
  ~TPanel() override;

  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut v) { FBevelOuter = v; Changed(); }
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut v) { FBevelInner = v; Changed(); }
  int BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int v) { FBevelWidth = v; Changed(); }
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int v) { FBorderWidth = v; Changed(); }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment v) { FAlignment = v; Changed(); }
  bool ShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool v) { FShowCaption = v; Changed(); }
  bool ParentBackground() const { return FParentBackground; }
  void SetParentBackground(bool v) { FParentBackground = v; Changed(); }


protected:
  // Every setter above stamps its change.
  const std::type_info& StampedClass() const override { return typeid(TPanel); }

private:
  TBevelCut FBevelOuter = bvRaised;
  TBevelCut FBevelInner = bvNone;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
  TAlignment FAlignment = taCenter;
  bool FShowCaption = true;
  bool FParentBackground = true;
};

// Picture is the file name or URL of the picture as text (the browser loads it).
class VORNA_VCL_EXPORT TImage : public TGraphicControl
{
  Q_OBJECT
  Q_PROPERTY(QString Picture READ Picture WRITE SetPicture)
  Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
  Q_PROPERTY(bool Proportional READ Proportional WRITE SetProportional)
  Q_PROPERTY(bool Center READ Center WRITE SetCenter)
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)

public:
  explicit TImage(TComponent* AOwner = nullptr);
  ~TImage() override;

  QString Picture() const { return FPicture; }
  void SetPicture(const QString& v) { FPicture = v; Changed(); }
  bool Stretch() const { return FStretch; }
  void SetStretch(bool v) { FStretch = v; Changed(); }
  bool Proportional() const { return FProportional; }
  void SetProportional(bool v) { FProportional = v; Changed(); }
  bool Center() const { return FCenter; }
  void SetCenter(bool v) { FCenter = v; Changed(); }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v) { FTransparent = v; Changed(); }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v) { FAutoSize = v; Changed(); }

private:
  QString FPicture;
  bool FStretch = false;
  bool FProportional = false;
  bool FCenter = false;
  bool FTransparent = false;
  bool FAutoSize = false;
};

// A non-visual timer. On the server the page's script runs the timer and reports each tick, so
// TTimer keeps Enabled and Interval as data and runs no clock of its own; Timer() fires OnTimer
// (the timer's renderer calls it for a tick from the browser).
class VORNA_VCL_EXPORT TTimer : public TComponent
{
  Q_OBJECT
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
  Q_PROPERTY(int Interval READ Interval WRITE SetInterval)

public:
  explicit TTimer(TComponent* AOwner = nullptr);
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; Changed(); }
  int Interval() const { return FInterval; }  // milliseconds
  void SetInterval(int v) { FInterval = v; Changed(); }

  // Fires OnTimer when the timer is enabled and OnTimer is assigned.
  virtual void Timer();
  TNotifyEvent OnTimer;

private:
  bool FEnabled = true;
  int FInterval = 1000;
};

// A group box of radio buttons, one per line of Items, laid out in Columns. ItemIndex is -1 when
// none is checked; setting it (out of range gives -1) fires nothing: a renderer calls Click()
// after a person picked an item, as TListBox does.
class VORNA_VCL_EXPORT TRadioGroup : public TGroupBox
{
  Q_OBJECT
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
  Q_PROPERTY(int Columns READ Columns WRITE SetColumns)

public:
  explicit TRadioGroup(TComponent* AOwner = nullptr);
  ~TRadioGroup() override;

  QStringList& Items() { return FItems; }
  const QStringList& Items() const { return FItems; }
  void SetItems(const QStringList& v);  // keeps ItemIndex when it still names an item
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int v) { FItemIndex = v >= 0 && v < FItems.size() ? v : -1; Changed(); }
  int Columns() const { return FColumns; }
  void SetColumns(int v) { FColumns = qBound(1, v, 16); Changed(); }

private:
  QStringList FItems;
  int FItemIndex = -1;
  int FColumns = 1;
};

// A figure drawn with Brush (fill) and Pen (outline). Square and circle figures take the shorter
// side of the control and sit in its middle.
class VORNA_VCL_EXPORT TShape : public TGraphicControl
{
  Q_OBJECT
  Q_PROPERTY(Vcl::TShapeType Shape READ Shape WRITE SetShape)
  Q_PROPERTY(TBrush Brush READ Brush WRITE SetBrush)
  Q_PROPERTY(TPen Pen READ Pen WRITE SetPen)

public:
  explicit TShape(TComponent* AOwner = nullptr);
  ~TShape() override;

  TShapeType Shape() const { return FShape; }
  void SetShape(TShapeType v) { FShape = v; Changed(); }
  TBrush& Brush() { return FBrush; }
  const TBrush& Brush() const { return FBrush; }
  void SetBrush(const TBrush& v) { FBrush = v; Changed(); }
  TPen& Pen() { return FPen; }
  const TPen& Pen() const { return FPen; }
  void SetPen(const TPen& v) { FPen = v; Changed(); }

private:
  TShapeType FShape = stRectangle;
  TBrush FBrush;
  TPen FPen;
};
