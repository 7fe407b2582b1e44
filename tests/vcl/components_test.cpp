// Ownership and component lookup.
#include <vnVcl.h>

#include <QPointer>
#include <gtest/gtest.h>

#include <functional>

// The destroyed handlers record the order of deletion. QObject emits destroyed before it deletes
// its children, so plain Qt parenting would report b before the grandchild. Getting "c" first
// shows that TComponent frees what it owns before its own QObject part goes. "b" before "a" shows
// that the owned list is emptied from its end.
TEST(Components, OwnerDestroysOwnedComponentsLastToFirst)
{
  auto* owner = new TComponent;
  QStringList destroyed;
  QPointer<TComponent> a = new TComponent(owner);
  QPointer<TComponent> b = new TComponent(owner);
  QPointer<TComponent> grandChild = new TComponent(b);
  a->setObjectName("a");
  b->setObjectName("b");
  grandChild->setObjectName("c");
  // When destroyed arrives, the TComponent part of the object is already gone, so the handler may
  // read only QObject data such as objectName.
  for (TComponent* c : {a.data(), b.data(), grandChild.data()})
    QObject::connect(c, &QObject::destroyed, [&destroyed](QObject* o) { destroyed << o->objectName(); });

  delete owner;
  EXPECT_TRUE(a.isNull());
  EXPECT_TRUE(b.isNull());
  EXPECT_TRUE(grandChild.isNull());
  EXPECT_EQ(destroyed, QStringList({"c", "b", "a"}));
}

TEST(Components, ComponentsKeepOwnershipOrderAndDropDestroyedOnes)
{
  TComponent owner;
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  auto* c = new TComponent(&owner);
  ASSERT_EQ(owner.ComponentCount(), 3);
  EXPECT_EQ(owner.Components(0), a);
  EXPECT_EQ(owner.Components(2), c);
  EXPECT_EQ(b->Owner(), &owner);
  EXPECT_EQ(b->ComponentIndex(), 1);

  // Deleting the middle one must close the gap: a and c keep their relative order, and c moves
  // from index 2 to 1.
  delete b;
  EXPECT_EQ(owner.Components(), (QList<TComponent*>{a, c}));
  EXPECT_EQ(owner.Components(5), nullptr);
}

TEST(Components, InsertComponentMovesOwnership)
{
  TComponent first, second;
  QPointer<TComponent> c = new TComponent(&first);
  // The component still belongs to first here. Insertion has to take it off that list before
  // adding it to the new one, and the QObject parent moves along with the owner.
  second.InsertComponent(c);
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(second.Components(0), c.data());
  EXPECT_EQ(c->Owner(), &second);
  EXPECT_EQ(c->parent(), &second);

  // Removal only cuts the tie and does not delete. With no owner left, the component has to be
  // freed by hand below.
  second.RemoveComponent(c);
  EXPECT_EQ(c->Owner(), nullptr);
  EXPECT_EQ(second.ComponentCount(), 0);
  delete c.data();
}

TEST(Components, FindComponentIgnoresCaseAndLooksOnlyAtOwnedComponents)
{
  TComponent owner;
  auto* edit = vnCreate<TEdit>(&owner, nullptr, "Edit1");
  auto* panel = vnCreate<TPanel>(&owner, nullptr, "Panel1");
  // Owned by the panel and not by owner, so the lookup for "Deep" must fail: the search does not
  // descend into owned components.
  vnCreate<TButton>(panel, nullptr, "Deep");

  EXPECT_EQ(owner.FindComponent("edit1"), edit);
  EXPECT_EQ(owner.FindComponent("EDIT1"), edit);
  EXPECT_EQ(owner.FindComponent("Panel1"), panel);
  EXPECT_EQ(owner.FindComponent("Deep"), nullptr);
  EXPECT_EQ(owner.FindComponent("Edit"), nullptr);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  EXPECT_EQ(edit->Name(), "Edit1");
  EXPECT_EQ(edit->objectName(), "Edit1");

  // Renames, by each of the ways a module has, are found under the new name only; the name and
  // the QObject name stay one.
  edit->SetName("Renamed");
  panel->setObjectName("Box");
  // This second rename replaces "Box" at once, so neither "Panel1" nor "Box" belongs to the panel
  // when the lookups run.
  panel->setProperty("Name", "Frame");
  EXPECT_EQ(owner.FindComponent("renamed"), edit);
  EXPECT_EQ(owner.FindComponent("Edit1"), nullptr);
  EXPECT_EQ(owner.FindComponent("frame"), panel);
  EXPECT_EQ(owner.FindComponent("Box"), nullptr);
  EXPECT_EQ(panel->Name(), "Frame");
  EXPECT_EQ(panel->objectName(), "Frame");
}

// FindComponent remembers its last answer; the first component of a name must still win after
// every kind of change to the owned list and its names.
TEST(Components, FindComponentGivesTheFirstOfANameAfterEveryChange)
{
  TComponent owner;
  auto* a = vnCreate<TLabel>(&owner, nullptr, "A");
  auto* b = vnCreate<TLabel>(&owner, nullptr, "B");
  TComponent other;
  // The steps share one owner and build on each other, so their order matters. For example, the
  // freed b leaves the unnamed label made one step earlier at index 0, which is what the next
  // expectation returns.
  const struct
  {
    const char* Name;
    std::function<void()> Change;
    const char* Sought;
    // A function and not a pointer, because the answer may exist only after Change has run, as
    // with Components(0).
    std::function<TComponent*()> Expected;
  } steps[] = {
      {"remembered", [] {}, "b", [&] { return b; }},
      {"an earlier one takes the name", [&] { a->SetName("B"); }, "B", [&] { return a; }},
      {"the earlier one gives it back", [&] { a->SetName("A"); }, "b", [&] { return b; }},
      {"an earlier one leaves", [&] { other.InsertComponent(a); }, "B", [&] { return b; }},
      {"a later one of the same name", [&] { vnCreate<TLabel>(&owner, nullptr, "B"); }, "B", [&] { return b; }},
      {"the found one is freed", [&] { delete b; }, "b", [&] { return owner.Components(0); }},
      {"a newcomer by insertion", [&] { owner.InsertComponent(a); a->SetName("Z"); }, "z", [&] { return a; }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Name);
    step.Change();
    EXPECT_EQ(owner.FindComponent(step.Sought), step.Expected());
  }
}

TEST(Components, FreeFiresOnDestroyWhileTheFormIsWhole)
{
  auto* form = new TForm;
  auto* edit = vnCreate<TEdit>(form, form, "Edit1");
  edit->SetText("kept");
  QString seen;
  // The handler reads a control the form owns. If OnDestroy fired after the owned components were
  // freed, edit would dangle here.
  form->OnDestroy = [&seen, edit](TObject*) { seen = edit->Text(); };
  form->Free();
  EXPECT_EQ(seen, "kept");
}
