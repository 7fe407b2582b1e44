/*
 * A date passed to SetDate goes through InRange, and a rejected one leaves FDate as it was.
 */
#include "vnCalendar.h"

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TWinControl(AOwner), FDate(QDate::currentDate())
{
  SetColor(clWindow);
  SetWidth(225);
  SetHeight(160);
  SetTabStop(true);
}

TMonthCalendar::~TMonthCalendar() = default;

void TMonthCalendar::SetDate(const QDate& v)
{
  Changed();
  if (InRange(v))
    FDate = v;
}

bool TMonthCalendar::InRange(const QDate& ADate) const
{
  // An invalid bound skips its comparison; both bounds are inclusive.
  return ADate.isValid() && (!FMinDate.isValid() || ADate >= FMinDate) && (!FMaxDate.isValid() || ADate <= FMaxDate);
}

void TMonthCalendar::Change()
{
  if (OnChange)
    OnChange(this);
}
