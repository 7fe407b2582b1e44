// The renderer table and the walk over a form: module choice, order of calls, what goes where,
// and which errors stop the page.
#include "renderTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Index of the first line containing text, -1 when none.
int lineOf(const QStringList& lines, const QString& text)
{
    // The match is a substring and the first hit wins, so a search text must not occur earlier in
    // the page, for instance in a script or style line.
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(text))
            return i;
    }
    return -1;
}

// Unlike lineOf, this needs whole lines to match. If a marker is missing or the two are reversed,
// the result is an empty list.
QStringList between(const QStringList& lines, const QString& first, const QString& last)
{
    const int from = lines.indexOf(first);
    const int to = lines.indexOf(last);
    return (from >= 0 && to > from) ? lines.mid(from + 1, to - from - 1) : QStringList();
}

// A temporary renderer folder holding copies of some of the built modules.
class PartialVcls
{
public:
    explicit PartialVcls(const QStringList& modules)
    {
        for (const QString& module : modules)
            QFile::copy(renderTestVclsDir() + QLatin1Char('/') + module, FDir.filePath(module));
    }
    QString path() const { return FDir.path(); }

private:
    // QTemporaryDir deletes the folder when it is destroyed, so the object has to live as long as
    // its modules are in use.
    QTemporaryDir FDir;
};

} // namespace

// A control's calls run in the order extra, head, children, tail, data, mounted, methods.
// Button1's six calls therefore stand between Panel1 head and Panel1 tail, and because the button
// is finished before the panel's data call, its data lines come first in the page.
TEST_F(RenderTest, CallOrderNestsChildrenAndPutsTheirDataFirst)
{
    TForm1 form;
    auto* panel = vnCreate<TPanel>(&form, &form, QStringLiteral("Panel1"));
    vnCreate<TButton>(&form, panel, QStringLiteral("Button1"));
    vnCreate<TTimer>(&form, QStringLiteral("Timer1"));

    const QStringList page = pageLines(vnFormToHtml(&form));

    EXPECT_EQ(log(), QStringList({"Panel1 extra", "Panel1 head", "Button1 extra", "Button1 head", "Button1 tail",
                                  "Button1 data", "Button1 mounted", "Button1 methods", "Panel1 tail", "Panel1 data",
                                  "Panel1 mounted", "Panel1 methods", "Timer1 extra", "Timer1 head", "Timer1 tail",
                                  "Timer1 data", "Timer1 mounted", "Timer1 methods"}));
    const int panelHead = lineOf(page, "<div id=\"panel1\"");
    const int buttonHead = lineOf(page, "<div id=\"button1\"");
    ASSERT_GE(panelHead, 0);
    // With the panel at line p, the button is p + 1, its closing tag p + 2, the panel's closing
    // tag p + 3 and the timer p + 4, which is buttonHead + 3.
    EXPECT_EQ(buttonHead, panelHead + 1);
    EXPECT_EQ(page.at(buttonHead + 1), "</div>");
    EXPECT_EQ(page.at(buttonHead + 2), "</div>");
    EXPECT_EQ(lineOf(page, "<div id=\"timer1\""), buttonHead + 3);
    // Data, mounted and methods: the child before its container, blank elements dropped.
    EXPECT_EQ(lineOf(page, "button1__cap:"), lineOf(page, "panel1__cap:") - 1);
    EXPECT_EQ(lineOf(page, "console.log('button1');"), lineOf(page, "console.log('panel1');") - 1);
    EXPECT_EQ(lineOf(page, "button1__m() {},"), lineOf(page, "panel1__m() {},") - 1);
    EXPECT_LT(lineOf(page, "/*[data_start]*/"), lineOf(page, "button1__cap:"));
    EXPECT_LT(lineOf(page, "/*[mounted_start]*/"), lineOf(page, "console.log('button1');"));
    EXPECT_LT(lineOf(page, "/*[methods_start]*/"), lineOf(page, "button1__m() {},"));
}

// The label's module has head and data but no extra, tail, mounted or methods. Those steps are
// passed over without an error and leave no entry in the log.
TEST_F(RenderTest, OptionalExportsAreSkippedWhenAbsent)
{
    TForm1 form;
    vnCreate<TLabel>(&form, &form, QStringLiteral("Label1"));
    const QString page = vnFormToHtml(&form);
    EXPECT_EQ(log(), QStringList({"Label1 head", "Label1 data"}));
    EXPECT_TRUE(page.contains("<div id=\"label1\" data-module=\"vntlabel\">"));
}

