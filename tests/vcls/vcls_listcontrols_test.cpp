// The list controls through their real modules: the state a page gets, the statements after
// property changes, and browser events, the values no page sends included (they change nothing,
// run no handler and send the control's state again).
#include "vclsTestSupport.h"

#include <functional>

namespace {

// One row of the update test. Change runs on a freshly built form, and the text of the resulting
// update is then searched for plain substrings, so an entry can be a whole statement or just a
// distinctive piece of one.
struct TListActionCase
{
    const char* Name;
    std::function<void(TVclsListControls&)> Change;
    QStringList Expected;  // texts the update holds
    // Mostly the names of variables that must stay out of the update, which proves that a change
    // sends the statements it affects and not the control's whole state.
    QStringList Absent;    // texts it must not hold
};

// One row of the event test: Prepare sets the scene, Event with Value is sent to Target, Check
// inspects the form, and Resent tells whether the browser must get the full state back.
struct TListEventCase
{
    const char* Name;
    std::function<void(TVclsListControls&)> Prepare;  // may be empty
    // A function and not a pointer, because the form is deleted and rebuilt for each row; a
    // pointer stored in the table would belong to a form that is gone.
    std::function<TComponent*(TVclsListControls&)> Target;
    const char* Event;
    QString Value;
    std::function<void(TVclsListControls&)> Check;
    bool Resent;  // the control's state goes out again (a refusal)
};

// Renders the form anew on each call and fills the placeholders before a test searches or parses
// the text.
QString pageOf(TCustomForm* AForm)
{
    return fillPlaceholders(vnFormToHtml(AForm));
}

// The control's statements are all in the update: it was sent again.
bool resent(const QString& AUpdate, TComponent* AControl)
{
    // The statements are taken from the control as it is now, after the event. An accepted event
    // sends just what changed, so at least one of them is missing: paging the list changes
    // listview1__top and the rows, but listview1__cols stays out, and the result is false.
    for (const QString& statement : actionsOf(AControl)) {
        if (!AUpdate.contains(statement))
            return false;
    }
    // A control without statements would also end here and count as sent again, so the answer
    // means something just for controls that have state.
    return true;
}

} // namespace

// Checks the page as a whole: a renderer for each control, one element per id, then script and
// template that a real parser accepts.
TEST_F(VclsTest, ListControlsHaveTheirModulesAndAWorkingPage)
{
    TVclsListControls& l = Form->Lists;
    for (TComponent* c : std::initializer_list<TComponent*>{l.StatusBar1, l.Splitter1, l.CheckListBox1, l.MonthCalendar1,
                                                            l.TreeView1, l.ListView1})
        EXPECT_NE(vnFindRenderer(c), nullptr) << vnRendererName(c).toStdString();
    const QString page = pageOf(Form);
    // A count of one catches both a missing control and one rendered twice. The closing quote is
    // part of the pattern, so a longer id with the same beginning doesn't count.
    for (const char* id : {"statusbar1", "splitter1", "checklistbox1", "monthcalendar1", "treeview1", "listview1"})
        EXPECT_EQ(page.count(QStringLiteral("id=\"%1\"").arg(QLatin1String(id))), 1) << id;
    EXPECT_TRUE(page.contains(QStringLiteral("<el-checkbox-group v-model=\"checklistbox1__chk\"")));
    // The space after the tag name matters here and below: "<el-table " can't be satisfied by an
    // el-table-column element.
    EXPECT_TRUE(page.contains(QStringLiteral("<el-calendar ")));
    EXPECT_TRUE(page.contains(QStringLiteral("<el-tree ")));
    EXPECT_TRUE(page.contains(QStringLiteral("<el-table ")));
    QString error;
    EXPECT_TRUE(scriptParses(inlineScripts(page), &error)) << error.toStdString();
    // The compiler check stands last because GTEST_SKIP leaves the test at once. The text "skip"
    // in error means that the check could not run; any other text is a real compile error and
    // fails the test.
    if (!templateCompiles(appTemplate(page), &error)) {
        if (error == QLatin1String("skip"))
            GTEST_SKIP() << "node_modules holds no Vue (npm ci)";
        ADD_FAILURE() << error.toStdString();
    }
}

