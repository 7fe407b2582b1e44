// The common controls (radio buttons, page controls, progress and track bars, date pickers,
// menus, string grids): what each property change sends, and what each browser event does to the
// live control, values a browser must not send included (those change nothing and send the
// control's state again).
#include "vclsTestSupport.h"

#include <climits>
#include <functional>

// Looks up a renderer for one live control per class, then makes the opposite check on a menu
// item, where a null result is the right answer. A new common control class belongs in this list.
TEST_F(VclsTest, EveryCommonClassHasItsModule)
{
    // The element type is spelled out because the pointers have different static types, so the
    // list could not be deduced. EXPECT rather than ASSERT lets the loop go on, so one run names
    // each class that has no renderer.
    for (TComponent* c : std::initializer_list<TComponent*>{Form->RadioButton1, Form->PageControl1, Form->TabSheet1,
                                                            Form->ProgressBar1, Form->TrackBar1, Form->DateTimePicker1,
                                                            Form->MainMenu1, Form->PopupMenu1, Form->StringGrid1})
        EXPECT_NE(vnFindRenderer(c), nullptr) << vnRendererName(c).toStdString();
    // Menu items are shown and clicked through their menu; they have no module of their own.
    EXPECT_EQ(vnFindRenderer(Form->MenuNew), nullptr);
}

// Each row gives a change made in code, the texts that must be sent because of it, and last the
// texts that must not appear. The expectations count on the form's starting state, in which
// RadioButton1 is checked.
TEST_F(VclsTest, RadioButtonStatements)
{
    // One setter call on RadioButton2 has to give two statements, because checking it also changes
    // RadioButton1. If only the first were sent, the browser would show two checked radios. The
    // disabled and caption rows concern a single control and expect a single statement.
    runStateCases(Form, {
        {"checking the second unchecks the first",
         [](TForm1* f) { f->RadioButton2->SetChecked(true); },
         {QStringLiteral("this.radiobutton2__chk=true;"), QStringLiteral("this.radiobutton1__chk=false;")}, {}},
        {"caption", [](TForm1* f) { f->RadioButton1->SetCaption(QStringLiteral("一")); },
         {QStringLiteral("this.radiobutton1__cap=\"一\";")}, {}},
        {"disabled", [](TForm1* f) { f->RadioButton2->SetEnabled(false); },
         {QStringLiteral("this.radiobutton2__ena=false;")}, {}},
    });
}

// The browser sends the radio's new checked state as the text "true" or "false". A row ending in
// true expects the value to be refused and the control's state sent again. The disabled row has no
// such flag: its event is dropped without an answer of that kind.
TEST_F(VclsTest, RadioButtonEvents)
{
    runEventCases(Form, {
        {"click checks it and runs OnClick", [](TForm1* f) { return f->RadioButton2; }, "onclick",
         QStringLiteral("true"),
         [](TForm1* f) {
             // Both radios are read back, since the event must move the check inside the live
             // group and not just set a flag on the clicked control.
             EXPECT_TRUE(f->RadioButton2->Checked());
             EXPECT_FALSE(f->RadioButton1->Checked());
             EXPECT_EQ(f->Count("RadioButton2.OnClick"), 1);
         }},
        {"click on the checked one is a plain click", [](TForm1* f) { return f->RadioButton1; }, "onclick",
         QStringLiteral("true"),
         [](TForm1* f) {
             // The state does not change here, yet OnClick still runs once. RadioGroup1 behaves
             // differently: picking its checked radio again runs nothing.
             EXPECT_TRUE(f->RadioButton1->Checked());
             EXPECT_EQ(f->Count("RadioButton1.OnClick"), 1);
         }},
        {"unchecking is refused", [](TForm1* f) { return f->RadioButton1; }, "onclick", QStringLiteral("false"),
         [](TForm1* f) {
             // Accepting "false" would leave the group with no checked radio. The check stays
             // where it was and the handler must not run for a refused value.
             EXPECT_TRUE(f->RadioButton1->Checked());
             EXPECT_EQ(f->Count("RadioButton1.OnClick"), 0);
         },
         true},
        {"disabled radio takes nothing",
         [](TForm1* f) {
             // These rows have no separate preparation step, so the function that returns the
             // target also sets up the form. It has to run before the event is sent for the
             // disabled state to count.
             f->RadioButton2->SetEnabled(false);
             return f->RadioButton2;
         },
         "onclick", QStringLiteral("true"),
         [](TForm1* f) {
             EXPECT_FALSE(f->RadioButton2->Checked());
             EXPECT_EQ(f->Count("RadioButton2.OnClick"), 0);
         }},
    });
}

