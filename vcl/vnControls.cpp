/*
 * Keeps the tree of visual controls consistent: a child's FParent and its place in one of its
 * parent's two child lists change together. SetParent detaches through RemoveControl, then
 * attaches through InsertControl, and each ends in a hook for subclasses. Destructors take the
 * same path, so a dying control leaves its parent's list.
 */
#include "vnControls.h"

#include "vnHandles.h"

TDragDockObject::~TDragDockObject() = default;

// --- TControl ---

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl()
{
  SetParent(nullptr);
}

void TControl::SetParent(TWinControl* AParent)
{
  Changed();
  if (AParent == FParent || AParent == this)
    return;
  // A container cannot go inside one of its own children.
  if (auto* self = qobject_cast<TWinControl*>(this); self && AParent && self->ContainsControl(AParent))
    return;
  if (FParent)
    FParent->RemoveControl(this);
  if (AParent)
    AParent->InsertControl(this);
}

void TControl::PrefetchState() const
{
  TComponent::PrefetchState();
  // The text's header (where its count is) sits just before its characters.
  __builtin_prefetch(reinterpret_cast<const char*>(FText.constData()) - 16);
  __builtin_prefetch(FHint.constData());
}

bool TControl::FontFollowsParent() const
{
  static const TFont kDefault;
  // Changing the font in place leaves FParentFont true, so the value is compared too; a font
  // changed back to the defaults follows the parent again.
  return FParentFont && FFont == kDefault;
}

const TControl* TControl::FontSource() const
{
  const TControl* source = this;
  while (source->FontFollowsParent() && source->Parent())
    source = source->Parent();
  return source;
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
  Changed();
  const bool resized = AWidth != FWidth || AHeight != FHeight;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  // Fired once all four fields are stored, so a handler reads the new bounds; a plain move fires
  // nothing.
  if (resized && OnResize)
    OnResize(this);
}

void TControl::SetVisible(bool v)
{
  Changed();
  if (v == FVisible)
    return;
  FVisible = v;
  VisibleChanged();
}

void TControl::BringToFront()
{
  Changed();
  if (!FParent)
    return;
  QList<TControl*>& group = FParent->GroupOf(this);
  group.removeOne(this);
  group.append(this);
}

void TControl::SendToBack()
{
  Changed();
  if (!FParent)
    return;
  QList<TControl*>& group = FParent->GroupOf(this);
  group.removeOne(this);
  group.prepend(this);
}

void TControl::Click()
{
  if (OnClick)
    OnClick(this);
}

void TControl::DblClick()
{
  if (OnDblClick)
    OnDblClick(this);
}

// --- TGraphicControl ---

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {}
TGraphicControl::~TGraphicControl() = default;

// --- TWinControl ---

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl()
{
  // The controls on this one go with it, last to first, as on the desktop.
  while (TControl* c = Controls(ControlCount() - 1))
    delete c;
  // Leave the parent while this is still a TWinControl (the parent keeps its groups apart).
  SetParent(nullptr);
}

TControl* TWinControl::Controls(int AIndex) const
{
  if (AIndex < 0)
    return nullptr;
  if (AIndex < FGraphicChildren.size())
    return FGraphicChildren.at(AIndex);
  // With 2 non-windowed and 3 windowed children, index 3 gives windowed child 1, and index 5 gives
  // nullptr.
  return FWinChildren.value(AIndex - FGraphicChildren.size());
}

bool TWinControl::ContainsControl(const TControl* AControl) const
{
  for (const TControl* c = AControl; c; c = c->Parent())
    if (c == this)
      return true;
  return false;
}

TControl* TWinControl::FindChildControl(const QString& AName) const
{
  if (AName.isEmpty())
    return nullptr;
  // Non-windowed children come first, so one of them wins over a windowed child of the same name.
  for (TControl* c : ControlList())
    if (c->Name().compare(AName, Qt::CaseInsensitive) == 0)
      return c;
  return nullptr;
}

qint64 TWinControl::Handle() const
{
  // Zero means not allocated yet; later calls return the stored handle.
  if (FHandle == 0)
    FHandle = vnAllocateHandle();
  return FHandle;
}

QList<TControl*>& TWinControl::GroupOf(const TControl* AControl)
{
  return qobject_cast<const TWinControl*>(AControl) ? FWinChildren : FGraphicChildren;
}

void TWinControl::InsertControl(TControl* AControl)
{
  Changed();
  GroupOf(AControl).append(AControl);
  AControl->FParent = this;
  ControlInserted(AControl);
}

void TWinControl::RemoveControl(TControl* AControl)
{
  Changed();
  // Both lists are tried because a control already in ~TControl no longer casts to TWinControl, so
  // GroupOf cannot tell its group.
  FGraphicChildren.removeOne(AControl);
  FWinChildren.removeOne(AControl);
  AControl->FParent = nullptr;
  ControlRemoved(AControl);
}
