// Change stamps: a class that promises that every change of its state is stamped keeps that
// promise for every published property and for the methods that change other controls.
#include <vnVcl.h>

#include <QMetaProperty>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

// A value of the property's type that differs from AValue; an invalid variant for a type this
// test does not know (a new property type must be added here).
QVariant otherValue(const QMetaProperty& AProperty, const QVariant& AValue, TComponent* AOwner)
{
  if (AProperty.isEnumType()) {
    const QMetaEnum e = AProperty.enumerator();
    for (int i = 0; i < e.keyCount(); ++i)
      if (e.value(i) != AValue.toInt())
        return QVariant(e.value(i));
    return QVariant();
  }
  switch (AValue.typeId()) {
  case QMetaType::Bool: return !AValue.toBool();
  case QMetaType::Int: return AValue.toInt() + 1;
  case QMetaType::LongLong: return AValue.toLongLong() + 1;
  case QMetaType::QString: return AValue.toString() + QStringLiteral("x");
  case QMetaType::QChar: return QVariant::fromValue(AValue.toChar() == QLatin1Char('x') ? QChar('y') : QChar('x'));
  case QMetaType::QStringList: return AValue.toStringList() << QStringLiteral("x");
  default: break;
  }
  if (AValue.metaType() == QMetaType::fromType<TFont>()) {
    TFont font = AValue.value<TFont>();
    font.Size += 1;
    return QVariant::fromValue(font);
  }
  if (AValue.metaType() == QMetaType::fromType<TPopupMenu*>())
    return QVariant::fromValue(new TPopupMenu(AOwner));
  return QVariant();
}

struct TStampedClass
{
  const char* Name;
  std::function<TControl*(TForm*)> Make;
};

// A list control with two items, so that ItemIndex 0 exists.
template <class TList>
TControl* withItems(TForm* AForm)
{
  auto* list = new TList(AForm);
  list->SetItems({QStringLiteral("a"), QStringLiteral("b")});
  return list;
}

const std::vector<TStampedClass>& stampedClasses()
{
  static const std::vector<TStampedClass> classes = {
      {"TLabel", [](TForm* f) { return new TLabel(f); }},
      {"TButton", [](TForm* f) { return new TButton(f); }},
      {"TEdit", [](TForm* f) { return new TEdit(f); }},
      {"TCheckBox", [](TForm* f) { return new TCheckBox(f); }},
      {"TRadioButton", [](TForm* f) { return new TRadioButton(f); }},
      {"TPanel", [](TForm* f) { return new TPanel(f); }},
      {"TGroupBox", [](TForm* f) { return new TGroupBox(f); }},
      {"TSpeedButton", [](TForm* f) {
         auto* b = new TSpeedButton(f);
         b->SetGroupIndex(1);  // Down stays false outside a group
         return b;
       }},
      {"TBitBtn", [](TForm* f) { return new TBitBtn(f); }},
      {"TProgressBar", [](TForm* f) { return new TProgressBar(f); }},
      {"TTrackBar", [](TForm* f) { return new TTrackBar(f); }},
      {"TSpinEdit", [](TForm* f) { return new TSpinEdit(f); }},
      {"TMemo", [](TForm* f) { return new TMemo(f); }},
      {"TComboBox", withItems<TComboBox>},
      {"TListBox", withItems<TListBox>},
  };
  return classes;
}

// An application's own label: it could keep state of its own, so it promises nothing.
class TMyLabel : public TLabel
{
public:
  using TLabel::TLabel;
};

}  // namespace

TEST(Stamps, EveryPublishedPropertyOfAStampedClassStampsItsChange)
{
  for (const TStampedClass& c : stampedClasses()) {
    SCOPED_TRACE(c.Name);
    TForm form;
    TControl* probe = c.Make(&form);
    ASSERT_TRUE(probe->StampsEveryChange());
    const QMetaObject* meta = probe->metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
      const QMetaProperty property = meta->property(i);
      if (!property.isWritable())
        continue;
      SCOPED_TRACE(property.name());
      TControl* control = c.Make(&form);
      const QVariant before = property.read(control);
      const QVariant changed = otherValue(property, before, &form);
      ASSERT_TRUE(changed.isValid()) << "a property type this test does not know: " << before.typeName();
      const quint64 stamp = control->StateStamp();
      ASSERT_TRUE(property.write(control, changed));
      // A spin edit takes only numbers as its text.
      if (property.read(control) == before && before.typeId() == QMetaType::QString)
        ASSERT_TRUE(property.write(control, QStringLiteral("7")));
      EXPECT_NE(property.read(control), before) << "the write changed nothing";
      EXPECT_GT(control->StateStamp(), stamp);
    }
  }
}