TEST_F(VclsTest, ListControlsStartInTheStateTheApplicationSet)
{
    // The form is rendered without any change or event before it, so these entries are the
    // baseline that the update and event tests start from.
    const QString page = pageOf(Form);
    // Most entries end with their comma so that the whole value is compared:
    // "splitter1__size:150," doesn't match 1500. Indexes count from 0, so checklistbox1__chk:[1]
    // is Pears, while node ids count from 1 and treeview1__sel:0 means no selection. The list has
    // 45 items but sends a page of 20, r0 to r19.
    for (const char* entry : {
             "statusbar1__pt:[\"Ready\",\"Line 1\"],", "statusbar1__pw:[120,50],", "statusbar1__simple:false,",
             // The bar stands on the side panel's right edge.
             "left:150px;width:3px;cursor:col-resize;", "splitter1__dir:1,", "splitter1__size:150,",
             "checklistbox1__items:[\"Apples\",\"Pears\",\"Plums\"],", "checklistbox1__chk:[1],",
             "monthcalendar1__val:\"2026-03-10\",", "monthcalendar1__min:\"\",",
             // Collapsed nodes with children carry a stand-in child; nothing is expanded yet.
             "treeview1__nodes:[{id:1,t:\"Root\",c:[{id:\"p1\",t:\"\",x:1}]},{id:4,t:\"Other\"}],", "treeview1__exp:[],",
             "treeview1__sel:0,",
             "listview1__cols:[{t:\"Name\",w:50,a:\"left\"},{t:\"Size\",w:50,a:\"right\"}],", "listview1__n:45,",
             "listview1__r0:[\"file0\",\"0\"],", "listview1__r19:[\"file19\",\"190\"],"})
        EXPECT_TRUE(page.contains(QLatin1String(entry))) << entry;
}

