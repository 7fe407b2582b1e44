/*
 * Check and disabled flags sit in two lists parallel to the items, which grow when an index past
 * their end is written, so a missing entry reads as false. Inserting and deleting shift both lists
 * along with the items.
 */
#include "vnCheckLst.h"

namespace {

void setAt(QList<bool>& AList, int AIndex, bool AValue)
{
  // Writing index 4 to a list of 2 grows it to 5, with 2 and 3 false.
  if (AList.size() <= AIndex)
    AList.resize(AIndex + 1, false);
  AList[AIndex] = AValue;
}

} // namespace

TCheckListBox::TCheckListBox(TComponent* AOwner) : TListBox(AOwner) {}
TCheckListBox::~TCheckListBox() = default;

bool TCheckListBox::Checked(int AIndex) const
{
  return AIndex >= 0 && AIndex < Items().size() && FChecked.value(AIndex, false);
}

void TCheckListBox::SetChecked(int AIndex, bool AChecked)
{
  Changed();
  if (AIndex >= 0 && AIndex < Items().size())
    setAt(FChecked, AIndex, AChecked);
}

bool TCheckListBox::ItemEnabled(int AIndex) const
{
  return AIndex >= 0 && AIndex < Items().size() && !FItemDisabled.value(AIndex, false);
}

void TCheckListBox::SetItemEnabled(int AIndex, bool AEnabled)
{
  Changed();
  if (AIndex >= 0 && AIndex < Items().size())
    setAt(FItemDisabled, AIndex, !AEnabled);
}

void TCheckListBox::CheckAll(bool AChecked, bool AAllEnabled)
{
  for (int i = 0; i < Items().size(); ++i) {
    if (AAllEnabled || ItemEnabled(i))
      SetChecked(i, AChecked);
  }
}

int TCheckListBox::CheckedCount() const
{
  int count = 0;
  for (int i = 0; i < Items().size(); ++i)
    count += Checked(i) ? 1 : 0;
  return count;
}

void TCheckListBox::SetItems(const QStringList& v)
{
  Changed();
  FChecked.clear();
  FItemDisabled.clear();
  TListBox::SetItems(v);
}

int TCheckListBox::Add(const QString& AItem)
{
  Items().append(AItem);
  return int(Items().size()) - 1;
}

void TCheckListBox::Insert(int AIndex, const QString& AItem)
{
  Changed();
  // With 3 items, -1 inserts at 0 and 9 appends at 3.
  const int at = qBound(0, AIndex, int(Items().size()));
  Items().insert(at, AItem);
  // Past the end of a flag list nothing needs shifting, as those positions already read as false.
  if (at < FChecked.size())
    FChecked.insert(at, false);
  if (at < FItemDisabled.size())
    FItemDisabled.insert(at, false);
  // Keeps the same item selected: with 2 selected, inserting at 2 selects 3; -1 stays -1.
  if (ItemIndex() >= at)
    SetItemIndex(ItemIndex() + 1);
}

void TCheckListBox::Delete(int AIndex)
{
  Changed();
  if (AIndex < 0 || AIndex >= Items().size())
    return;
  const int selected = ItemIndex();
  Items().removeAt(AIndex);
  if (AIndex < FChecked.size())
    FChecked.removeAt(AIndex);
  if (AIndex < FItemDisabled.size())
    FItemDisabled.removeAt(AIndex);
  // With 3 selected, deleting 1 selects 2, deleting 3 selects nothing and deleting 5 keeps 3.
  SetItemIndex(selected == AIndex ? -1 : selected > AIndex ? selected - 1 : selected);
}

void TCheckListBox::Clear()
{
  Changed();
  SetItems(QStringList());
}

void TCheckListBox::ClickCheck()
{
  if (OnClickCheck)
    OnClickCheck(this);
}
