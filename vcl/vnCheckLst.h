// TCheckListBox: a list box with a check box in front of every item. Checked and ItemEnabled go
// by item position: they follow the items when they are changed through SetItems (which clears
// them), Add, Insert, Delete and Clear of this class; edits made straight on Items() leave them
// where they were.
#pragma once

#include "vnStdCtrls.h"

#include <QList>

class VORNA_VCL_EXPORT TCheckListBox : public TListBox
{
  Q_OBJECT
  Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
  Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)

public:
  explicit TCheckListBox(TComponent* AOwner = nullptr);
  ~TCheckListBox() override;

  // False for an index outside the items.
  bool Checked(int AIndex) const;
  // Ignored for an index outside the items; fires nothing.
  void SetChecked(int AIndex, bool AChecked);
  // True for every item unless switched off; false outside the items.
  bool ItemEnabled(int AIndex) const;
  void SetItemEnabled(int AIndex, bool AEnabled);
  // Checks (unchecks) every item; AAllEnabled false leaves the disabled ones as they are.
  void CheckAll(bool AChecked, bool AAllEnabled = true);
  int CheckedCount() const;

  // Item edits that keep Checked and ItemEnabled with their items.
  void SetItems(const QStringList& v);
  int Add(const QString& AItem);
  void Insert(int AIndex, const QString& AItem);
  void Delete(int AIndex);
  void Clear();

  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool v) { FAllowGrayed = v; Changed(); }
  bool Flat() const { return FFlat; }
  void SetFlat(bool v) { FFlat = v; Changed(); }

  // Fires OnClickCheck (a renderer calls it after the browser ticked an item).
  virtual void ClickCheck();
  TNotifyEvent OnClickCheck;

private:
  QList<bool> FChecked;      // by position; shorter than Items() means unchecked
  QList<bool> FItemDisabled;  // by position; shorter means enabled
  bool FAllowGrayed = false;
  bool FFlat = true;
};