TEST_F(VclsTest, ListControlUpdatesReflectPropertyChanges)
{
    // Expected values follow from the start state. With Pears checked at index 1, checking item 2
    // gives [1,2], and inserting Figs at 0 moves the check to [2]. With 45 items, a top index of
    // 40 leaves file40 to file44 in r0 to r4, so r5 becomes null to clear the row shown there
    // before. Item 27 lies on the second page of 20, so making it visible gives a top index of 20.
    const std::vector<TListActionCase> cases = {
        {"status panel text", [](TVclsListControls& l) { l.StatusBar1->Panels()[1]->SetText(QStringLiteral("Line \"2\"")); },
         {QStringLiteral("this.statusbar1__pt=[\"Ready\",\"Line \\\"2\\\"\"];")}, {QStringLiteral("statusbar1__pw")}},
        {"simple status text", [](TVclsListControls& l) {
             // Two properties changed together must both arrive in the one update, and the text
             // outside ASCII goes out as it is, not as escapes.
             l.StatusBar1->SetSimplePanel(true);
             l.StatusBar1->SetSimpleText(QStringLiteral("保存"));
         },
         {QStringLiteral("this.statusbar1__simple=true;"), QStringLiteral("this.statusbar1__st=\"保存\";")}, {}},
        {"status panel added", [](TVclsListControls& l) { l.StatusBar1->Panels().Add()->SetAlignment(taCenter); },
         {QStringLiteral("this.statusbar1__pw=[120,50,50];"), QStringLiteral("this.statusbar1__pa=[\"left\",\"left\",\"center\"];")}, {}},
        {"resized panel moves the bar", [](TVclsListControls& l) { l.SidePanel->SetWidth(200); },
         {QStringLiteral("this.splitter1__size=200;"), QStringLiteral("left:200px;")}, {}},
        {"bar on the top edge", [](TVclsListControls& l) {
             // Panel and splitter both move to the top edge. The bar then stands under the panel,
             // so its position is the panel's height of 60, and dragging runs up and down instead
             // of sideways.
             l.SidePanel->SetAlign(alTop);
             l.SidePanel->SetHeight(60);
             l.Splitter1->SetAlign(alTop);
         },
         {QStringLiteral("top:60px;"), QStringLiteral("cursor:row-resize;"), QStringLiteral("this.splitter1__vert=false;")}, {}},
        {"item checked", [](TVclsListControls& l) { l.CheckListBox1->SetChecked(2, true); },
         {QStringLiteral("this.checklistbox1__chk=[1,2];")}, {QStringLiteral("checklistbox1__items")}},
        {"item inserted keeps the checks with their items",
         [](TVclsListControls& l) { l.CheckListBox1->Insert(0, QStringLiteral("Figs")); },
         {QStringLiteral("this.checklistbox1__chk=[2];"), QStringLiteral("\"Figs\",\"Apples\"")}, {}},
        {"item disabled", [](TVclsListControls& l) { l.CheckListBox1->SetItemEnabled(0, false); },
         {QStringLiteral("this.checklistbox1__dis=[0];")}, {}},
        {"calendar bounds", [](TVclsListControls& l) {
             // The date set at the start, 2026-03-10, lies between the two bounds, so setting them
             // leaves it valid.
             l.MonthCalendar1->SetMinDate(QDate(2026, 3, 1));
             l.MonthCalendar1->SetMaxDate(QDate(2026, 3, 31));
         },
         {QStringLiteral("this.monthcalendar1__min=\"2026-03-01\";"), QStringLiteral("this.monthcalendar1__max=\"2026-03-31\";")}, {}},
        {"calendar date", [](TVclsListControls& l) { l.MonthCalendar1->SetDate(QDate(2027, 1, 2)); },
         {QStringLiteral("this.monthcalendar1__val=\"2027-01-02\";")}, {}},
        {"node expanded shows its children", [](TVclsListControls& l) { l.Root->Expand(false); },
         {QStringLiteral("{id:1,t:\"Root\",c:[{id:2,t:\"Child\",c:[{id:\"p2\",t:\"\",x:1}]}]}"), QStringLiteral("this.treeview1__exp=[1];")},
         {}},
        {"node selected and renamed", [](TVclsListControls& l) {
             // The "<" must be written as \x3C: a literal closing script tag inside a string would
             // end the page's script element, whatever the quotes around it say.
             l.Other->SetSelected(true);
             l.Other->SetText(QStringLiteral("</script>"));
         },
         {QStringLiteral("this.treeview1__sel=4;"), QStringLiteral("{id:4,t:\"\\x3C/script>\"}")}, {}},
        {"deleted node takes the selection with it", [](TVclsListControls& l) {
             // The selection is set and lost within one change. It begins and ends as 0, so no
             // treeview1__sel statement may appear: the update reflects the difference between two
             // states, not each setter call.
             l.TreeView1->SetSelected(l.Leaf);
             l.Root->Delete();
         },
         {QStringLiteral("this.treeview1__nodes=[{id:4,t:\"Other\"}];")}, {QStringLiteral("treeview1__sel")}},
        {"list row text changes only that row", [](TVclsListControls& l) { l.ListView1->Items()[3]->SubItems()[0] = QStringLiteral("x"); },
         {QStringLiteral("this.listview1__r3=[\"file3\",\"x\"];")}, {QStringLiteral("listview1__r4"), QStringLiteral("listview1__cols")}},
        {"list paged", [](TVclsListControls& l) { l.ListView1->SetTopIndex(40); },
         {QStringLiteral("this.listview1__top=40;"), QStringLiteral("this.listview1__r0=[\"file40\",\"400\"];"),
          QStringLiteral("this.listview1__r5=null;")},
         {}},
        {"list item made visible", [](TVclsListControls& l) { l.ListView1->Items()[27]->MakeVisible(); },
         {QStringLiteral("this.listview1__top=20;")}, {}},
        {"list selection follows an inserted item", [](TVclsListControls& l) {
             // Inserting at 0 moves the selected item from index 2 to 3. The browser knows the
             // selection by index, so a new index must go out although the selected item is the
             // same.
             l.ListView1->SetItemIndex(2);
             l.ListView1->Items().Insert(0)->SetCaption(QStringLiteral("new"));
         },
         {QStringLiteral("this.listview1__idx=3;"), QStringLiteral("this.listview1__n=46;")}, {}},
        {"list column width", [](TVclsListControls& l) { l.ListView1->Columns()[0]->SetWidth(200); },
         {QStringLiteral("this.listview1__cols=[{t:\"Name\",w:200,")}, {}},
    };
    for (const TListActionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each row needs the start state, or the numbers expected would depend on the rows before
        // it. References into the old form's Lists are invalid from here on.
        delete Form;
        Form = new TForm1(nullptr);
        // The lambda reads Form->Lists when it runs, so it works on the form just built.
        const QString update = updateAfter(Form, [&] { c.Change(Form->Lists); });
        for (const QString& expected : c.Expected)
            EXPECT_TRUE(update.contains(expected)) << update.toStdString();
        // The full update is printed on a failure, since a missing or surplus text says little
        // without the rest.
        for (const QString& absent : c.Absent)
            EXPECT_FALSE(update.contains(absent)) << update.toStdString();
    }
}