// Captions, the active page and the page order are sent under separate names, so each change can
// be answered without sending the whole page control again.
TEST_F(VclsTest, PageControlStatements)
{
    // The move row shows how one call spreads: TabSheet2 goes from index 1 to 0, TabSheet1 is
    // pushed from 0 to 1, and the active index follows TabSheet1 to 1. Without the third statement
    // the browser would go on showing index 0, which is now another page. Indexes are sent as
    // quoted text, unlike the bare numbers of the progress and track bars.
    runStateCases(Form, {
        {"active page", [](TForm1* f) { f->PageControl1->SetActivePageIndex(1); },
         {QStringLiteral("this.pagecontrol1__act=\"1\";")}, {}},
        {"tab caption", [](TForm1* f) { f->TabSheet1->SetCaption(QStringLiteral("常规")); },
         {QStringLiteral("this.tabsheet1__cap=\"常规\";")}, {}},
        {"tab shown", [](TForm1* f) { f->TabSheet3->SetTabVisible(true); }, {QStringLiteral("this.tabsheet3__tab=true;")},
         {}},
        {"page moved", [](TForm1* f) { f->TabSheet2->SetPageIndex(0); },
         {QStringLiteral("this.tabsheet2__idx=\"0\";"), QStringLiteral("this.tabsheet1__idx=\"1\";"),
          QStringLiteral("this.pagecontrol1__act=\"1\";")},  // the active page stays active
         {}},
        {"page control disabled", [](TForm1* f) { f->PageControl1->SetEnabled(false); },
         {QStringLiteral("this.pagecontrol1__ena=false;"), QStringLiteral("pointer-events:none;")}, {}},
    });
}

// Walks a tab switch through its gates in order: the text must be a whole number, the index must
// name a page whose tab is shown, OnChanging may veto, and only then does the page change and
// OnChange run.
TEST_F(VclsTest, PageControlEvents)
{
    const auto pages = [](TForm1* f) { return f->PageControl1; };
    // The form has three pages, 0 to 2, with page 0 active and the tab of page 2 hidden. So "3" is
    // the first index past the end. "1x" must fail as a whole, because a parser that stopped at
    // the first odd character would read 1, a valid page. "99999999999" does not fit an int and
    // must not wrap round to some page.
    runEventCases(Form, {
        {"switching tabs asks OnChanging and fires OnChange", pages, "onchange", QStringLiteral("1"),
         [](TForm1* f) {
             // OnChanging is counted as well as OnChange, so an accepted switch that skipped the
             // question would fail here.
             EXPECT_EQ(f->PageControl1->ActivePageIndex(), 1);
             EXPECT_EQ(f->Count("PageControl1.OnChanging"), 1);
             EXPECT_EQ(f->Count("PageControl1.OnChange"), 1);
         }},
        {"the active tab again changes nothing", pages, "onchange", QStringLiteral("0"),
         [](TForm1* f) { EXPECT_EQ(f->Count("PageControl1.OnChange"), 0); }},
        {"OnChanging keeps the page",
         [](TForm1* f) {
             // KeepPage makes the form's OnChanging answer no, which tests the veto with an index
             // that is valid in itself.
             f->KeepPage = true;
             return f->PageControl1;
         },
         "onchange", QStringLiteral("1"),
         [](TForm1* f) {
             // After a veto the live page is still 0 and OnChange has not run. The row ends in
             // true because the browser must be told the state again to get back to the page that
             // was kept.
             EXPECT_EQ(f->PageControl1->ActivePageIndex(), 0);
             EXPECT_EQ(f->Count("PageControl1.OnChange"), 0);
         },
         true},
        {"index past the pages", pages, "onchange", QStringLiteral("3"),
         [](TForm1* f) {
             // The zero count for OnChanging fixes the order: the range is checked first, so a
             // handler is never asked about a page that does not exist.
             EXPECT_EQ(f->PageControl1->ActivePageIndex(), 0);
             EXPECT_EQ(f->Count("PageControl1.OnChanging"), 0);
         },
         true},
        {"negative index", pages, "onchange", QStringLiteral("-1"),
         [](TForm1* f) { EXPECT_EQ(f->PageControl1->ActivePageIndex(), 0); }, true},
        {"index that is no number", pages, "onchange", QStringLiteral("1x"),
         [](TForm1* f) { EXPECT_EQ(f->PageControl1->ActivePageIndex(), 0); }, true},
        {"index past int", pages, "onchange", QStringLiteral("99999999999"),
         [](TForm1* f) { EXPECT_EQ(f->PageControl1->ActivePageIndex(), 0); }, true},
        {"hidden tab", pages, "onchange", QStringLiteral("2"),
         [](TForm1* f) {
             // Index 2 is inside the range, so a range check alone would let it through. The tab
             // is hidden, and a user could not have clicked it.
             EXPECT_EQ(f->PageControl1->ActivePageIndex(), 0);
             EXPECT_EQ(f->Count("PageControl1.OnChange"), 0);
         },
         true},
    });
}

