// TMonthCalendar: a month sheet on which a day is picked. Date is today at creation; MinDate and
// MaxDate, when valid, bound the days that can be picked (a null QDate bounds nothing). Setters
// fire nothing; a renderer calls Change() and Click() after the browser picked a day.
#pragma once

#include "vnControls.h"

#include <QDate>

class VORNA_VCL_EXPORT TMonthCalendar : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(QDate Date READ Date WRITE SetDate)
  Q_PROPERTY(QDate MinDate READ MinDate WRITE SetMinDate)
  Q_PROPERTY(QDate MaxDate READ MaxDate WRITE SetMaxDate)
  Q_PROPERTY(bool WeekNumbers READ WeekNumbers WRITE SetWeekNumbers)

public:
  explicit TMonthCalendar(TComponent* AOwner = nullptr);
  ~TMonthCalendar() override;

  QDate Date() const { return FDate; }
  // Takes a valid date inside MinDate..MaxDate; others are ignored.
  void SetDate(const QDate& v);
  QDate MinDate() const { return FMinDate; }
  void SetMinDate(const QDate& v) { FMinDate = v; Changed(); }
  QDate MaxDate() const { return FMaxDate; }
  void SetMaxDate(const QDate& v) { FMaxDate = v; Changed(); }
  // True when ADate is a valid day that MinDate and MaxDate allow.
  bool InRange(const QDate& ADate) const;
  bool WeekNumbers() const { return FWeekNumbers; }
  void SetWeekNumbers(bool v) { FWeekNumbers = v; Changed(); }

  virtual void Change();  // fires OnChange
  TNotifyEvent OnChange;

private:
  QDate FDate;
  QDate FMinDate;
  QDate FMaxDate;
  bool FWeekNumbers = false;
};
