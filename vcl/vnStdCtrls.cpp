/*
 * Implements the standard input controls and the rules that tie their values together. Edit, memo,
 * check box and radio button setters compare with the old value first and notify only on a real
 * change; the combo and list box setters shown here fire no event themselves. A combo box keeps
 * its text and index matched, while a list box keeps an index plus a set of selected rows. Lists
 * that can be edited in place are compared with a settled copy to notice changes made without a
 * setter.
 */
#include "vnStdCtrls.h"

#include <QRegularExpression>

// --- TLabel ---

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner)
{
  SetParentColor(true);
}
TLabel::~TLabel() = default;

// --- TButton ---

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner)
{
  SetTabStop(true);
}
TButton::~TButton() = default;

// --- TEdit ---

namespace {
QString applyCharCase(const QString& v, TEditCharCase c)
{
  switch (c) {
  case ecUpperCase: return v.toUpper();
  case ecLowerCase: return v.toLower();
  default: return v;
  }
}
}  // namespace

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner)
{
  SetColor(clWindow);
  SetTabStop(true);
}
TEdit::~TEdit() = default;

void TEdit::SetCharCase(TEditCharCase v)
{
  Changed();
  FCharCase = v;
  // Runs the present text through the new case; OnChange fires only if that alters it.
  SetTextValue(FText);
}

void TEdit::SetTextValue(const QString& v)
{
  Changed();
  const QString text = applyCharCase(v, FCharCase);
  // Compared after the case conversion: with ecUpperCase, setting "abc" over "ABC" is no change.
  if (text == FText)
    return;
  FText = text;
  Change();
}

void TEdit::Change()
{
  if (OnChange)
    OnChange(this);
}

// --- TMemo ---

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner)
{
  SetColor(clWindow);
  SetTabStop(true);
}
TMemo::~TMemo() = default;

QString TMemo::GetText() const
{
  return FLines.join(QLatin1Char('\n'));
}

void TMemo::SetTextValue(const QString& v)
{
  Changed();
  // The two-character break comes first in the pattern, otherwise "a\r\nb" would split into three
  // lines instead of two.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
  // Splitting an empty string would give one empty line, so empty text is mapped to no lines at
  // all.
  SetLines(v.isEmpty() ? QStringList() : v.split(lineBreak));
}

void TMemo::SetLines(const QStringList& v)
{
  Changed();
  if (v == FLines)
    return;
  FLines = v;
  Change();
}

namespace {
// A list handed out by reference is changed only after it detaches from a copy that shares its
// data (every non-const use of a shared QList copies it first), so "still shared" means
// "unchanged". The copy also keeps the old data alive: a new list cannot take its address.
bool settleList(TComponent* AOwner, const QStringList& AList, QStringList& ASettled)
{
  if (!AList.isSharedWith(ASettled)) {
    AOwner->Changed();
    // Assigning makes the two lists share data again, so the next edit in place detaches and is
    // noticed once.
    ASettled = AList;
  }
  return true;
}
} // namespace

bool TMemo::SettleStamp()
{
  return settleList(this, FLines, FLinesSettled);
}

void TMemo::Change()
{
  if (OnChange)
    OnChange(this);
}

// --- TCheckBox ---

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner)
{
  SetTabStop(true);
}
TCheckBox::~TCheckBox() = default;

void TCheckBox::SetState(TCheckBoxState v)
{
  Changed();
  if (v == FState)
    return;
  FState = v;
  Click();
}

// --- TRadioButton ---

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner) {}
TRadioButton::~TRadioButton() = default;

void TRadioButton::SetChecked(bool v)
{
  Changed();
  if (v == FChecked)
    return;
  FChecked = v;
  // Only the button that becomes checked clears the others and clicks; unchecking ends here.
  if (!v)
    return;
  if (Parent())
    for (TControl* c : Parent()->ControlList())
      if (auto* other = qobject_cast<TRadioButton*>(c); other && other != this) {
        // Set directly, so the buttons that lose the check are stamped but do not click.
        other->FChecked = false;
        other->Changed();
      }
  Click();
}

// --- TComboBox ---

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner)
{
  SetColor(clWindow);
  SetTabStop(true);
}
TComboBox::~TComboBox() = default;