// The progress bar sends one whole percentage worked out on the server, not its position and
// limits. Changing Min, Max or Position therefore shows up in the same value.
TEST_F(VclsTest, ProgressBarStatements)
{
    runStateCases(Form, {
        {"progress position", [](TForm1* f) { f->ProgressBar1->SetPosition(75); },
         {QStringLiteral("this.progressbar1__pct=75;")}, {}},
        {"progress range", [](TForm1* f) {
             // With Min at 0, position 100 of 300 is 33.3 percent, and 33 is sent.
             f->ProgressBar1->SetMax(300);
             f->ProgressBar1->SetPosition(100);
         },
         {QStringLiteral("this.progressbar1__pct=33;")}, {}},
        {"progress over the widest range", [](TForm1* f) {
             // The span from INT_MIN to INT_MAX is 4294967295, which does not fit an int, so the
             // percentage needs wider arithmetic. In 32 bits the subtraction would overflow and
             // the result could not be relied on to be 100. The limits are set before the position
             // so that the position lies inside them.
             f->ProgressBar1->SetMin(INT_MIN);
             f->ProgressBar1->SetMax(INT_MAX);
             f->ProgressBar1->SetPosition(INT_MAX);
         },
         {QStringLiteral("this.progressbar1__pct=100;")}, {}},
        {"empty progress range", [](TForm1* f) { f->ProgressBar1->SetMax(0); },
         {QStringLiteral("this.progressbar1__pct=0;")}, {}},
    });
}

// Unlike the progress bar, the track bar sends its position and both limits as they are, because
// the browser needs them to let the user drag.
TEST_F(VclsTest, TrackBarStatements)
{
    runStateCases(Form, {
        {"track position", [](TForm1* f) { f->TrackBar1->SetPosition(7); }, {QStringLiteral("this.trackbar1__pos=7;")},
         {}},
        {"track range", [](TForm1* f) {
             // Both limits move in one case, and each must get its own statement. The negative Min
             // shows that the sign is kept.
             f->TrackBar1->SetMin(-5);
             f->TrackBar1->SetMax(50);
         },
         {QStringLiteral("this.trackbar1__min=-5;"), QStringLiteral("this.trackbar1__max=50;")}, {}},
    });
}

// The track bar starts at 3 with limits 0 and 10, and the values sent are chosen around those
// numbers.
TEST_F(VclsTest, TrackBarEvents)
{
    const auto track = [](TForm1* f) { return f->TrackBar1; };
    // Both limits count as inside: 10 is taken, while 11 and -1 are refused rather than clamped to
    // the nearest end. "4.5" is refused too; cutting it to 4 would give a position the browser did
    // not send. The unchanged position 3 is a valid value, so that row has no closing true, but it
    // must not run OnChange.
    runEventCases(Form, {
        {"slider moved", track, "onchange", QStringLiteral("8"),
         [](TForm1* f) {
             EXPECT_EQ(f->TrackBar1->Position(), 8);
             EXPECT_EQ(f->Count("TrackBar1.OnChange"), 1);
         }},
        {"the ends are inside", track, "onchange", QStringLiteral("10"),
         [](TForm1* f) { EXPECT_EQ(f->TrackBar1->Position(), 10); }},
        {"same position fires nothing", track, "onchange", QStringLiteral("3"),
         [](TForm1* f) { EXPECT_EQ(f->Count("TrackBar1.OnChange"), 0); }},
        {"past Max", track, "onchange", QStringLiteral("11"),
         [](TForm1* f) {
             // A clamped value would show up as 10 here, so the old position 3 proves that the
             // whole event was dropped.
             EXPECT_EQ(f->TrackBar1->Position(), 3);
             EXPECT_EQ(f->Count("TrackBar1.OnChange"), 0);
         },
         true},
        {"below Min", track, "onchange", QStringLiteral("-1"),
         [](TForm1* f) { EXPECT_EQ(f->TrackBar1->Position(), 3); }, true},
        {"a fraction", track, "onchange", QStringLiteral("4.5"),
         [](TForm1* f) { EXPECT_EQ(f->TrackBar1->Position(), 3); }, true},
        {"no number", track, "onchange", QStringLiteral("NaN"),
         [](TForm1* f) { EXPECT_EQ(f->TrackBar1->Position(), 3); }, true},
    });
}

