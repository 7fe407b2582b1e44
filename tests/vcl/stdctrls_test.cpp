// Behaviour of the standard controls that renderers and applications rely on.
#include <vnVcl.h>

#include <QPointer>
#include <gtest/gtest.h>

// These tests drive standard controls through their setters and check both the state that results
// and how many events fired. Handlers are lambdas that capture local counters by reference, and
// the tests start no event loop and use no renderer, so the counts come from direct calls. State
// carries over from step to step inside a test, which makes the order of the calls part of the
// expectation. A final count such as 4 therefore sums up the whole sequence before it.
TEST(StdCtrls, EditFiresOnChangeOnlyWhenTheTextChanges)
{
  TEdit edit;
  int changes = 0;
  edit.OnChange = [&changes](TObject*) { ++changes; };
  edit.SetText("a");
  edit.SetText("a");
  // Caption and text are one value on an edit, so this counts as the second change; the repeated
  // "a" before it counted as none.
  edit.SetCaption("b");
  EXPECT_EQ(changes, 2);
  // Switching the case rewrites the stored "b" to "B", which is the third change. Text set later
  // is converted on entry, so "xy" is stored as "XY" in a single fourth change.
  edit.SetCharCase(ecUpperCase);
  EXPECT_EQ(edit.Text(), "B");
  edit.SetText("xy");
  EXPECT_EQ(edit.Text(), "XY");
  EXPECT_EQ(changes, 4);
}

TEST(StdCtrls, MemoTextAndLinesRoundTrip)
{
  struct Case { QString text; QStringList lines; QString back; };
  // A carriage return, a line feed and the pair of them each end one line, and joining uses a
  // plain line feed. Empty text gives no lines at all, while a trailing break gives an extra empty
  // last line, so "a\n" survives the round trip.
  const Case cases[] = {
    {"", {}, ""},
    {"one", {"one"}, "one"},
    {"a\r\nb\nc\rd", {"a", "b", "c", "d"}, "a\nb\nc\nd"},
    {"a\n", {"a", ""}, "a\n"},
    {"\n\n", {"", "", ""}, "\n\n"},
  };
  for (const Case& c : cases) {
    TMemo memo;
    memo.SetText(c.text);
    EXPECT_EQ(memo.Lines(), c.lines) << c.text.toStdString();
    EXPECT_EQ(memo.Text(), c.back) << c.text.toStdString();
  }
  TMemo memo;
  int changes = 0;
  memo.OnChange = [&changes](TObject*) { ++changes; };
  memo.SetLines({"x", "y"});
  // These are the lines the memo already holds, so the two setters together produce one event.
  memo.SetText("x\ny");
  memo.Lines().append("z");  // direct list edits fire nothing
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(memo.property("Text").toString(), "x\ny\nz");
}

TEST(StdCtrls, CheckBoxFiresOnClickWhenItsStateChanges)
{
  TCheckBox box;
  int clicks = 0;
  box.OnClick = [&clicks](TObject*) { ++clicks; };
  box.SetChecked(true);
  box.SetChecked(true);
  // Grayed is a third state: leaving checked for it is a click, yet Checked() is false for it.
  box.SetState(cbGrayed);
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(box.Checked());
}

TEST(StdCtrls, RadioButtonsOnOneParentExcludeEachOther)
{
  TForm form;
  auto* panel = vnCreate<TPanel>(&form, &form, "Panel1");
  auto* a = vnCreate<TRadioButton>(&form, panel, "A");
  auto* b = vnCreate<TRadioButton>(&form, panel, "B");
  // All three buttons share an owner, but this one has another parent. The parent decides the
  // group, so checking it and checking "B" do not affect each other.
  auto* elsewhere = vnCreate<TRadioButton>(&form, &form, "C");
  int clicksA = 0;
  a->OnClick = [&clicksA](TObject*) { ++clicksA; };
  elsewhere->SetChecked(true);
  a->SetChecked(true);
  b->SetChecked(true);
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());
  EXPECT_TRUE(elsewhere->Checked());
  EXPECT_EQ(clicksA, 1);  // unchecking by a sibling is no click
}

