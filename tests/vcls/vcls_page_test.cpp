// Whole pages built from the real renderer modules.
#include "vclsTestSupport.h"

namespace {

QString pageOf(TCustomForm* AForm)
{
    return fillPlaceholders(vnFormToHtml(AForm));
}

} // namespace

TEST_F(VclsTest, EveryStandardClassHasItsModule)
{
    for (TComponent* c : std::initializer_list<TComponent*>{Form->Label1, Form->Button1, Form->Edit1, Form->Memo1,
                                                            Form->Panel1, Form->CheckBox1, Form->ComboBox1,
                                                            Form->ListBox1, Form->Image1, Form->Timer1})
        EXPECT_NE(vnFindRenderer(c), nullptr) << vnRendererName(c).toStdString();
    EXPECT_NE(vnFormRenderer(), nullptr);
}

TEST_F(VclsTest, PageScriptParsesAndTemplateCompiles)
{
    Form->Memo1->Lines() << QStringLiteral("line \"one\"") << QStringLiteral("</script><b>two</b>");
    Form->Edit1->SetText(QStringLiteral("back\\slash 'quote'"));
    Form->ComboBox1->SetTextHint(QStringLiteral("{{ not a mustache }}"));
    const QString page = pageOf(Form);

    QString error;
    EXPECT_TRUE(scriptParses(inlineScripts(page), &error)) << error.toStdString();
    const QString frame = appTemplate(page);
    ASSERT_FALSE(frame.isEmpty());
    if (!templateCompiles(frame, &error)) {
        if (error == QLatin1String("skip"))
            GTEST_SKIP() << "node_modules holds no Vue (npm ci)";
        ADD_FAILURE() << error.toStdString();
    }
    // Texts travel as data, never as markup: the memo's "</script>" cannot end the block.
    EXPECT_FALSE(page.contains(QLatin1String("</script><b>")));
}

TEST_F(VclsTest, PageHoldsEveryControlOnce)
{
    const QString page = pageOf(Form);
    for (const char* id : {"label1", "button1", "edit1", "memo1", "panel1", "checkbox1", "combobox1", "listbox1",
                           "image1", "form2", "form2__subedit"})
        EXPECT_EQ(page.count(QStringLiteral("id=\"%1\"").arg(QLatin1String(id))), 1) << id;
    // Data entries for every state key, with the CJK caption as it is.
    EXPECT_TRUE(page.contains(QStringLiteral("label1__cap:\"你好，Vorna\",")));
    EXPECT_TRUE(page.contains(QStringLiteral("combobox1__items:[\"Red\",\"Green\",\"Blue\"],")));
    EXPECT_TRUE(page.contains(QStringLiteral("timer1__int:1000,")));
    // The embedded form's frame keys exist, so the server's own statements for it are reactive.
    EXPECT_TRUE(page.contains(QStringLiteral("Form2__wid:\"300px\",")));
    // The per-class style lines reach the page once each, the shared base line once.
    EXPECT_EQ(page.count(QStringLiteral(".vnctl{box-sizing")), 1);
}

TEST_F(VclsTest, PanelChildrenNestInsideThePanel)
{
    const QString page = pageOf(Form);
    const qsizetype open = page.indexOf(QLatin1String("id=\"panel1\""));
    const qsizetype child = page.indexOf(QLatin1String("id=\"panellabel\""));
    const qsizetype sub = page.indexOf(QLatin1String("id=\"form2__subedit\""));
    const qsizetype host = page.indexOf(QLatin1String("id=\"panelhost\""));
    ASSERT_GT(open, 0);
    EXPECT_GT(child, open);
    EXPECT_GT(sub, host);
}

TEST_F(VclsTest, EventsCarryTheHandleOfTheOwningForm)
{
    const QString raw = vnFormToHtml(Form);
    // Controls of the page's own form use the page's handle ...
    EXPECT_TRUE(raw.contains(QLatin1String("vnevent($event,'button1','this.button1__cap','onclick',[!handle!])")));
    // ... those of a sub-form the sub-form's handle, so the server finds them by its name prefix.
    EXPECT_TRUE(raw.contains(QStringLiteral("vnevent($event,'form2__subedit','this.form2__subedit__val','onchange',%1)")
                                 .arg(Form->Form2->Handle())));
}

TEST_F(VclsTest, TimerRunsInThePage)
{
    const QString page = pageOf(Form);
    EXPECT_TRUE(page.contains(QLatin1String("this.timer1__start();")));
    EXPECT_TRUE(page.contains(QLatin1String("this.$watch(function () {return String(this.timer1__ena) + '/' + this.timer1__int;}")));
    EXPECT_TRUE(page.contains(QLatin1String("timer1__tick() {")));
    EXPECT_TRUE(page.contains(QLatin1String("e: 'ontimer'")));
}

TEST_F(VclsTest, HandlersDecideWhichOptionalEventsArePosted)
{
    const QString page = pageOf(Form);
    EXPECT_TRUE(page.contains(QLatin1String("'label1','this.label1__cap','ondblclick'")));
    EXPECT_TRUE(page.contains(QLatin1String("@focus.native=\"vnevent($event,'button1'")));
    // No click handler on the image's neighbour label inside the panel: nothing is posted for it.
    const qsizetype at = page.indexOf(QLatin1String("id=\"panellabel\""));
    const QString line = page.mid(at, page.indexOf(QLatin1Char('\n'), at) - at);
    EXPECT_FALSE(line.contains(QLatin1String("@click")));
}