// Values are sent in a fixed form, year-month-day or hours:minutes:seconds, whatever the display
// format is. The format has a name of its own.
TEST_F(VclsTest, DateTimePickerStatements)
{
    // A date picker holds a time as well, but only its date is shown. Setting the time must
    // therefore send no value at all, which the second row checks by forbidding the name.
    // TimePicker1 shows its time and sends it down to the second.
    runStateCases(Form, {
        {"date", [](TForm1* f) { f->DateTimePicker1->SetDate(QDate(2027, 2, 28)); },
         {QStringLiteral("this.datetimepicker1__val=\"2027-02-28\";")}, {}},
        {"time of a date picker is not shown", [](TForm1* f) { f->DateTimePicker1->SetTime(QTime(1, 2, 3)); }, {},
         {QStringLiteral("datetimepicker1__val")}},
        {"time", [](TForm1* f) { f->TimePicker1->SetTime(QTime(23, 59, 1)); },
         {QStringLiteral("this.timepicker1__val=\"23:59:01\";")}, {}},
        {"format", [](TForm1* f) { f->DateTimePicker1->SetFormat(QStringLiteral("dd.MM.yyyy")); },
         {QStringLiteral("this.datetimepicker1__fmt=\"dd.MM.yyyy\";")}, {}},
    });
}

// The text must match the picker's own form exactly and name a real date or time before anything
// is stored.
TEST_F(VclsTest, DateTimePickerEvents)
{
    const auto date = [](TForm1* f) { return f->DateTimePicker1; };
    const auto time = [](TForm1* f) { return f->TimePicker1; };
    // Compares the full date and time, not just the date, so a refused text that still reset the
    // time to midnight would be caught. The starting value is 15 January 2026, 9:30.
    const auto unchanged = [](TForm1* f) {
        EXPECT_EQ(f->DateTimePicker1->DateTime(), QDateTime(QDate(2026, 1, 15), QTime(9, 30, 0)));
        EXPECT_EQ(f->Count("DateTimePicker1.OnChange"), 0);
    };
    // 30 February must be refused, not rolled over into March. "2026-03-01T00:00" begins with a
    // valid date, so reading only the front part would wrongly accept it. The same date again is
    // valid and has no closing true, but it runs no OnChange.
    runEventCases(Form, {
        {"date picked keeps the time", date, "onchange", QStringLiteral("2026-03-01"),
         [](TForm1* f) {
             // The browser sends only a date, so the 9:30 has to come from the value the control
             // already held.
             EXPECT_EQ(f->DateTimePicker1->DateTime(), QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0)));
             EXPECT_EQ(f->Count("DateTimePicker1.OnChange"), 1);
         }},
        {"same date fires nothing", date, "onchange", QStringLiteral("2026-01-15"), unchanged},
        {"time picked", time, "onchange", QStringLiteral("18:05:00"),
         [](TForm1* f) {
             EXPECT_EQ(f->TimePicker1->Time(), QTime(18, 5, 0));
             EXPECT_EQ(f->Count("TimePicker1.OnChange"), 1);
         }},
        {"no such day", date, "onchange", QStringLiteral("2026-02-30"), unchanged, true},
        {"not a date", date, "onchange", QStringLiteral("tomorrow"), unchanged, true},
        {"another date form", date, "onchange", QStringLiteral("15.01.2027"), unchanged, true},
        {"empty", date, "onchange", QString(), unchanged, true},
        {"date with more after it", date, "onchange", QStringLiteral("2026-03-01T00:00"), unchanged, true},
        {"no such hour", time, "onchange", QStringLiteral("25:00:00"),
         [](TForm1* f) { EXPECT_EQ(f->TimePicker1->Time(), QTime(9, 30, 0)); }, true},
    });
}

