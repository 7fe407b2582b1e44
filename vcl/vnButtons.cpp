/*
 * Group state has no object of its own: it sits in each speed button, and a change looks up the
 * siblings through Parent() and writes their fields directly. For TBitBtn, two switch tables map
 * the kind to a caption, worked out on each read, and to a modal result, stored when the kind is
 * set.
 */
#include "vnButtons.h"

// --- TSpeedButton ---

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {}
TSpeedButton::~TSpeedButton() = default;

QList<TSpeedButton*> TSpeedButton::groupMates() const
{
  QList<TSpeedButton*> mates;
  if (FGroupIndex == 0 || !Parent())
    return mates;
  for (TControl* sibling : Parent()->ControlList()) {
    auto* button = qobject_cast<TSpeedButton*>(sibling);
    if (button && button != this && button->FGroupIndex == FGroupIndex)
      mates << button;
  }
  return mates;
}

void TSpeedButton::SetDown(bool v)
{
  Changed();
  if (FGroupIndex == 0)
    v = false;
  if (v == FDown)
    return;
  // Here v differs from FDown, so a down button is being asked to come up.
  if (FDown && !FAllowAllUp)
    return;
  FDown = v;
  if (FDown) {
    for (TSpeedButton* mate : groupMates()) {
      // Written directly because SetDown(false) on the mate would return early without
      // FAllowAllUp, leaving two buttons down.
      mate->FDown = false;
      mate->Changed();
    }
  }
}

void TSpeedButton::SetGroupIndex(int v)
{
  Changed();
  // A negative index means no group: -3 becomes 0, which also releases the button.
  FGroupIndex = qMax(0, v);
  if (FGroupIndex == 0)
    FDown = false;
}

void TSpeedButton::SetAllowAllUp(bool v)
{
  Changed();
  FAllowAllUp = v;
  for (TSpeedButton* mate : groupMates()) {
    mate->FAllowAllUp = v;
    mate->Changed();
  }
}

void TSpeedButton::Click()
{
  if (FGroupIndex != 0)
    SetDown(!FDown);  // up to down always; down to up only when the group allows all up
  TGraphicControl::Click();
}

// --- TBitBtn ---

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {}
TBitBtn::~TBitBtn() = default;

QString TBitBtn::KindCaption(TBitBtnKind AKind)
{
  switch (AKind) {
  case bkOK: return QStringLiteral("OK");
  case bkCancel: return QStringLiteral("Cancel");
  case bkHelp: return QStringLiteral("&Help");
  case bkYes: return QStringLiteral("&Yes");
  case bkNo: return QStringLiteral("&No");
  case bkClose: return QStringLiteral("&Close");
  case bkAbort: return QStringLiteral("Abort");
  case bkRetry: return QStringLiteral("&Retry");
  case bkIgnore: return QStringLiteral("&Ignore");
  case bkAll: return QStringLiteral("&All");
  default: return QString();
  }
}

int TBitBtn::KindModalResult(TBitBtnKind AKind)
{
  switch (AKind) {
  case bkOK: return mrOk;
  case bkCancel: return mrCancel;
  case bkYes: return mrYes;
  case bkNo: return mrNo;
  case bkAbort: return mrAbort;
  case bkRetry: return mrRetry;
  case bkIgnore: return mrIgnore;
  case bkAll: return mrAll;
  default: return mrNone;  // bkCustom, bkHelp, bkClose
  }
}

void TBitBtn::SetKind(TBitBtnKind v)
{
  Changed();
  FKind = v;
  if (v == bkCustom)
    return;
  // Replaces any earlier ModalResult, with mrNone for bkHelp and bkClose; bkCustom has already
  // returned and keeps it.
  SetModalResult(KindModalResult(v));
  if (v == bkOK)
    SetDefault(true);
  if (v == bkCancel)
    SetCancel(true);
}

QString TBitBtn::GetText() const
{
  // The flag decides, not the text, so a caption set to "" stays empty.
  return FCaptionSet ? FText : KindCaption(FKind);
}

void TBitBtn::SetTextValue(const QString& v)
{
  Changed();
  FText = v;
  FCaptionSet = true;
}