// The file name is "vn" plus the class name in lower case, so TButton gives vntbutton.dll. Both
// form classes share vntform.dll. HelpKeyword adds a variant in lower case after two underscores:
// "Card" on a panel gives vntpanel__card.dll, but on a form it changes nothing.
TEST_F(RenderTest, ModuleChoiceByClassFormAndVariant)
{
    TForm1 form;
    auto* button = vnCreate<TButton>(&form, &form, QStringLiteral("Button1"));
    auto* panel = vnCreate<TPanel>(&form, &form, QStringLiteral("Panel1"));
    auto* timer = vnCreate<TTimer>(&form, QStringLiteral("Timer1"));
    auto* own = vnCreate<TMyEdit>(&form, &form, QStringLiteral("MyEdit1"));
    auto* sub = new TForm2(&form);

    EXPECT_EQ(vnRendererName(button), "vntbutton.dll");
    EXPECT_EQ(vnRendererName(timer), "vnttimer.dll");
    EXPECT_EQ(vnRendererName(own), "vntmyedit.dll");
    EXPECT_EQ(vnRendererName(&form), "vntform.dll");
    sub->SetHelpKeyword(QStringLiteral("Card"));
    EXPECT_EQ(vnRendererName(sub), "vntform.dll");
    panel->SetHelpKeyword(QStringLiteral("Card"));
    EXPECT_EQ(vnRendererName(panel), "vntpanel__card.dll");

    // The lookup follows HelpKeyword changes (nothing sticks in the per-class cache).
    ASSERT_NE(vnFindRenderer(panel), nullptr);
    EXPECT_EQ(vnFindRenderer(panel)->DllName, "vntpanel__card.dll");
    panel->SetHelpKeyword(QString());
    EXPECT_EQ(vnFindRenderer(panel)->DllName, "vntpanel.dll");
    // An unknown variant gives no renderer at all; there is no fallback to vntpanel.dll, although
    // that module is loaded.
    panel->SetHelpKeyword(QStringLiteral("nosuch"));
    EXPECT_EQ(vnFindRenderer(panel), nullptr);
    EXPECT_EQ(vnFindRenderer(own), nullptr);
    EXPECT_EQ(vnFindRenderer(sub)->DllName, "vntform.dll");
}

TEST_F(RenderTest, VariantModuleRendersThePanel)
{
    TForm1 form;
    auto* panel = vnCreate<TPanel>(&form, &form, QStringLiteral("Panel1"));
    panel->SetHelpKeyword(QStringLiteral("card"));
    vnCreate<TButton>(&form, panel, QStringLiteral("Button1"));
    const QString page = vnFormToHtml(&form);
    EXPECT_TRUE(page.contains("<div id=\"panel1\" data-module=\"vntpanel__card\">"));
    // The variant replaces the panel's own markup; the walk still goes on to the children.
    EXPECT_TRUE(page.contains("<div id=\"button1\""));
}

TEST_F(RenderTest, MissingVariantModuleLeavesThePanelAndItsChildrenOut)
{
    // vntpanel.dll is in the folder but vntpanel__card.dll isn't, so the panel is left out because
    // of its variant alone. vntform.dll is missing too, yet the page is written to its end: the
    // outer form doesn't need it.
    PartialVcls vcls({"vntpanel.dll", "vntbutton.dll"});
    useRenderers(vcls.path());
    {
        TForm1 form;
        auto* panel = vnCreate<TPanel>(&form, &form, QStringLiteral("Panel1"));
        panel->SetHelpKeyword(QStringLiteral("card"));
        vnCreate<TButton>(&form, panel, QStringLiteral("Button1"));
        vnCreate<TButton>(&form, &form, QStringLiteral("Button2"));
        const QString page = vnFormToHtml(&form);
        EXPECT_FALSE(page.contains("panel1"));
        EXPECT_FALSE(page.contains("button1"));
        EXPECT_TRUE(page.contains("<div id=\"button2\""));
        EXPECT_FALSE(log().join(',').contains("Panel1"));
        EXPECT_FALSE(log().join(',').contains("Button1"));
        EXPECT_TRUE(page.endsWith("</html>\r\n"));
    }
    useRenderers(renderTestVclsDir());
}