// A menu is sent as one list, so a change to a single item sends that menu's whole list again.
TEST_F(VclsTest, MenuStatements)
{
    // Each entry is a caption and a number made of bits: 1 for enabled, 2 for visible, 4 for
    // checked. "New" is enabled and visible, 1 + 2 = 3; "Exit" is disabled but visible, 2.
    // Sub-menu items follow their parent in the same flat list, so the entry under "Recent" at
    // place 3 is at place 4. These places are the numbers that click events carry.
    const QString all = QStringLiteral("[[\"File\",3],[\"New\",3],[\"-\",3],[\"Recent\",3],[\"Doc & notes\",3],[\"Exit\",2]]");
    // Comparing with a list of one element also proves that the menu sends nothing besides its
    // items.
    EXPECT_EQ(actionsOf(Form->MainMenu1), QStringList{QStringLiteral("this.mainmenu1__items=") + all + QLatin1Char(';')});
    runStateCases(Form, {
        {"caption", [](TForm1* f) { f->MenuNew->SetCaption(QStringLiteral("新建 \"x\"")); },
         {QStringLiteral("[\"新建 \\\"x\\\"\",3]")}, {}},
        {"enabled, hidden, checked",
         [](TForm1* f) {
             // The three changes show the three bits: Exit goes from 2 to 3, Recent from 3 to 1,
             // and the checked item from 3 to 7. A hidden item stays in the list with its visible
             // bit cleared, so the places of the items after it do not shift.
             f->MenuExit->SetEnabled(true);
             f->MenuRecent->SetVisible(false);
             f->MenuDoc1->SetChecked(true);
         },
         {QStringLiteral("[\"Recent\",1],[\"Doc & notes\",7],[\"Exit\",3]")}, {}},
        {"popup item", [](TForm1* f) { f->MenuPaste->SetEnabled(false); },
         {QStringLiteral("this.popupmenu1__items=[[\"Copy\",3],[\"Paste\",2]];")}, {QStringLiteral("mainmenu1")}},
    });
}

// A click carries the item's place in the flat list as text. Clicks that must not run anything
// have no closing true here, unlike refused values elsewhere: a menu pick leaves no changed value
// in the browser that would have to be put back.
TEST_F(VclsTest, MenuEvents)
{
    const auto menu = [](TForm1* f) { return f->MainMenu1; };
    const auto nothingRan = [](TForm1* f) {
        // Checks the handlers of five items, so a click that reached a neighbour of the intended
        // item is caught as well.
        for (const char* handler : {"MenuFile.OnClick", "MenuNew.OnClick", "MenuRecent.OnClick", "MenuDoc1.OnClick",
                                    "MenuExit.OnClick"})
            EXPECT_EQ(f->Count(handler), 0) << handler;
    };
    // The menu has places 0 to 5, so "6" is the first one past the end. Place 2 is the separator,
    // and "MenuNew" shows that an item cannot be addressed by its name.
    runEventCases(Form, {
        {"item", menu, "onclick", QStringLiteral("1"),
         [](TForm1* f) { EXPECT_EQ(f->Count("MenuNew.OnClick"), 1); }},
        {"item of a sub-menu", menu, "onclick", QStringLiteral("4"),
         [](TForm1* f) {
             // Only the chosen item runs its handler; the click does not travel up to the sub-menu
             // that holds it.
             EXPECT_EQ(f->Count("MenuDoc1.OnClick"), 1);
             EXPECT_EQ(f->Count("MenuRecent.OnClick"), 0);
         }},
        {"disabled item", menu, "onclick", QStringLiteral("5"), nothingRan},
        {"item under a disabled item",
         [](TForm1* f) {
             // The item at place 4 is itself still enabled. It must refuse the click because the
             // item above it is disabled, so the check has to go up through the parents.
             f->MenuRecent->SetEnabled(false);
             return f->MainMenu1;
         },
         "onclick", QStringLiteral("4"), nothingRan},
        {"hidden item",
         [](TForm1* f) {
             f->MenuNew->SetVisible(false);
             return f->MainMenu1;
         },
         "onclick", QStringLiteral("1"), nothingRan},
        {"separator", menu, "onclick", QStringLiteral("2"), nothingRan},
        {"past the items", menu, "onclick", QStringLiteral("6"), nothingRan},
        {"negative", menu, "onclick", QStringLiteral("-1"), nothingRan},
        {"no number", menu, "onclick", QStringLiteral("MenuNew"), nothingRan},
        {"popup item", [](TForm1* f) { return f->PopupMenu1; }, "onclick", QStringLiteral("1"),
         [](TForm1* f) { EXPECT_EQ(f->Count("MenuPaste.OnClick"), 1); }},
        {"popup opened", [](TForm1* f) { return f->PopupMenu1; }, "onpopup", QString(),
         [](TForm1* f) { EXPECT_EQ(f->Count("PopupMenu1.OnPopup"), 1); }},
    });
}

