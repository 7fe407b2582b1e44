// Common controls: TPageControl with TTabSheet, TProgressBar, TTrackBar, TDateTimePicker.
#pragma once

#include "vnControls.h"

#include <QDateTime>
#include <QList>

class TPageControl;

// A page of a TPageControl. Setting its PageControl (or parenting it to one) adds it as the last
// page.
class VORNA_VCL_EXPORT TTabSheet : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(int PageIndex READ PageIndex WRITE SetPageIndex)
  Q_PROPERTY(bool TabVisible READ TabVisible WRITE SetTabVisible)
  Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)

public:
  explicit TTabSheet(TComponent* AOwner = nullptr);
  ~TTabSheet() override;

  TPageControl* PageControl() const;
  void SetPageControl(TPageControl* APageControl);
  int PageIndex() const;  // -1 outside a page control
  void SetPageIndex(int v);
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool v) { FTabVisible = v; Changed(); }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int v) { FImageIndex = v; Changed(); }

private:
  bool FTabVisible = true;
  int FImageIndex = -1;
};

// ActivePageIndex is -1 without pages; the first page added becomes active. Removing the active
// page activates the page now at its index (or the last one). Setting the active page fires
// nothing; a renderer calls Change() after the browser switched tabs.
class VORNA_VCL_EXPORT TPageControl : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(int ActivePageIndex READ ActivePageIndex WRITE SetActivePageIndex)
  Q_PROPERTY(TTabSheet* ActivePage READ ActivePage WRITE SetActivePage)
  Q_PROPERTY(int PageCount READ PageCount)
  Q_PROPERTY(Vcl::TTabPosition TabPosition READ TabPosition WRITE SetTabPosition)

public:
  explicit TPageControl(TComponent* AOwner = nullptr);
  ~TPageControl() override;

  int PageCount() const { return int(FPages.size()); }
  TTabSheet* Pages(int AIndex) const { return FPages.value(AIndex); }
  int IndexOfPage(const TTabSheet* APage) const { return int(FPages.indexOf(APage)); }
  int ActivePageIndex() const { return FActivePageIndex; }
  void SetActivePageIndex(int v);  // out of range gives -1
  TTabSheet* ActivePage() const { return Pages(FActivePageIndex); }
  void SetActivePage(TTabSheet* APage) { SetActivePageIndex(IndexOfPage(APage)); }
  TTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TTabPosition v) { FTabPosition = v; Changed(); }

  // Moves a page to a new position (the active page stays active).
  void MovePage(TTabSheet* APage, int ANewIndex);

  // Asks OnChanging; true when the change may go ahead.
  virtual bool CanChange();
  virtual void Change();  // fires OnChange
  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;

protected:
  void ControlInserted(TControl* AControl) override;
  void ControlRemoved(TControl* AControl) override;

private:
  QList<TTabSheet*> FPages;
  int FActivePageIndex = -1;
  TTabPosition FTabPosition = tpTop;
};

// Position is kept inside Min..Max.
class VORNA_VCL_EXPORT TProgressBar : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(int Min READ Min WRITE SetMin)
  Q_PROPERTY(int Max READ Max WRITE SetMax)
  Q_PROPERTY(int Position READ Position WRITE SetPosition)
  Q_PROPERTY(int Step READ Step WRITE SetStep)
  Q_PROPERTY(Vcl::TProgressBarOrientation Orientation READ Orientation WRITE SetOrientation)

public:
  explicit TProgressBar(TComponent* AOwner = nullptr);
  ~TProgressBar() override;

  int Min() const { return FMin; }
  void SetMin(int v);
  int Max() const { return FMax; }
  void SetMax(int v);
  int Position() const { return FPosition; }
  void SetPosition(int v) { FPosition = qBound(FMin, v, FMax); Changed(); }
  int Step() const { return FStep; }
  void SetStep(int v) { FStep = v; Changed(); }
  TProgressBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TProgressBarOrientation v) { FOrientation = v; Changed(); }
  void StepIt() { SetPosition(FPosition + FStep); }
  void StepBy(int ADelta) { SetPosition(FPosition + ADelta); }