TEST(StdCtrls, ComboBoxKeepsItemIndexAndTextTogether)
{
  TComboBox combo;
  int events = 0;
  combo.OnChange = [&events](TObject*) { ++events; };
  combo.SetItems({"red", "green", "blue"});
  EXPECT_EQ(combo.ItemIndex(), -1);
  combo.SetItemIndex(1);
  EXPECT_EQ(combo.Text(), "green");
  // Setting text looks it up in the items: "blue" is found at 2, and "other" is not found, which
  // gives -1 but keeps the text.
  combo.SetText("blue");
  EXPECT_EQ(combo.ItemIndex(), 2);
  combo.SetText("other");
  EXPECT_EQ(combo.ItemIndex(), -1);
  // With three items, 7 is out of range and is treated as -1, which also clears the text "other".
  combo.SetItemIndex(7);
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(combo.Text(), "");
  combo.SetItemIndex(0);
  // The selection follows the item and not the position: "red" moves from index 0 to index 2.
  combo.SetSorted(true);
  EXPECT_EQ(combo.Items(), QStringList({"blue", "green", "red"}));
  EXPECT_EQ(combo.ItemIndex(), 2);
  EXPECT_EQ(events, 0);  // setters fire nothing
}

TEST(StdCtrls, ListBoxSelection)
{
  TListBox list;
  list.SetItems({"a", "b", "c"});
  list.SetItemIndex(1);
  EXPECT_TRUE(list.Selected(1));
  EXPECT_EQ(list.SelCount(), 1);
  // Index 3 is one past the last of three items, so it clears the selection and does not stop at
  // the last item.
  list.SetItemIndex(3);
  EXPECT_EQ(list.ItemIndex(), -1);
  list.SetMultiSelect(true);
  list.SetSelected(0, true);
  list.SetSelected(2, true);
  EXPECT_EQ(list.SelCount(), 2);
  EXPECT_FALSE(list.Selected(1));
  list.ClearSelection();
  EXPECT_EQ(list.SelCount(), 0);
}

TEST(ComCtrls, PageControlFollowsItsPages)
{
  TForm form;
  auto* pages = vnCreate<TPageControl>(&form, &form, "PageControl1");
  EXPECT_EQ(pages->ActivePageIndex(), -1);
  // This page starts without a parent, to show that SetPageControl adds it just as parenting does.
  // As the first page it becomes active, and adding the others leaves it so.
  auto* p1 = vnCreate<TTabSheet>(&form, nullptr, "TabSheet1");
  p1->SetPageControl(pages);
  auto* p2 = vnCreate<TTabSheet>(&form, pages, "TabSheet2");  // parenting adds the page too
  auto* p3 = vnCreate<TTabSheet>(&form, pages, "TabSheet3");
  EXPECT_EQ(pages->PageCount(), 3);
  EXPECT_EQ(pages->ActivePage(), p1);
  EXPECT_EQ(p3->PageIndex(), 2);

  pages->SetActivePageIndex(1);
  // The order becomes p3, p1, p2. The active page stays p2, so its index rises from 1 to 2.
  p3->SetPageIndex(0);
  EXPECT_EQ(pages->Pages(0), p3);
  EXPECT_EQ(pages->ActivePage(), p2);
  EXPECT_EQ(pages->property("ActivePageIndex").toInt(), 2);

  // p2 was last, at index 2, and two pages remain, so the active index falls back to 1, which is
  // p1.
  delete p2;  // the active page goes: the page now at its index becomes active
  EXPECT_EQ(pages->PageCount(), 2);
  EXPECT_EQ(pages->ActivePage(), pages->Pages(1));
  p1->SetParent(&form);
  EXPECT_EQ(pages->PageCount(), 1);
  EXPECT_EQ(p1->PageIndex(), -1);
  EXPECT_EQ(pages->ActivePage(), p3);

  bool allow = false;
  pages->OnChanging = [&allow](TObject*, bool& a) { a = allow; };
  EXPECT_FALSE(pages->CanChange());
  allow = true;
  EXPECT_TRUE(pages->CanChange());
}