// Checks the generated page text, where the places used as menu indexes must agree with the
// numbers that the click events accept.
TEST_F(VclsTest, MenusInThePage)
{
    const QString page = fillPlaceholders(vnFormToHtml(Form));
    // The main menu: sub-menus nest, a click posts the item's number to the menu.
    EXPECT_TRUE(page.contains(QLatin1String("@select=\"vnevent(null,'mainmenu1',$event,'onclick',123456789)\"")));
    // The opening tags are found by position, so that their order in the text can stand for their
    // nesting.
    const qsizetype file = page.indexOf(QLatin1String("<el-submenu index=\"0\""));
    const qsizetype recent = page.indexOf(QLatin1String("<el-submenu index=\"3\""));
    const qsizetype doc = page.indexOf(QLatin1String("<el-menu-item index=\"4\""));
    const qsizetype exit = page.indexOf(QLatin1String("<el-menu-item index=\"5\""));
    // indexOf gives -1 for missing text, and -1 would satisfy the next comparison. This stops the
    // test before that can happen.
    ASSERT_GT(file, 0);
    EXPECT_LT(file, recent);
    EXPECT_LT(recent, doc);
    // Exactly one sub-menu may close in this stretch. None would put Exit inside Recent, and two
    // would mean that File had closed as well.
    EXPECT_EQ(page.mid(doc, exit - doc).count(QLatin1String("</el-submenu>")), 1);  // Recent closes before Exit
    EXPECT_TRUE(page.contains(QLatin1String("mainmenu1__items:[[\"File\",3],")));
    // The popup menu: the edit names it, right clicks open it, picks post the number.
    EXPECT_TRUE(page.contains(QLatin1String("id=\"edit1\" class=\"vnctl vnedit\"")));
    EXPECT_TRUE(page.contains(QLatin1String("data-vnpopup=\"popupmenu1\"")));
    EXPECT_TRUE(page.contains(QLatin1String("document.addEventListener('contextmenu', e => this.popupmenu1__show(e));")));
    // The index is turned into text because event values travel as strings.
    EXPECT_TRUE(page.contains(QLatin1String("this.vnevent(null,'popupmenu1',String(index),'onclick',123456789);")));
    EXPECT_TRUE(page.contains(QLatin1String("this.vnevent(null,'popupmenu1','','onpopup',123456789);")));
}

