/*
 * Keeps a whole number inside optional limits. Text input and changes of either limit end in
 * SetValue, which bounds the number and fires OnChange only when the result differs.
 */
#include "vnSpin.h"

TSpinEdit::TSpinEdit(TComponent* AOwner) : TWinControl(AOwner)
{
  SetColor(clWindow);
  SetTabStop(true);
}
TSpinEdit::~TSpinEdit() = default;

bool TSpinEdit::InRange(int AValue) const
{
  return FMinValue == FMaxValue || (AValue >= qMin(FMinValue, FMaxValue) && AValue <= qMax(FMinValue, FMaxValue));
}

void TSpinEdit::SetValue(int v)
{
  Changed();
  if (FMinValue != FMaxValue)
    v = qBound(qMin(FMinValue, FMaxValue), v, qMax(FMinValue, FMaxValue));
  if (v == FValue)
    return;
  FValue = v;
  Change();
}

void TSpinEdit::SetMinValue(int v)
{
  Changed();
  FMinValue = v;
  // Pulls the current value into the new range: with 0..10 and value 8, a maximum of 5 gives 5 and
  // fires OnChange.
  SetValue(FValue);
}

void TSpinEdit::SetMaxValue(int v)
{
  Changed();
  FMaxValue = v;
  SetValue(FValue);
}

void TSpinEdit::SetTextValue(const QString& v)
{
  Changed();
  bool ok = false;
  const int value = v.trimmed().toInt(&ok);
  if (ok)
    SetValue(value);
}

void TSpinEdit::Change()
{
  if (OnChange)
    OnChange(this);
}
