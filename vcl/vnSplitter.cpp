/*
 * Finds the control a bar resizes and moves it within limits. Nothing is cached: the target and
 * the limits are worked out from the parent's current control list and client size at each call,
 * so MoveTo always judges the present layout.
 */
#include "vnSplitter.h"

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner)
{
  SetAlign(alLeft);
  SetWidth(3);
  SetHeight(3);
}

TSplitter::~TSplitter() = default;

TControl* TSplitter::ResizeControl() const
{
  const TAlign align = Align();
  if (!Parent() || (align != alLeft && align != alRight && align != alTop && align != alBottom))
    return nullptr;
  const QList<TControl*> siblings = Parent()->ControlList();
  const qsizetype self = siblings.indexOf(const_cast<TSplitter*>(this));
  // The nearest one before the bar; windowed controls stand after every graphic one in the list
  // whatever their creation order, so without one before it the last windowed one counts.
  for (qsizetype i = self - 1; i >= 0; --i) {
    if (siblings[i]->Align() == align && !qobject_cast<const TSplitter*>(siblings[i]))
      return siblings[i];
  }
  // Searched from the end, and only for windowed controls: a graphic one standing after the bar is
  // not taken.
  for (qsizetype i = siblings.size() - 1; i > self; --i) {
    if (siblings[i]->Align() == align && !qobject_cast<const TSplitter*>(siblings[i]) && qobject_cast<TWinControl*>(siblings[i]))
      return siblings[i];
  }
  return nullptr;
}

int TSplitter::ControlSize() const
{
  const TControl* control = ResizeControl();
  if (!control)
    return 0;
  return Vertical() ? control->Width() : control->Height();
}

int TSplitter::MaxControlSize() const
{
  if (!Parent())
    return 0;
  const int extent = Vertical() ? Parent()->ClientWidth() : Parent()->ClientHeight();
  const int bar = Vertical() ? Width() : Height();
  // A parent 400 wide with a bar of 3 and MinSize 30 allows 367. In a parent 50 wide the result is
  // 17, below MinSize, so MoveTo refuses every size.
  return qMax(0, extent - bar - FMinSize);
}

bool TSplitter::MoveTo(int ANewSize)
{
  TControl* control = ResizeControl();
  if (!control || ANewSize < FMinSize || ANewSize > MaxControlSize())
    return false;
  int size = ANewSize;
  bool accept = true;
  if (OnCanResize)
    OnCanResize(this, size, accept);
  if (!accept)
    return false;
  // The handler gets size by reference and may have changed it, so it is bounded again, here to
  // 0..the parent's client extent.
  size = qBound(0, size, qMax(0, Vertical() ? Parent()->ClientWidth() : Parent()->ClientHeight()));
  if (Vertical())
    control->SetWidth(size);
  else
    control->SetHeight(size);
  if (OnMoved)
    OnMoved(this);
  return true;
}