// Cells are sent by their slot in the visible window, not by their place in the grid. The names
// give row before column, while SetCells takes column before row: SetCells(2, 3) arrives as c3_2.
TEST_F(VclsTest, StringGridStatements)
{
    // A slot shows the cell at first visible index + slot - 1. With TopRow 41, slot row 19 shows
    // row 41 + 19 - 1 = 59. The fixed row, slot row 0, does not move and must not be sent again,
    // but the fixed column belongs to the scrolling rows and must be. A change outside the window
    // sends nothing. When the row count drops to 3, slot row 3 has no row behind it and is
    // emptied.
    runStateCases(Form, {
        {"a cell in view: that cell alone", [](TForm1* f) { f->StringGrid1->SetCells(2, 3, QStringLiteral("x\"y")); },
         {QStringLiteral("this.stringgrid1__c3_2=\"x\\\"y\";")},
         {QStringLiteral("stringgrid1__c3_1"), QStringLiteral("stringgrid1__c2_2"), QStringLiteral("stringgrid1__sty")}},
        {"a cell out of view sends nothing", [](TForm1* f) { f->StringGrid1->SetCells(1, 50, QStringLiteral("far")); },
         {}, {QStringLiteral("stringgrid1")}},
        {"paging: the scrolling cells, not the fixed ones", [](TForm1* f) { f->StringGrid1->SetTopRow(41); },
         {QStringLiteral("this.stringgrid1__top=41;"), QStringLiteral("this.stringgrid1__c1_1=\"r41c1\";"),
          QStringLiteral("this.stringgrid1__c1_0=\"r41c0\";"), QStringLiteral("this.stringgrid1__c19_3=\"r59c3\";")},
         {QStringLiteral("stringgrid1__c0_"), QStringLiteral("stringgrid1__left")}},
        {"selection", [](TForm1* f) { f->StringGrid1->SelectCell(2, 5); },
         {QStringLiteral("this.stringgrid1__col=2;"), QStringLiteral("this.stringgrid1__row=5;")}, {}},
        {"more columns than the window, paged sideways", [](TForm1* f) {
             // The grid starts with four columns, so the count has to grow before column 12 can be
             // written or column 11 put first. Slot column 2 then shows 11 + 2 - 1 = 12.
             f->StringGrid1->SetColCount(30);
             f->StringGrid1->SetCells(12, 1, QStringLiteral("col 12"));
             f->StringGrid1->SetLeftCol(11);
         },
         {QStringLiteral("this.stringgrid1__cc=30;"), QStringLiteral("this.stringgrid1__left=11;"),
          QStringLiteral("this.stringgrid1__c1_2=\"col 12\";"), QStringLiteral("this.stringgrid1__cw=[64,64,64,")}, {}},
        {"fewer rows: rows past the end are empty", [](TForm1* f) { f->StringGrid1->SetRowCount(3); },
         {QStringLiteral("this.stringgrid1__rc=3;"), QStringLiteral("this.stringgrid1__c3_1=\"\";")}, {}},
        {"read-only", [](TForm1* f) { f->StringGrid1->SetReadOnly(true); }, {QStringLiteral("this.stringgrid1__ro=true;")},
         {}},
    });
}

// Guards the cost of the window: the number of statements must depend on the slots, not on the
// size of the grid.
TEST_F(VclsTest, StringGridCostsTheSameForAnyNumberOfRows)
{
    const qsizetype small = actionsOf(Form->StringGrid1).size();
    // The counts are raised before the cell is written, since column 499 and row 199999 are the
    // last ones of the enlarged grid.
    Form->StringGrid1->SetRowCount(200000);
    Form->StringGrid1->SetColCount(500);
    Form->StringGrid1->SetCells(499, 199999, QStringLiteral("last"));
    EXPECT_EQ(actionsOf(Form->StringGrid1).size(), small);
    // Scrolling to the last row and column brings that cell into the first slot. This shows that
    // the distant cell was stored although it had not been sent.
    Form->StringGrid1->SetTopRow(199999);
    Form->StringGrid1->SetLeftCol(499);
    EXPECT_TRUE(actionsOf(Form->StringGrid1).contains(QStringLiteral("this.stringgrid1__c1_1=\"last\";")));
}