TEST(Stamps, ChangesMadeToOtherControlsAreStamped)
{
  TForm form;
  auto* first = new TRadioButton(&form);
  auto* second = new TRadioButton(&form);
  first->SetParent(&form);
  second->SetParent(&form);
  first->SetChecked(true);
  const quint64 stamp = first->StateStamp();
  second->SetChecked(true);  // unchecks the first
  EXPECT_FALSE(first->Checked());
  EXPECT_GT(first->StateStamp(), stamp);

  // A new parent, a new position in the parent's list, a rename and a new owner.
  auto* panel = new TPanel(&form);
  auto* label = new TLabel(&form);
  const struct
  {
    const char* Name;
    std::function<void()> Change;
    bool Renames;
  } cases[] = {
      {"parent", [&] { label->SetParent(panel); }, false},
      {"to front", [&] { label->BringToFront(); }, false},
      {"to back", [&] { label->SendToBack(); }, false},
      {"name", [&] { label->SetName(QStringLiteral("Renamed")); }, true},
      {"owner", [&] { panel->InsertComponent(label); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const quint64 was = label->StateStamp();
    const quint64 renamed = TComponent::LastRenamed();
    c.Change();
    EXPECT_GT(label->StateStamp(), was);
    EXPECT_EQ(TComponent::LastRenamed() > renamed, c.Renames);
  }
}

TEST(Stamps, OnlyTheVeryClassPromises)
{
  TForm form;
  EXPECT_TRUE((new TLabel(&form))->StampsEveryChange());
  EXPECT_FALSE((new TMyLabel(&form))->StampsEveryChange());  // a subclass without its own promise
  EXPECT_FALSE((new TStringGrid(&form))->StampsEveryChange());    // its cells are reached by reference
  EXPECT_FALSE((new TCheckListBox(&form))->StampsEveryChange());  // a list box with state of its own
  EXPECT_FALSE(form.StampsEveryChange());
}

// Item lists are handed out by reference, so no setter sees a change made through one; settling
// the stamp must see every change made since the last settle, and nothing else.
TEST(Stamps, ItemListsChangedByReferenceAreStampedWhenSettled)
{
  TForm form;
  auto* memo = new TMemo(&form);
  auto* combo = new TComboBox(&form);
  auto* list = new TListBox(&form);
  const struct
  {
    const char* Name;
    TComponent* Control;
    QStringList& Items;
  } lists[] = {{"memo lines", memo, memo->Lines()}, {"combo items", combo, combo->Items()}, {"list box items", list, list->Items()}};
  const struct
  {
    const char* Name;
    std::function<void(QStringList&)> Change;
    bool Changes;
  } steps[] = {
      {"nothing", [](QStringList&) {}, false},
      {"appended", [](QStringList& l) { l.append(QStringLiteral("b")); l.append(QStringLiteral("a")); }, true},
      {"read only", [](QStringList& l) { (void)std::as_const(l).value(0); }, false},
      {"an item assigned", [](QStringList& l) { l[0] = QStringLiteral("c"); }, true},
      {"an item changed in place", [](QStringList& l) { l[1].append(QLatin1Char('z')); }, true},
      {"sorted", [](QStringList& l) { l.sort(); }, true},
      {"a copy taken, changed and given back", [](QStringList& l) { QStringList copy = l; copy.append(QStringLiteral("x")); copy.removeLast(); l = copy; }, true},
      {"an item removed", [](QStringList& l) { l.removeLast(); }, true},
      {"cleared", [](QStringList& l) { l.clear(); }, true},
      {"cleared when empty", [](QStringList& l) { l.clear(); }, false},
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(l.Name);
    EXPECT_TRUE(l.Control->SettleStamp());
    for (const auto& step : steps) {
      SCOPED_TRACE(step.Name);
      const quint64 stamp = l.Control->StateStamp();
      step.Change(l.Items);
      EXPECT_TRUE(l.Control->SettleStamp());
      EXPECT_EQ(l.Control->StateStamp() > stamp, step.Changes);
      const quint64 settled = l.Control->StateStamp();
      l.Control->SettleStamp();  // a second settle finds nothing new
      EXPECT_EQ(l.Control->StateStamp(), settled);
    }
  }
  EXPECT_FALSE((new TLabel(&form))->SettleStamp());
}