TEST(ComCtrls, BarsKeepPositionInsideTheirRange)
{
  TProgressBar bar;
  bar.SetPosition(150);
  EXPECT_EQ(bar.Position(), 100);
  // Lowering the maximum pulls the position down from 100 to 50. From 45, a step of 5 or more then
  // stops at 50.
  bar.SetMax(50);
  EXPECT_EQ(bar.Position(), 50);
  bar.SetPosition(45);
  bar.StepIt();
  EXPECT_EQ(bar.Position(), 50);

  TTrackBar track;
  int changes = 0;
  track.OnChange = [&changes](TObject*) { ++changes; };
  track.SetPosition(5);
  track.SetPosition(5);
  // Clamped to 0, this is the second change. Raising the minimum to 2 then pushes the position up
  // and is the third.
  track.SetPosition(-3);
  EXPECT_EQ(track.Position(), 0);
  track.SetMin(2);
  EXPECT_EQ(track.Position(), 2);
  EXPECT_EQ(changes, 3);
}

TEST(ComCtrls, DateTimePickerParts)
{
  TDateTimePicker picker;
  picker.SetDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 45)));
  picker.SetTime(QTime(8, 0));
  EXPECT_EQ(picker.Date(), QDate(2024, 2, 29));
  EXPECT_EQ(picker.property("DateTime").toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(8, 0)));
}

TEST(Grids, StringGridCellsSurviveResizingInsideTheGrid)
{
  TStringGrid grid;
  grid.SetCells(1, 1, "x");
  grid.SetCells(4, 4, "corner");
  // Column 5 lies outside the initial five columns, so the write is dropped and reading it gives
  // an empty string.
  grid.SetCells(5, 0, "outside");
  EXPECT_EQ(grid.Cells(5, 0), "");
  EXPECT_EQ(grid.Rows(1), QStringList({"", "x", "", "", ""}));
  // Narrowing discards the cells of the removed columns, so widening again brings (4,4) back
  // empty, while (1,1) is kept.
  grid.SetColCount(3);
  grid.SetColCount(5);
  EXPECT_EQ(grid.Cells(4, 4), "");
  EXPECT_EQ(grid.Cells(1, 1), "x");
  grid.SetCols(0, {"h0", "h1"});
  EXPECT_EQ(grid.Cols(0), QStringList({"h0", "h1", "", "", ""}));
  grid.SetRowCount(1);
  EXPECT_EQ(grid.FixedRows(), 1);
  EXPECT_EQ(grid.Row(), 0);

  grid.SetRowCount(3);
  grid.OnSelectCell = [](TObject*, int col, int, bool& can) { can = col != 2; };
  EXPECT_FALSE(grid.SelectCell(2, 2));
  EXPECT_TRUE(grid.SelectCell(1, 2));
  EXPECT_EQ(grid.Row(), 2);
}

TEST(Menus, ItemsFormATreeApartFromOwnership)
{
  TForm form;
  auto* menu = vnCreate<TMainMenu>(&form, "MainMenu1");
  auto* file = vnCreate<TMenuItem>(&form, "File1");
  // A QPointer turns null when its object is destroyed, so it can still be checked after the
  // parent item is deleted.
  QPointer<TMenuItem> open = vnCreate<TMenuItem>(&form, "Open1");
  menu->Items()->Add(file);
  file->Add(open);
  EXPECT_EQ(file->Parent(), menu->Items());
  EXPECT_EQ(open->GetParentMenu(), menu);
  EXPECT_EQ(form.FindComponent("open1"), open.data());
  file->Add(file);  // an item cannot go below itself
  EXPECT_EQ(file->Count(), 1);

  int clicks = 0;
  open->OnClick = [&clicks](TObject*) { ++clicks; };
  open->Click();
  EXPECT_EQ(clicks, 1);

  // Both items leave the form's component list, so the one component left is the main menu.
  delete file;  // sub-items go with their item and leave the owner's list
  EXPECT_TRUE(open.isNull());
  EXPECT_EQ(menu->Items()->Count(), 0);
  EXPECT_EQ(form.ComponentCount(), 1);
}

TEST(ExtCtrls, TimerFiresOnlyWhenEnabled)
{
  TTimer timer;
  int ticks = 0;
  timer.OnTimer = [&ticks](TObject*) { ++ticks; };
  // The tick is called directly, so no time has to pass; the second call, on a disabled timer, is
  // ignored.
  timer.Timer();
  timer.SetEnabled(false);
  timer.Timer();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(timer.Interval(), 1000);
}