// The three events order their numbers differently: paging sends top row then left column, while
// selecting and editing send column then row.
TEST_F(VclsTest, StringGridEvents)
{
    const auto gridOf = [](TForm1* f) { return f->StringGrid1; };
    // Used by rows that must leave no trace. It includes the fixed cell in column 1, row 0, which
    // one of the refused edits aims at. Top and left start at 1 because index 0 is fixed.
    const auto untouched = [](TForm1* f) {
        EXPECT_EQ(f->StringGrid1->TopRow(), 1);
        EXPECT_EQ(f->StringGrid1->LeftCol(), 1);
        EXPECT_EQ(f->StringGrid1->Col(), 1);
        EXPECT_EQ(f->StringGrid1->Row(), 1);
        EXPECT_EQ(f->StringGrid1->Cells(1, 0), QStringLiteral("r0c1"));
        // The counts are added up so that one comparison with zero covers the three handlers.
        EXPECT_EQ(f->Count("StringGrid1.OnSelectCell") + f->Count("StringGrid1.OnSetEditText")
                      + f->Count("StringGrid1.OnTopLeftChanged"),
                  0);
    };
    // Rows run from 0 to 99 and columns from 0 to 3, with index 0 fixed in both. So 99 may be the
    // top row, while 100, 0 and column 4 are refused. An edit is checked against the grid and not
    // against the window, so row 99 can be written while row 1 is on top. "1,2" has no second
    // comma and is refused; it does not count as an empty text.
    runEventCases(Form, {
        {"paged", gridOf, "ontopleft", QStringLiteral("21,1"),
         [](TForm1* f) {
             EXPECT_EQ(f->StringGrid1->TopRow(), 21);
             EXPECT_EQ(f->Count("StringGrid1.OnTopLeftChanged"), 1);
         }},
        {"the last row on top", gridOf, "ontopleft", QStringLiteral("99,3"),
         [](TForm1* f) { EXPECT_EQ(f->StringGrid1->TopRow(), 99); }},
        {"the same window fires nothing", gridOf, "ontopleft", QStringLiteral("1,1"), untouched},
        {"top past the rows", gridOf, "ontopleft", QStringLiteral("100,1"), untouched, true},
        {"top on the fixed row", gridOf, "ontopleft", QStringLiteral("0,1"), untouched, true},
        {"left past the columns", gridOf, "ontopleft", QStringLiteral("1,4"), untouched, true},
        {"one number", gridOf, "ontopleft", QStringLiteral("5"), untouched, true},
        {"cell selected", gridOf, "onselectcell", QStringLiteral("2,5"),
         [](TForm1* f) {
             EXPECT_EQ(f->StringGrid1->Col(), 2);
             EXPECT_EQ(f->StringGrid1->Row(), 5);
             EXPECT_EQ(f->Count("StringGrid1.OnSelectCell"), 1);
         }},
        {"OnSelectCell keeps the selection",
         [](TForm1* f) {
             // KeepCell makes the form's OnSelectCell refuse the move, although the cell itself is
             // valid.
             f->KeepCell = true;
             return f->StringGrid1;
         },
         "onselectcell", QStringLiteral("2,5"),
         [](TForm1* f) {
             // The handler was asked once and said no, so the old row stays. For a cell outside
             // the grid it is not asked at all.
             EXPECT_EQ(f->StringGrid1->Row(), 1);
             EXPECT_EQ(f->Count("StringGrid1.OnSelectCell"), 1);
         },
         true},
        {"fixed cell", gridOf, "onselectcell", QStringLiteral("0,5"), untouched, true},
        {"column outside", gridOf, "onselectcell", QStringLiteral("4,5"), untouched, true},
        {"row outside", gridOf, "onselectcell", QStringLiteral("2,100"), untouched, true},
        {"no numbers", gridOf, "onselectcell", QStringLiteral("a,b"), untouched, true},
        {"cell edited, commas kept", gridOf, "onsetedittext", QStringLiteral("1,2,new, text"),
         [](TForm1* f) {
             // Only the first two commas separate parts. "1,2,new, text" gives column 1, row 2,
             // and the rest, comma included, is the text.
             EXPECT_EQ(f->StringGrid1->Cells(1, 2), QStringLiteral("new, text"));
             EXPECT_EQ(f->EditedCell, QStringLiteral("1,2=new, text"));
         }},
        {"edit of a cell far out of view", gridOf, "onsetedittext", QStringLiteral("3,99,z"),
         [](TForm1* f) { EXPECT_EQ(f->StringGrid1->Cells(3, 99), QStringLiteral("z")); }},
        {"edit of the fixed row", gridOf, "onsetedittext", QStringLiteral("1,0,x"), untouched, true},
        {"edit without text part", gridOf, "onsetedittext", QStringLiteral("1,2"), untouched, true},
        {"edit of a read-only grid",
         [](TForm1* f) {
             // The read-only check has to be made on the server as well, because the event is sent
             // here regardless of what the page would allow. The cell keeps its r2c1.
             f->StringGrid1->SetReadOnly(true);
             return f->StringGrid1;
         },
         "onsetedittext", QStringLiteral("1,2,x"),
         [](TForm1* f) { EXPECT_EQ(f->StringGrid1->Cells(1, 2), QStringLiteral("r2c1")); }, true},
    });
}