TEST_F(RenderTest, EmbeddedFormRendersThroughTheFormModuleInsideThePanel)
{
    TForm1 form;
    auto* panel = vnCreate<TPanel>(&form, &form, QStringLiteral("Panel1"));
    auto* sub = new TForm2(&form);
    sub->SetParent(panel);
    vnCreate<TButton>(sub, sub, QStringLiteral("Button2"));
    vnCreate<TMainMenu>(sub, QStringLiteral("MainMenu2"));
    vnCreate<TTimer>(sub, QStringLiteral("Timer2"));
    vnCreate<TPopupMenu>(sub, QStringLiteral("PopupMenu2"));

    const QStringList page = pageLines(vnFormToHtml(&form));

    // Form2 goes through vntform.dll like a control, so it has log entries, while the outer form
    // has none. Its control Button2 comes first, then the components it owns in the order they
    // were created. All of them fall between Form2 head and Form2 tail.
    EXPECT_EQ(log(), QStringList({"Panel1 extra", "Panel1 head", "Form2 extra", "Form2 head", "Button2 extra",
                                  "Button2 head", "Button2 tail", "Button2 data", "Button2 mounted", "Button2 methods",
                                  "MainMenu2 head", "MainMenu2 tail", "MainMenu2 data", "Timer2 extra", "Timer2 head",
                                  "Timer2 tail", "Timer2 data", "Timer2 mounted", "Timer2 methods", "PopupMenu2 extra",
                                  "PopupMenu2 head", "PopupMenu2 tail", "PopupMenu2 data", "PopupMenu2 mounted",
                                  "PopupMenu2 methods", "Form2 tail",
                                  "Form2 data", "Form2 mounted", "Form2 methods", "Panel1 tail", "Panel1 data",
                                  "Panel1 mounted", "Panel1 methods"}));
    const int panelHead = lineOf(page, "<div id=\"panel1\"");
    EXPECT_EQ(lineOf(page, "<div id=\"form2\" data-module=\"vntform\">"), panelHead + 1);
    // A control on an embedded form gets the form's name as a prefix, which keeps ids apart when
    // two forms have a control of the same name.
    EXPECT_EQ(lineOf(page, "<div id=\"form2__button2\""), panelHead + 2);
}

TEST_F(RenderTest, OwnedMenusTimersAndPopupMenusRenderOtherComponentsDoNot)
{
    // Popup menus get the whole sequence, as timers do: their markup, listeners and methods.
    TForm1 form;
    vnCreate<TPopupMenu>(&form, QStringLiteral("PopupMenu1"));
    vnCreate<TMainMenu>(&form, QStringLiteral("MainMenu1"));
    vnCreate<TMenuItem>(&form, QStringLiteral("MenuItem1"));
    vnCreate<TTimer>(&form, QStringLiteral("Timer1"));
    const QString page = vnFormToHtml(&form);
    // The components appear in the order of creation, not by kind. The main menu shows head, tail
    // and data alone, and the menu item, though owned by the form, isn't called at all.
    EXPECT_EQ(log(), QStringList({"PopupMenu1 extra", "PopupMenu1 head", "PopupMenu1 tail", "PopupMenu1 data",
                                  "PopupMenu1 mounted", "PopupMenu1 methods", "MainMenu1 head", "MainMenu1 tail",
                                  "MainMenu1 data", "Timer1 extra", "Timer1 head", "Timer1 tail", "Timer1 data",
                                  "Timer1 mounted", "Timer1 methods"}));
    EXPECT_TRUE(page.contains("console.log('timer1');"));
    EXPECT_FALSE(page.contains("menuitem1"));
}

TEST_F(RenderTest, ExtraLinesComeOnceIgnoringCaseFirstOneStays)
{
    TForm1 form;
    auto* b1 = vnCreate<TButton>(&form, &form, QStringLiteral("Button1"));
    auto* b2 = vnCreate<TButton>(&form, &form, QStringLiteral("Button2"));
    setRecorder(b1, R"({"extra":["<script src=\"a.js\"></script>","<style>.x{}</style>"]})");
    setRecorder(b2, R"({"extra":["<SCRIPT src=\"A.JS\"></script>","<link rel=\"stylesheet\" href=\"b.css\">","<style>.x{}</style>"]})");
    const QStringList page = pageLines(vnFormToHtml(&form));
    // The two buttons offer five lines. The second button's script differs from the first one's in
    // case alone and is dropped, its style line is an exact repeat and is dropped too, so three
    // remain, in the order of their first appearance.
    EXPECT_EQ(between(page, "<!--[style_start]-->", "<!--[style_end]-->"),
              QStringList({"<script src=\"a.js\"></script>", "<style>.x{}</style>",
                           "<link rel=\"stylesheet\" href=\"b.css\">"}));
}