// Sends accepted and refused values through the same path. A refusal must leave properties and
// handler counts alone and send the control's state again, as the browser may already show the
// value that was refused.
TEST_F(VclsTest, ListControlEventsApplyValuesAndRefuseOthers)
{
    using L = TVclsListControls;
    const auto splitter = [](L& l) -> TComponent* { return l.Splitter1; };
    const auto checks = [](L& l) -> TComponent* { return l.CheckListBox1; };
    const auto calendar = [](L& l) -> TComponent* { return l.MonthCalendar1; };
    const auto tree = [](L& l) -> TComponent* { return l.TreeView1; };
    const auto list = [](L& l) -> TComponent* { return l.ListView1; };
    // The unchanged checks repeat the start state, so they suit just those rows whose Prepare
    // leaves these values alone. 150 is the side panel's starting width.
    const auto unchangedSplit = [](L& l) {
        EXPECT_EQ(l.SidePanel->Width(), 150);
        EXPECT_EQ(l.Count("Splitter1.OnMoved"), 0);
    };
    // One checked item is Pears from the start, and -1 means that no item is current. The sum is 0
    // when neither handler ran.
    const auto unchangedChecks = [](L& l) {
        EXPECT_EQ(l.CheckListBox1->CheckedCount(), 1);
        EXPECT_EQ(l.CheckListBox1->ItemIndex(), -1);
        EXPECT_EQ(l.Count("CheckListBox1.OnClickCheck") + l.Count("CheckListBox1.OnClick"), 0);
    };
    const auto unchangedDate = [](L& l) {
        EXPECT_EQ(l.MonthCalendar1->Date(), QDate(2026, 3, 10));
        EXPECT_EQ(l.Count("MonthCalendar1.OnChange") + l.Count("MonthCalendar1.OnClick"), 0);
    };
    // Just OnChange and OnExpanded are counted, the events that follow a completed change. The
    // rows with KeepNode refuse through OnChanging and OnExpanding, which have to run for that.
    const auto unchangedTree = [](L& l) {
        EXPECT_EQ(l.TreeView1->Selected(), nullptr);
        EXPECT_FALSE(l.Root->Expanded());
        EXPECT_EQ(l.Count("TreeView1.OnChange") + l.Count("TreeView1.OnExpanded"), 0);
    };
    // Serves refused clicks and refused paging alike, so it checks both the selection and the top
    // index.
    const auto unchangedList = [](L& l) {
        EXPECT_EQ(l.ListView1->ItemIndex(), -1);
        EXPECT_EQ(l.ListView1->TopIndex(), 0);
        EXPECT_EQ(l.Count("ListView1.OnSelectItem") + l.Count("ListView1.OnClick"), 0);
    };
    // The rows using these bounds send 2026-02-28 and 2026-04-01, the nearest days outside on
    // either side, so a bound that is off by one day shows.
    const auto bounded = [](L& l) {
        l.MonthCalendar1->SetMinDate(QDate(2026, 3, 1));
        l.MonthCalendar1->SetMaxDate(QDate(2026, 3, 31));
    };
    const std::vector<TListEventCase> cases = {
        {"splitter dragged", {}, splitter, "onmoved", QStringLiteral("220"),
         [](L& l) {
             EXPECT_EQ(l.SidePanel->Width(), 220);
             EXPECT_EQ(l.Count("Splitter1.OnMoved"), 1);
         },
         false},
        {"splitter below MinSize", {}, splitter, "onmoved", QStringLiteral("29"), unchangedSplit, true},
        {"splitter past the parent", {}, splitter, "onmoved", QStringLiteral("100000"), unchangedSplit, true},
        {"splitter size that is no number", {}, splitter, "onmoved", QStringLiteral("2e2"), unchangedSplit, true},
        {"splitter refused by OnCanResize", [](L& l) { l.KeepSize = true; }, splitter, "onmoved", QStringLiteral("220"),
         unchangedSplit, true},
        {"splitter without a control", [](L& l) { l.SidePanel->SetAlign(alNone); }, splitter, "onmoved",
         QStringLiteral("220"), unchangedSplit, true},
        {"item ticked", {}, checks, "onclickcheck", QStringLiteral("2,1"),
         [](L& l) {
             // The value "2,1" is an item index and a flag, 1 to tick and 0 to clear. A tick also
             // makes the item current and runs both handlers, once each.
             EXPECT_TRUE(l.CheckListBox1->Checked(2));
             EXPECT_EQ(l.CheckListBox1->ItemIndex(), 2);
             EXPECT_EQ(l.Count("CheckListBox1.OnClickCheck"), 1);
             EXPECT_EQ(l.Count("CheckListBox1.OnClick"), 1);
         },
         false},
        {"item cleared", {}, checks, "onclickcheck", QStringLiteral("1,0"),
         [](L& l) { EXPECT_EQ(l.CheckListBox1->CheckedCount(), 0); }, false},
        {"item clicked beside its box", {}, checks, "onclick", QStringLiteral("0"),
         [](L& l) {
             // A click beside the box makes item 0 current but must not touch the checks: the one
             // from the start remains.
             EXPECT_EQ(l.CheckListBox1->ItemIndex(), 0);
             EXPECT_EQ(l.CheckListBox1->CheckedCount(), 1);
             EXPECT_EQ(l.Count("CheckListBox1.OnClickCheck"), 0);
         },
         false},
        {"tick past the items", {}, checks, "onclickcheck", QStringLiteral("3,1"), unchangedChecks, true},
        {"tick with another flag", {}, checks, "onclickcheck", QStringLiteral("0,true"), unchangedChecks, true},
        {"tick without a flag", {}, checks, "onclickcheck", QStringLiteral("0"), unchangedChecks, true},
        {"tick on a disabled item", [](L& l) { l.CheckListBox1->SetItemEnabled(0, false); }, checks, "onclickcheck",
         QStringLiteral("0,1"), unchangedChecks, true},
        {"click past the items", {}, checks, "onclick", QStringLiteral("-1"), unchangedChecks, true},
        {"day picked", {}, calendar, "onchange", QStringLiteral("2026-03-12"),
         [](L& l) {
             EXPECT_EQ(l.MonthCalendar1->Date(), QDate(2026, 3, 12));
             EXPECT_EQ(l.Count("MonthCalendar1.OnChange"), 1);
             EXPECT_EQ(l.Count("MonthCalendar1.OnClick"), 1);
         },
         false},
        {"same day again clicks without a change", {}, calendar, "onchange", QStringLiteral("2026-03-10"),
         [](L& l) {
             // Picking the current day is a valid click, not a refusal, so OnClick runs alone and
             // the state isn't sent again.
             EXPECT_EQ(l.Count("MonthCalendar1.OnChange"), 0);
             EXPECT_EQ(l.Count("MonthCalendar1.OnClick"), 1);
         },
         false},
        {"day that does not exist", {}, calendar, "onchange", QStringLiteral("2026-02-30"), unchangedDate, true},
        {"day in another form", {}, calendar, "onchange", QStringLiteral("12.03.2026"), unchangedDate, true},
        {"day before MinDate", bounded, calendar, "onchange", QStringLiteral("2026-02-28"), unchangedDate, true},
        {"day after MaxDate", bounded, calendar, "onchange", QStringLiteral("2026-04-01"), unchangedDate, true},
        {"node selected", {}, tree, "onchange", QStringLiteral("4"),
         [](L& l) {
             // The value is a node id as sent in treeview1__nodes, not a position: 4 is Other,
             // although it is the second node at the top level.
             EXPECT_EQ(l.TreeView1->Selected(), l.Other);
             EXPECT_EQ(l.Count("TreeView1.OnChange"), 1);
         },
         false},
        {"node expanded", {}, tree, "onexpanding", QStringLiteral("1"),
         [](L& l) {
             EXPECT_TRUE(l.Root->Expanded());
             EXPECT_EQ(l.Count("TreeView1.OnExpanded"), 1);
         },
         false},
        {"node collapsed", [](L& l) { l.Root->Expand(false); }, tree, "oncollapsing", QStringLiteral("1"),
         [](L& l) {
             // Nodes start collapsed, so Prepare has to expand Root first; otherwise there would
             // be nothing to collapse.
             EXPECT_FALSE(l.Root->Expanded());
             EXPECT_EQ(l.Count("TreeView1.OnCollapsed"), 1);
         },
         false},
        {"node that does not exist", {}, tree, "onchange", QStringLiteral("99"), unchangedTree, true},
        {"node id that is no number", {}, tree, "onexpanding", QStringLiteral("p1"), unchangedTree, true},
        {"node hidden under a collapsed one", {}, tree, "onchange", QStringLiteral("2"), unchangedTree, true},
        {"deleted node", [](L& l) { l.Other->Delete(); }, tree, "onchange", QStringLiteral("4"), unchangedTree, true},
        {"selection kept by OnChanging", [](L& l) { l.KeepNode = true; }, tree, "onchange", QStringLiteral("4"),
         unchangedTree, true},
        {"expansion refused by OnExpanding", [](L& l) { l.KeepNode = true; }, tree, "onexpanding", QStringLiteral("1"),
         unchangedTree, true},
        {"row selected", [](L& l) { l.ListView1->SetItemIndex(1); }, list, "onclick", QStringLiteral("30"),
         [](L& l) {
             // The log must show the old row losing the selection before the new one gains it. As
             // the whole text is compared, it also proves that selecting file1 from code in
             // Prepare left no entry of its own.
             EXPECT_EQ(l.ListView1->ItemIndex(), 30);
             EXPECT_EQ(l.SelectLog, QStringLiteral("-file1 +file30 "));
             EXPECT_EQ(l.Count("ListView1.OnClick"), 1);
         },
         false},
        {"list paged", {}, list, "ontop", QStringLiteral("20"), [](L& l) { EXPECT_EQ(l.ListView1->TopIndex(), 20); }, false},
        {"column clicked", {}, list, "oncolumnclick", QStringLiteral("1"),
         [](L& l) { EXPECT_EQ(l.SelectLog, QStringLiteral("Size")); }, false},
        {"row past the items", {}, list, "onclick", QStringLiteral("45"), unchangedList, true},
        {"page past the items", {}, list, "ontop", QStringLiteral("45"), unchangedList, true},
        {"row that is no number", {}, list, "onclick", QStringLiteral("1;2"), unchangedList, true},
        {"column that does not exist", {}, list, "oncolumnclick", QStringLiteral("2"),
         [](L& l) { EXPECT_EQ(l.SelectLog, QString()); }, true},
    };
    for (const TListEventCase& c : cases) {
        SCOPED_TRACE(c.Name);
        delete Form;
        Form = new TForm1(nullptr);
        TVclsListControls& l = Form->Lists;
        // Calling an empty std::function throws, hence the test. Prepare runs outside updateAfter,
        // so the event is the sole action inside it.
        if (c.Prepare)
            c.Prepare(l);
        TComponent* target = c.Target(l);
        const QString update = updateAfter(Form, [&] { sendEvent(target, QString::fromLatin1(c.Event), c.Value); });
        c.Check(l);
        // Compared in both directions: a refusal that sends too little fails, and so does an
        // accepted event that sends the whole state.
        EXPECT_EQ(resent(update, target), c.Resent) << update.toStdString();
    }
}

