// Parent/child lists of controls, separate from ownership.
#include <vnVcl.h>

#include <QPointer>
#include <gtest/gtest.h>

namespace {
// Flattens the child list into names in index order, so one comparison checks membership, order
// and count together.
QStringList names(const TWinControl* c)
{
  QStringList out;
  for (int i = 0; i < c->ControlCount(); ++i)
    out << c->Controls(i)->Name();
  return out;
}
}  // namespace

// Created as Button1, Label1, Panel1, Image1, Edit1. The label and the image move ahead of the
// windowed three, and each group keeps its creation order.
TEST(Controls, NonWindowedChildrenComeFirstThenWindowedInStackingOrder)
{
  TForm form;
  vnCreate<TButton>(&form, &form, "Button1");
  vnCreate<TLabel>(&form, &form, "Label1");
  vnCreate<TPanel>(&form, &form, "Panel1");
  vnCreate<TImage>(&form, &form, "Image1");
  vnCreate<TEdit>(&form, &form, "Edit1");

  EXPECT_EQ(names(&form), QStringList({"Label1", "Image1", "Button1", "Panel1", "Edit1"}));
  EXPECT_EQ(form.Controls(5), nullptr);
  EXPECT_EQ(form.Controls(-1), nullptr);

  form.FindComponent("Button1")->setProperty("Left", 3);  // meta-object write reaches the control
  // Restacking works inside a group: Button1 goes to the end of the windowed controls, and Image1
  // to the start of the non-windowed ones, never past the border between them.
  qobject_cast<TControl*>(form.FindComponent("Button1"))->BringToFront();
  qobject_cast<TControl*>(form.FindComponent("Image1"))->SendToBack();
  EXPECT_EQ(names(&form), QStringList({"Image1", "Label1", "Panel1", "Edit1", "Button1"}));
}

TEST(Controls, ParentIsSeparateFromOwner)
{
  TForm form;
  auto* panel = vnCreate<TPanel>(&form, &form, "Panel1");
  auto* button = vnCreate<TButton>(&form, panel, "Button1");

  EXPECT_EQ(button->Owner(), &form);
  EXPECT_EQ(button->Parent(), panel);
  EXPECT_EQ(names(&form), QStringList({"Panel1"}));
  EXPECT_EQ(names(panel), QStringList({"Button1"}));
  // The button is not a direct child of the form but sits on its panel, so ContainsControl has to
  // follow the whole parent chain.
  EXPECT_TRUE(form.ContainsControl(button));
  EXPECT_FALSE(panel->ContainsControl(&form));

  // The button already sits on the panel. The request is ignored and the panel keeps its old
  // parent.
  panel->SetParent(qobject_cast<TWinControl*>(button));  // no cycles
  EXPECT_EQ(panel->Parent(), &form);

  button->SetParent(&form);
  EXPECT_EQ(names(panel), QStringList());
  EXPECT_EQ(names(&form), QStringList({"Panel1", "Button1"}));
  // A null parent takes the control off the child list only. The form still owns it and will free
  // it.
  button->SetParent(nullptr);
  EXPECT_EQ(form.ControlCount(), 1);
  EXPECT_EQ(form.FindComponent("button1"), button);  // still owned
}

TEST(Controls, DestroyingAContainerDestroysTheControlsOnIt)
{
  TForm form;
  auto* panel = vnCreate<TPanel>(&form, &form, "Panel1");
  QPointer<TButton> button = vnCreate<TButton>(&form, panel, "Button1");
  QPointer<TLabel> label = vnCreate<TLabel>(&form, panel, "Label1");

  // The form owns all three, yet the panel takes its children with it. Each must also leave the
  // form's component list, or the form would delete it a second time at the end of the scope.
  delete panel;
  EXPECT_TRUE(button.isNull());
  EXPECT_TRUE(label.isNull());
  EXPECT_EQ(form.ComponentCount(), 0);
  EXPECT_EQ(form.ControlCount(), 0);
}

TEST(Controls, DestroyingAChildLeavesTheParentList)
{
  TForm form;
  auto* a = vnCreate<TButton>(&form, &form, "A");
  vnCreate<TButton>(&form, &form, "B");
  delete a;
  EXPECT_EQ(names(&form), QStringList({"B"}));
}

TEST(Controls, CaptionAndTextAreOneValueAndBoundsFireOnResize)
{
  TButton b;
  b.SetCaption("OK");
  EXPECT_EQ(b.Text(), "OK");
  EXPECT_EQ(b.property("Text").toString(), "OK");

  int resized = 0;
  b.OnResize = [&resized](TObject*) { ++resized; };
  // Two calls count as resizes: this one, and SetClientWidth, which changes the width from 75 to
  // 80. The height stays 25 throughout.
  b.SetBounds(1, 2, 75, 25);
  b.SetLeft(10);  // a move is no resize
  b.SetClientWidth(80);
  EXPECT_EQ(resized, 2);
  EXPECT_EQ(b.Width(), 80);
  EXPECT_EQ(b.ClientHeight(), 25);
  EXPECT_EQ(b.Left(), 10);
}

TEST(Controls, ClickFiresOnClickOnlyWhenAssigned)
{
  TButton b;
  // Click has to test the handler before calling it. Once one is assigned, it receives the button
  // itself as sender.
  b.Click();  // nothing assigned: nothing happens
  TObject* sender = nullptr;
  b.OnClick = [&sender](TObject* s) { sender = s; };
  b.Click();
  EXPECT_EQ(sender, &b);
}
