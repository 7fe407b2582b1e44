/*
 * Keeps tab pages, progress and track bars and a date picker consistent as their values change. A
 * page joins or leaves its page control through SetParent, which leads to ControlInserted or
 * ControlRemoved, and these update FPages and the active index. The bars move the opposite limit
 * when needed, then clamp the position.
 */
#include "vnComCtrls.h"

// --- TTabSheet ---

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {}

TTabSheet::~TTabSheet()
{
  // Leave the page control while still a TTabSheet, so it drops this page.
  SetParent(nullptr);
}

TPageControl* TTabSheet::PageControl() const
{
  return qobject_cast<TPageControl*>(Parent());
}

void TTabSheet::SetPageControl(TPageControl* APageControl)
{
  Changed();
  SetParent(APageControl);
}

int TTabSheet::PageIndex() const
{
  TPageControl* pc = PageControl();
  return pc ? pc->IndexOfPage(this) : -1;
}

void TTabSheet::SetPageIndex(int v)
{
  Changed();
  if (TPageControl* pc = PageControl())
    pc->MovePage(this, v);
}

// --- TPageControl ---

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner)
{
  SetTabStop(true);
}
// FPages is gone before ~TWinControl deletes the pages, so their removal then reaches the empty
// TWinControl hook instead of ControlRemoved below.
TPageControl::~TPageControl() = default;

void TPageControl::SetActivePageIndex(int v)
{
  Changed();
  FActivePageIndex = (v >= 0 && v < FPages.size()) ? v : -1;
}

void TPageControl::MovePage(TTabSheet* APage, int ANewIndex)
{
  Changed();
  const int from = IndexOfPage(APage);
  if (from < 0)
    return;
  TTabSheet* active = ActivePage();
  FPages.move(from, qBound(0, ANewIndex, PageCount() - 1));
  // Looked up again by pointer because the move shifts positions: with A active at 0, moving page
  // 2 to 0 puts A at 1.
  FActivePageIndex = IndexOfPage(active);
}

bool TPageControl::CanChange()
{
  bool allow = true;
  if (OnChanging)
    OnChanging(this, allow);
  return allow;
}

void TPageControl::Change()
{
  if (OnChange)
    OnChange(this);
}

void TPageControl::ControlInserted(TControl* AControl)
{
  if (auto* page = qobject_cast<TTabSheet*>(AControl)) {
    FPages.append(page);
    if (FActivePageIndex < 0)
      FActivePageIndex = 0;
  }
}

void TPageControl::ControlRemoved(TControl* AControl)
{
  const int index = int(FPages.indexOf(static_cast<TTabSheet*>(AControl)));
  if (index < 0)
    return;
  // Read before the removal, while the index still matches the list. With three pages and the last
  // active, removing it gives min(2, 1) = 1; removing page 0 instead turns index 2 into 1.
  TTabSheet* active = ActivePage();
  FPages.removeAt(index);
  if (active == AControl)
    FActivePageIndex = FPages.isEmpty() ? -1 : qMin(index, PageCount() - 1);
  else
    FActivePageIndex = IndexOfPage(active);
}

// --- TProgressBar ---

TProgressBar::TProgressBar(TComponent* AOwner) : TWinControl(AOwner) {}
TProgressBar::~TProgressBar() = default;

void TProgressBar::SetMin(int v)
{
  Changed();
  FMin = v;
  // Keeps FMin <= FMax, which qBound requires: a minimum of 150 on 0..100 gives 150..150 and
  // position 150.
  FMax = qMax(FMax, FMin);
  FPosition = qBound(FMin, FPosition, FMax);
}

void TProgressBar::SetMax(int v)
{
  Changed();
  FMax = v;
  FMin = qMin(FMin, FMax);
  FPosition = qBound(FMin, FPosition, FMax);
}

// --- TTrackBar ---

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner)
{
  SetTabStop(true);
}
TTrackBar::~TTrackBar() = default;

void TTrackBar::SetMin(int v)
{
  Changed();
  FMin = v;
  FMax = qMax(FMax, FMin);
  // Goes through SetPosition so that a squeezed position fires OnChange: minimum 5 with position 3
  // moves it to 5.
  SetPosition(FPosition);
}

void TTrackBar::SetMax(int v)
{
  Changed();
  FMax = v;
  FMin = qMin(FMin, FMax);
  SetPosition(FPosition);
}

void TTrackBar::SetPosition(int v)
{
  Changed();
  v = qBound(FMin, v, FMax);
  if (v == FPosition)
    return;
  FPosition = v;
  Change();
}

void TTrackBar::Change()
{
  if (OnChange)
    OnChange(this);
}

// --- TDateTimePicker ---

TDateTimePicker::TDateTimePicker(TComponent* AOwner)
    : TWinControl(AOwner), FDateTime(QDateTime::currentDateTime())
{
  SetColor(clWindow);
  SetTabStop(true);
}
TDateTimePicker::~TDateTimePicker() = default;

void TDateTimePicker::Change()
{
  if (OnChange)
    OnChange(this);
}