// A tree far larger than any page: the nodes in view are sent up to a bound, the lists that were
// cut end in a "more" row, and a chain deeper than any stack is walked without recursion.
TEST_F(VclsTest, VeryLargeTreesSendABoundedPart)
{
    TTreeView* tree = Form->Lists.TreeView1;
    // The form's own nodes must go first, since the "more" counts below depend on exactly which
    // nodes the tree holds.
    tree->Items().Clear();
    TTreeNode* top = tree->Items().Add(nullptr, QStringLiteral("wide"));
    for (int i = 0; i < 5000; ++i)
        tree->Items().AddChild(top, QStringLiteral("n%1").arg(i));
    top->Expand(false);
    TTreeNode* deep = tree->Items().Add(nullptr, QStringLiteral("deep"));
    // AddChild returns the new node, which becomes the next parent, so this builds one chain
    // 200000 levels below its top. Afterwards deep points to the lowest node, which the lookup by
    // id needs.
    for (int i = 0; i < 200000; ++i)
        deep = tree->Items().AddChild(deep, QString());
    // With every node expanded, nothing is hidden under a collapsed parent, so just the bound on
    // the number of nodes keeps the output small.
    tree->FullExpand();

    const QStringList actions = actionsOf(tree);
    QString nodes;
    // If no statement matches, nodes stays empty; the size check would then pass, but the two
    // contains checks after it fail.
    for (const QString& statement : actions) {
        if (statement.startsWith(QLatin1String("this.treeview1__nodes=")))
            nodes = statement;
    }
    // The tree holds 205002 nodes, so even a few characters for each would go far past this limit.
    EXPECT_LT(nodes.size(), 40000);
    // The numbers fit a bound of 1000 nodes, taken depth first: "wide" and 999 of its children use
    // it up, leaving 5000 - 999 = 4001.
    EXPECT_TRUE(nodes.contains(QStringLiteral("t:\"\\u2026 4001 more\",x:1}")));
    // "deep" comes after the bound is reached, so the top level ends in its own row with 1 more,
    // and the chain isn't sent at all.
    EXPECT_TRUE(nodes.contains(QStringLiteral("{id:\"m0\",t:\"\\u2026 1 more\",x:1}")));
    QString error;
    // The statements become the body of a function that is never called, so they are parsed
    // together without needing a page object behind "this".
    EXPECT_TRUE(scriptParses(QLatin1String("(function () {") + actions.join(QString()) + QLatin1String("});"), &error))
        << error.toStdString();

    // The deepest node is found by its number at once, and the whole chain goes without recursion.
    EXPECT_EQ(tree->Items().GetNode(deep->ItemId()), deep);
    // Deleting the chain is part of the test: one nested call per level would mean 200000 stack
    // frames. Both top and deep are dangling after this.
    tree->Items().Clear();
    EXPECT_EQ(tree->Items().Count(), 0);
}