protected:
  // Every setter above stamps its change.
  const std::type_info& StampedClass() const override { return typeid(TProgressBar); }

private:
  int FMin = 0;
  int FMax = 100;
  int FPosition = 0;
  int FStep = 10;
  TProgressBarOrientation FOrientation = pbHorizontal;
};

// Position is kept inside Min..Max; a change of Position fires OnChange.
class VORNA_VCL_EXPORT TTrackBar : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(int Min READ Min WRITE SetMin)
  Q_PROPERTY(int Max READ Max WRITE SetMax)
  Q_PROPERTY(int Position READ Position WRITE SetPosition)
  Q_PROPERTY(int Frequency READ Frequency WRITE SetFrequency)
  Q_PROPERTY(Vcl::TTrackBarOrientation Orientation READ Orientation WRITE SetOrientation)

public:
  explicit TTrackBar(TComponent* AOwner = nullptr);
  ~TTrackBar() override;

  int Min() const { return FMin; }
  void SetMin(int v);
  int Max() const { return FMax; }
  void SetMax(int v);
  int Position() const { return FPosition; }
  void SetPosition(int v);
  int Frequency() const { return FFrequency; }
  void SetFrequency(int v) { FFrequency = v; Changed(); }
  TTrackBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTrackBarOrientation v) { FOrientation = v; Changed(); }

  virtual void Change();  // fires OnChange
  TNotifyEvent OnChange;


protected:
  // Every setter above stamps its change.
  const std::type_info& StampedClass() const override { return typeid(TTrackBar); }

private:
  int FMin = 0;
  int FMax = 10;
  int FPosition = 0;
  int FFrequency = 1;
  TTrackBarOrientation FOrientation = trHorizontal;
};

// DateTime starts at the moment of creation; Date and Time are its parts. Setters fire nothing;
// a renderer calls Change() after the browser picked a value.
class VORNA_VCL_EXPORT TDateTimePicker : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(QDateTime DateTime READ DateTime WRITE SetDateTime)
  Q_PROPERTY(QDate Date READ Date WRITE SetDate)
  Q_PROPERTY(QTime Time READ Time WRITE SetTime)
  Q_PROPERTY(Vcl::TDateTimeKind Kind READ Kind WRITE SetKind)
  Q_PROPERTY(QString Format READ Format WRITE SetFormat)
  Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
  Q_PROPERTY(bool ShowCheckbox READ ShowCheckbox WRITE SetShowCheckbox)

public:
  explicit TDateTimePicker(TComponent* AOwner = nullptr);
  ~TDateTimePicker() override;

  QDateTime DateTime() const { return FDateTime; }
  void SetDateTime(const QDateTime& v) { FDateTime = v; Changed(); }
  QDate Date() const { return FDateTime.date(); }
  void SetDate(const QDate& v) { FDateTime.setDate(v); }
  QTime Time() const { return FDateTime.time(); }
  void SetTime(const QTime& v) { FDateTime.setTime(v); }
  TDateTimeKind Kind() const { return FKind; }
  void SetKind(TDateTimeKind v) { FKind = v; Changed(); }
  QString Format() const { return FFormat; }  // display format; empty = the browser's default
  void SetFormat(const QString& v) { FFormat = v; Changed(); }
  bool Checked() const { return FChecked; }
  void SetChecked(bool v) { FChecked = v; Changed(); }
  bool ShowCheckbox() const { return FShowCheckbox; }
  void SetShowCheckbox(bool v) { FShowCheckbox = v; Changed(); }

  virtual void Change();  // fires OnChange
  TNotifyEvent OnChange;

private:
  QDateTime FDateTime;
  TDateTimeKind FKind = dtkDate;
  QString FFormat;
  bool FChecked = true;
  bool FShowCheckbox = false;
};