void TComboBox::SetItems(const QStringList& v)
{
  Changed();
  FItems = v;
  if (FSorted)
    FItems.sort();
  // The text stays and the index follows it: the first equal item, or -1 when the new list lacks
  // it.
  FItemIndex = int(FItems.indexOf(FText));
}

void TComboBox::SetItemIndex(int v)
{
  Changed();
  FItemIndex = (v >= 0 && v < FItems.size()) ? v : -1;
  // An index out of range empties the text as well, so text and index stay matched.
  FText = FItemIndex >= 0 ? FItems.at(FItemIndex) : QString();
}

void TComboBox::SetSorted(bool v)
{
  Changed();
  FSorted = v;
  if (v) {
    FItems.sort();
    FItemIndex = int(FItems.indexOf(FText));
  }
}

void TComboBox::SetTextValue(const QString& v)
{
  Changed();
  FText = v;
  FItemIndex = int(FItems.indexOf(v));
}

bool TComboBox::SettleStamp()
{
  return settleList(this, FItems, FItemsSettled);
}

void TComboBox::Change()
{
  if (OnChange)
    OnChange(this);
}

void TComboBox::Select()
{
  Changed();
  if (OnSelect)
    OnSelect(this);
}

// --- TListBox ---

TListBox::TListBox(TComponent* AOwner) : TWinControl(AOwner)
{
  SetColor(clWindow);
  SetTabStop(true);
}
TListBox::~TListBox() = default;

void TListBox::SetItems(const QStringList& v)
{
  Changed();
  FItems = v;
  if (FSorted)
    FItems.sort();
  // The selected rows are positions in the old list and mean nothing in the new one; ItemIndex
  // stays if it still fits.
  FSelected.clear();
  if (FItemIndex >= FItems.size())
    FItemIndex = -1;
}

void TListBox::SetItemIndex(int v)
{
  Changed();
  FItemIndex = (v >= 0 && v < FItems.size()) ? v : -1;
  FSelected.clear();
  if (FItemIndex >= 0)
    FSelected.insert(FItemIndex);
}

void TListBox::SetSorted(bool v)
{
  Changed();
  FSorted = v;
  if (!v)
    return;
  const QString current = FItems.value(FItemIndex);
  // Without this flag, no selection would read as an empty string and could match an empty item
  // after the sort.
  const bool hadSelection = FItemIndex >= 0;
  FItems.sort();
  // The selection follows its text: "b" at index 0 of b, a moves to index 1. Among equal items the
  // first is taken, and a multiple selection shrinks to this one row.
  SetItemIndex(hadSelection ? int(FItems.indexOf(current)) : -1);
}

bool TListBox::Selected(int AIndex) const
{
  if (AIndex < 0 || AIndex >= FItems.size())
    return false;
  return FMultiSelect ? FSelected.contains(AIndex) : AIndex == FItemIndex;
}

void TListBox::SetSelected(int AIndex, bool ASelected)
{
  Changed();
  if (AIndex < 0 || AIndex >= FItems.size())
    return;
  // In single selection ItemIndex alone decides, so deselecting a row that is not current does
  // nothing.
  if (!FMultiSelect) {
    if (ASelected)
      SetItemIndex(AIndex);
    else if (AIndex == FItemIndex)
      SetItemIndex(-1);
    return;
  }
  if (ASelected) {
    FSelected.insert(AIndex);
    // The row selected last becomes ItemIndex, while the rows chosen before it stay in the set.
    FItemIndex = AIndex;
  } else {
    FSelected.remove(AIndex);
  }
}

int TListBox::SelCount() const
{
  if (!FMultiSelect)
    return FItemIndex >= 0 ? 1 : 0;
  int n = 0;
  // The set may hold rows past the end when the list was shortened in place: rows 1 and 4 with
  // three items left count as 1.
  for (int i : FSelected)
    n += (i < FItems.size()) ? 1 : 0;
  return n;
}

bool TListBox::SettleStamp()
{
  return settleList(this, FItems, FItemsSettled);
}

void TListBox::ClearSelection()
{
  Changed();
  FSelected.clear();
  FItemIndex = -1;
}

// --- TGroupBox ---

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner) {}
TGroupBox::~TGroupBox() = default;
