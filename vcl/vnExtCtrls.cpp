/*
 * Sets up panels, images, timers, radio groups and shapes, passes timer ticks to OnTimer and
 * rechecks the radio selection when the items change.
 */
#include "vnExtCtrls.h"

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {}
TPanel::~TPanel() = default;

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {}
TImage::~TImage() = default;

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}
TTimer::~TTimer() = default;

void TTimer::Timer()
{
  if (FEnabled && OnTimer)
    OnTimer(this);
}

TRadioGroup::TRadioGroup(TComponent* AOwner) : TGroupBox(AOwner) {}
TRadioGroup::~TRadioGroup() = default;

void TRadioGroup::SetItems(const QStringList& v)
{
  Changed();
  FItems = v;
  // Checks the old index against the new list: index 3 with three items becomes -1.
  SetItemIndex(FItemIndex);
}

TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner) {}
TShape::~TShape() = default;