// The error in Button1 ends the panel's loop over its children, so Button2 is never called. The
// panel itself still gets its tail, data, mounted and methods, and the walk goes on with Button3.
// An error thus costs the rest of its container, not the page.
TEST_F(RenderTest, ErrorUnderAContainerIsSwallowedThere)
{
    for (const char* failure : {R"({"throw":"head"})", R"({"throwint":"data"})"}) {
        SCOPED_TRACE(failure);
        // The loop renders twice in one test, and calls left from the first round could satisfy or
        // spoil the checks of the second.
        vnRenderTestLog().clear();
        TForm1 form;
        auto* panel = vnCreate<TPanel>(&form, &form, QStringLiteral("Panel1"));
        auto* bad = vnCreate<TButton>(&form, panel, QStringLiteral("Button1"));
        vnCreate<TButton>(&form, panel, QStringLiteral("Button2"));
        vnCreate<TButton>(&form, &form, QStringLiteral("Button3"));
        setRecorder(bad, failure);

        QString page;
        ASSERT_NO_THROW(page = vnFormToHtml(&form));
        const QString calls = log().join(',');
        EXPECT_FALSE(calls.contains("Button2")) << calls.toStdString();
        EXPECT_TRUE(calls.contains("Panel1 tail,Panel1 data,Panel1 mounted,Panel1 methods,Button3 extra"))
            << calls.toStdString();
        EXPECT_TRUE(page.contains("panel1__cap:"));
        EXPECT_TRUE(page.contains("button3__cap:"));
        EXPECT_FALSE(page.contains("button2"));
    }
}

// No container stands between these components and the form, so nothing swallows the error and it
// leaves vnFormToHtml. Whether the module throws a std exception or a plain int, the caller sees
// EVnRenderError.
TEST_F(RenderTest, ErrorOfAControlDirectlyOnTheFormEndsThePage)
{
    struct Case { const char* what; const char* instructions; bool timer; };
    for (const Case& c : {Case{"std exception in head", R"({"throw":"head"})", false},
                          Case{"int thrown in methods", R"({"throwint":"methods"})", false},
                          Case{"timer tail", R"({"throw":"tail"})", true}}) {
        SCOPED_TRACE(c.what);
        TForm1 form;
        TComponent* target = c.timer ? static_cast<TComponent*>(vnCreate<TTimer>(&form, QStringLiteral("Timer1")))
                                     : vnCreate<TButton>(&form, &form, QStringLiteral("Button1"));
        setRecorder(target, c.instructions);
        EXPECT_THROW(vnFormToHtml(&form), EVnRenderError);
    }
}

// A module without a required export is treated like one that throws: directly on the form it ends
// the page, under a panel the error stops there and the panel is still finished.
TEST_F(RenderTest, MissingRequiredExportCountsAsAnError)
{
    {
        TForm1 form;
        vnCreate<TEdit>(&form, &form, QStringLiteral("Edit1"));
        EXPECT_THROW(vnFormToHtml(&form), EVnRenderError);
    }
    {
        TForm1 form;
        auto* panel = vnCreate<TPanel>(&form, &form, QStringLiteral("Panel1"));
        vnCreate<TEdit>(&form, panel, QStringLiteral("Edit1"));
        QString page;
        ASSERT_NO_THROW(page = vnFormToHtml(&form));
        EXPECT_TRUE(page.contains("panel1__cap:"));
    }
}

TEST_F(RenderTest, ResultsThatAreNotArraysAddNothing)
{
    TForm1 form;
    auto* b1 = vnCreate<TButton>(&form, &form, QStringLiteral("Button1"));
    auto* b2 = vnCreate<TButton>(&form, &form, QStringLiteral("Button2"));
    auto* b3 = vnCreate<TButton>(&form, &form, QStringLiteral("Button3"));
    // The empty string, null, text that isn't JSON and a JSON object all count as no lines. They
    // raise no error either, and the calls go on to Button3 methods.
    setRecorder(b1, R"({"raw":{"data":""}})");
    setRecorder(b2, R"({"raw":{"data":"null","head":"not json"}})");
    setRecorder(b3, R"({"raw":{"data":"{\"a\":1}","head":"[\"<p>\",\"\",3]","tail":"[\"</p>\"]"}})");
    const QStringList page = pageLines(vnFormToHtml(&form));
    EXPECT_EQ(lineOf(page, "button1__cap"), -1);
    EXPECT_EQ(lineOf(page, "button2__cap"), -1);
    EXPECT_EQ(lineOf(page, "button3__cap"), -1);
    EXPECT_EQ(lineOf(page, "<div id=\"button2\""), -1);
    EXPECT_TRUE(log().contains("Button3 methods"));
    // Head elements are kept as they are, empty ones included; non-text elements as JSON text.
    const int p = page.indexOf("<p>");
    ASSERT_GE(p, 0);
    EXPECT_EQ(page.mid(p, 4), QStringList({"<p>", "", "3", "</p>"}));
}

