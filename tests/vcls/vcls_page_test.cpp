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

namespace {

// The renderer table with the fast page export switched off for as long as it lives: every
// page part then comes through the JSON exports.
class TJsonPageExportsOnly
{
public:
    TJsonPageExportsOnly()
    {
        for (TVNVclDLL& dll : gVclDlls)
            FKept.push_back(std::exchange(dll.AppendLines, nullptr));
    }
    ~TJsonPageExportsOnly()
    {
        for (size_t i = 0; i < gVclDlls.size() && i < FKept.size(); ++i)
            gVclDlls[i].AppendLines = FKept[i];
    }

private:
    std::vector<TVNAppendLines> FKept;
};

} // namespace

// The fast page export (UTF-8 lines, no JSON text) gives exactly what the JSON exports give:
// part by part for every standard renderer, and as whole pages, in every form state.
TEST_F(VclsTest, AppendedPagePartsEqualTheJsonExports)
{
    for (const auto& [name, change] : vclsFormStates()) {
        SCOPED_TRACE(name);
        delete Form;
        Form = new TForm1(nullptr);
        change(Form);
        QList<TComponent*> components = Form->Components();
        components.push_back(Form->Form2->SubEdit);
        int checked = 0;
        for (TComponent* c : components) {
            const TVNVclDLL* dll = vnIsForm(c) ? vnFormRenderer() : vnFindRenderer(c);
            if (!dll)
                continue;
            SCOPED_TRACE(dll->DllName.toStdString() + " " + c->Name().toStdString());
            if (!dll->AppendLines)
                continue;  // optional export: such a module's parts come from its JSON exports
            for (const auto which : {TVNLinesExport::Extra, TVNLinesExport::Head, TVNLinesExport::Tail,
                                     TVNLinesExport::Data, TVNLinesExport::Mounted, TVNLinesExport::Methods}) {
                if (!vnHasExport(*dll, which))
                    continue;
                std::vector<std::string> appended = {"kept"};
                ASSERT_TRUE(dll->AppendLines(c, static_cast<TVNLinesPart>(int(which)), appended)) << int(which);
                std::vector<std::string> viaJson = {"kept"};
                for (const TJson& line : vnCallLines(*dll, which, c))
                    viaJson.push_back(vnLineUtf8(line));
                EXPECT_EQ(appended, viaJson) << int(which);
            }
            ++checked;
        }
        EXPECT_GE(checked, 13);

        const std::string fast = vnFormToHtmlUtf8(Form);
        std::string viaJson;
        {
            const TJsonPageExportsOnly jsonOnly;
            viaJson = vnFormToHtmlUtf8(Form);
        }
        EXPECT_EQ(fast, viaJson);
        EXPECT_EQ(vnFormToHtml(Form), QString::fromStdString(fast));
    }
}

// A module may keep the fast form of a part to itself (it declines): the host then reads the JSON
// export. A fast export that fails is an error of the call, and what it appended is taken back.
TEST_F(VclsTest, DeclinedOrFailedFastPagePartsLeaveNoTrace)
{
    const TVNVclDLL* label = vnFindRenderer(Form->Label1);
    ASSERT_NE(label, nullptr);
    std::vector<std::string> expected = {"kept"};
    for (const TJson& line : vnCallLines(*label, TVNLinesExport::Head, Form->Label1))
        expected.push_back(vnLineUtf8(line));

    TVNVclDLL declining = *label;
    declining.AppendLines = [](TComponent*, TVNLinesPart, std::vector<std::string>& ALines) {
        ALines.push_back("half");
        return false;
    };
    std::vector<std::string> lines = {"kept"};
    vnCallLinesUtf8(declining, TVNLinesExport::Head, Form->Label1, lines);
    EXPECT_EQ(lines, expected);

    TVNVclDLL failing = *label;
    failing.AppendLines = [](TComponent*, TVNLinesPart, std::vector<std::string>& ALines) -> bool {
        ALines.push_back("half");
        throw std::runtime_error("broken");
    };
    lines = {"kept"};
    EXPECT_THROW(vnCallLinesUtf8(failing, TVNLinesExport::Head, Form->Label1, lines), EVnRenderError);
    EXPECT_EQ(lines, std::vector<std::string>{"kept"});
}