// Two real modules, one of them named in capitals, and a junk file count, which gives 3.
// vntpanel.txt has the wrong extension and folder.dll is a directory, so both are passed over.
TEST(RenderTable, LoadsEveryDllFileSortedWithLowerCaseNames)
{
    QTemporaryDir dir;
    QFile::copy(renderTestVclsDir() + "/vntbutton.dll", dir.filePath("vntbutton.dll"));
    QFile::copy(renderTestVclsDir() + "/vntlabel.dll", dir.filePath("VNTLabel.DLL"));
    {
        QFile junk(dir.filePath("junk.dll"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a module");
    }
    QFile::copy(renderTestVclsDir() + "/vntpanel.dll", dir.filePath("vntpanel.txt"));
    QDir(dir.path()).mkdir("folder.dll");

    QList<QPair<int, int>> progress;
    const int count = vnLoadRenderers(dir.path(), [&](int i, int n) { progress.append({i, n}); });

    EXPECT_EQ(count, 3);
    ASSERT_EQ(gVclDlls.size(), 3u);
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{0, 3}, {1, 3}, {2, 3}}));
    EXPECT_EQ(gVclDlls[0].DllName, "junk.dll");
    EXPECT_EQ(gVclDlls[1].DllName, "vntbutton.dll");
    EXPECT_EQ(gVclDlls[2].DllName, "vntlabel.dll");
    ASSERT_TRUE(gVclIndex.has_value());
    EXPECT_EQ(gVclIndex->value("vntlabel.dll", -1), 2);
    EXPECT_EQ(gVclIndex->size(), 3);

    // A file that can't be loaded keeps its place in the table and in the index, with Inst 0 and
    // empty function members, so a caller must check a function before calling it.
    const TVNVclDLL& junk = gVclDlls[0];
    EXPECT_EQ(junk.Inst, 0u);
    EXPECT_TRUE(!junk.GetExtra && !junk.GetEvent && !junk.GetHead && !junk.GetTail && !junk.GetData
                && !junk.GetMount && !junk.GetAction && !junk.GetMethods);
    const TVNVclDLL& button = gVclDlls[1];
    EXPECT_NE(button.Inst, 0u);
    EXPECT_TRUE(button.GetExtra && button.GetEvent && button.GetHead && button.GetTail && button.GetData
                && button.GetMount && button.GetAction && button.GetMethods);
    const TVNVclDLL& label = gVclDlls[2];
    EXPECT_TRUE(label.GetHead && label.GetData && label.GetAction && label.GetEvent);
    EXPECT_TRUE(!label.GetExtra && !label.GetTail && !label.GetMount && !label.GetMethods);

    TForm1 form;
    auto* l = vnCreate<TLabel>(&form, &form, QStringLiteral("Label1"));
    // The lookup returns a pointer into gVclDlls, not a copy, so such a pointer is good until
    // vnUnloadRenderers clears the table below.
    ASSERT_EQ(vnFindRenderer(l), &label);
    EXPECT_EQ(vnCallEvent(label, l, R"({"m":"event","v":"new caption"})"), "done");
    EXPECT_EQ(l->Caption(), "new caption");

    vnUnloadRenderers();
    EXPECT_TRUE(gVclDlls.empty());
    EXPECT_FALSE(gVclIndex.has_value());
    EXPECT_EQ(vnFindRenderer(l), nullptr);
}

// Without modules the index stays unset instead of being an empty map, and the lookup by name
// gives nullptr. A form still renders: the skeleton needs no module, and the button is left out
// without an error.
TEST(RenderTable, EmptyFolderGivesNoTableAndNoIndex)
{
    QTemporaryDir dir;
    EXPECT_EQ(vnLoadRenderers(dir.path()), 0);
    EXPECT_TRUE(gVclDlls.empty());
    EXPECT_FALSE(gVclIndex.has_value());
    EXPECT_EQ(vnFindRendererByName("vntbutton.dll"), nullptr);
    TForm1 form;
    vnCreate<TButton>(&form, &form, QStringLiteral("Button1"));
    const QString page = vnFormToHtml(&form);
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>\r\n"));
    EXPECT_FALSE(page.contains("button1"));
    vnUnloadRenderers();
}
