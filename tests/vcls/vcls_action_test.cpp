// The update statements: after a property change the form's update holds the statement that
// brings the page's data to the new state, and nothing else of the control.
#include "vclsTestSupport.h"

#include <functional>

namespace {

// Like TVclsStateCase but without a list of absent texts, so a row can only demand texts, not
// forbid them.
struct TActionCase
{
    const char* Name;
    // Runs between the two collections of updateAfter, on a form that no other row has touched.
    std::function<void(TForm1*)> Change;
    QStringList Expected;  // texts that the update holds
};

} // namespace

// A row passes when each expected text occurs somewhere in the update. The texts are fragments and
// their order is not checked, so a row can name just the part of a style that matters.
TEST_F(VclsTest, UpdatesReflectPropertyChanges)
{
    // Some expected values are derived: a font size of 12 points is 12 * 96 / 72 = 16px, and the
    // line break \r\n of a memo arrives as \n. The "<" of a closing script tag is written as \x3C,
    // which JavaScript reads back as "<" while the HTML parser sees no tag. Selecting item 2 of
    // the combo box changes two statements, its text and its index.
    const std::vector<TActionCase> cases = {
        {"label caption", [](TForm1* f) { f->Label1->SetCaption(QStringLiteral("Hello")); },
         {QStringLiteral("this.label1__cap=\"Hello\";")}},
        {"label hidden", [](TForm1* f) { f->Label1->SetVisible(false); }, {QStringLiteral("this.label1__vis=false;")}},
        {"label bold font", [](TForm1* f) { f->Label1->Font().Style << fsBold; },
         {QStringLiteral("font-weight:bold;")}},
        {"form font reaches children with ParentFont",
         [](TForm1* f) { f->Font().Size = 12; },
         {QStringLiteral("this.label1__sty="), QStringLiteral("font-size:16px;")}},
        {"button disabled", [](TForm1* f) { f->Button1->SetEnabled(false); }, {QStringLiteral("this.button1__ena=false;")}},
        {"label disabled shows grey text", [](TForm1* f) { f->Label1->SetEnabled(false); },
         {QStringLiteral("this.label1__ena=false;"), QStringLiteral("color:#6D6D6D;")}},
        {"button font colour", [](TForm1* f) { f->Button1->Font().Color = clRed; }, {QStringLiteral("color:#FF0000;")}},
        {"button moved and sized", [](TForm1* f) { f->Button1->SetBounds(10, 20, 30, 40); },
         {QStringLiteral("this.button1__sty=\"position:absolute;left:10px;top:20px;width:30px;height:40px;")}},
        {"button caption with quotes and CJK", [](TForm1* f) { f->Button1->SetCaption(QStringLiteral("说 \"OK\"")); },
         {QStringLiteral("this.button1__cap=\"说 \\\"OK\\\"\";")}},
        {"panel colour", [](TForm1* f) { f->Panel1->SetColor(clRed); }, {QStringLiteral("background-color:#FF0000;")}},
        {"panel aligned to the client", [](TForm1* f) { f->Panel1->SetAlign(alClient); },
         {QStringLiteral("left:0px;top:0px;right:0px;bottom:0px;")}},
        {"panel caption", [](TForm1* f) { f->Panel1->SetCaption(QStringLiteral("Box")); },
         {QStringLiteral("this.panel1__cap=\"Box\";")}},
        {"edit text", [](TForm1* f) { f->Edit1->SetText(QStringLiteral("abc")); }, {QStringLiteral("this.edit1__val=\"abc\";")}},
        {"edit read-only", [](TForm1* f) { f->Edit1->SetReadOnly(true); }, {QStringLiteral("this.edit1__ro=true;")}},
        {"memo lines", [](TForm1* f) { f->Memo1->SetText(QStringLiteral("a\r\nb")); },
         {QStringLiteral("this.memo1__val=\"a\\nb\";")}},
        {"memo text that would end the script", [](TForm1* f) { f->Memo1->SetText(QStringLiteral("</script>")); },
         {QStringLiteral("this.memo1__val=\"\\x3C/script>\";")}},
        {"check box checked", [](TForm1* f) { f->CheckBox1->SetChecked(true); },
         {QStringLiteral("this.checkbox1__chk=true;")}},
        {"check box grey", [](TForm1* f) { f->CheckBox1->SetState(cbGrayed); },
         {QStringLiteral("this.checkbox1__gry=true;")}},
        {"combo box item index", [](TForm1* f) { f->ComboBox1->SetItemIndex(2); },
         {QStringLiteral("this.combobox1__val=\"Blue\";"), QStringLiteral("this.combobox1__idx=2;")}},
        {"combo box items", [](TForm1* f) { f->ComboBox1->SetItems({QStringLiteral("x"), QStringLiteral("y")}); },
         {QStringLiteral("this.combobox1__items=[\"x\",\"y\"];")}},
        {"list box item index", [](TForm1* f) { f->ListBox1->SetItemIndex(1); }, {QStringLiteral("this.listbox1__idx=1;")}},
        {"list box items", [](TForm1* f) { f->ListBox1->Items() << QStringLiteral("Four"); },
         {QStringLiteral("this.listbox1__items=[\"One\",\"Two\",\"Three\",\"Four\"];")}},
        {"image picture", [](TForm1* f) { f->Image1->SetPicture(QStringLiteral("media/b.png")); },
         {QStringLiteral("this.image1__src=\"media/b.png\";")}},
        {"timer disabled", [](TForm1* f) { f->Timer1->SetEnabled(false); }, {QStringLiteral("this.timer1__ena=false;")}},
        {"timer interval", [](TForm1* f) { f->Timer1->SetInterval(250); }, {QStringLiteral("this.timer1__int=250;")}},
        {"embedded form shown", [](TForm1* f) { f->Form2->Show(); }, {QStringLiteral("this.form2__vis=true;")}},
        {"embedded form's edit", [](TForm1* f) { f->Form2->SubEdit->SetText(QStringLiteral("sub")); },
         {QStringLiteral("this.form2__subedit__val=\"sub\";")}},
    };
    for (const TActionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Without a new form the changes of earlier rows would add up. The member is reassigned so
        // that TearDown frees the last one.
        delete Form;
        Form = new TForm1(nullptr);
        const QString update = updateAfter(Form, [&] { c.Change(Form); });
        for (const QString& expected : c.Expected)
            EXPECT_TRUE(update.contains(expected)) << update.toStdString();
    }
}

TEST_F(VclsTest, UnchangedFormSendsNothing)
{
    // Two collections of an untouched form must be identical. A statement whose text varied from
    // one collection to the next would be sent with each update, and would fail here.
    EXPECT_EQ(updateAfter(Form, [] {}), QString());
}

// Checks the form of each statement first, then parses all of them as one script. They are joined
// without a separator, so each has to bring its own semicolon.
TEST_F(VclsTest, EveryStatementIsOneCompleteAssignment)
{
    for (TComponent* c : Form->Components()) {
        for (const QString& statement : actionsOf(c)) {
            EXPECT_TRUE(statement.startsWith(QLatin1String("this."))) << statement.toStdString();
            EXPECT_TRUE(statement.endsWith(QLatin1Char(';'))) << statement.toStdString();
        }
    }
    QString error;
    const TJson all = vnTextToJson(vnFormToActions(Form));
    // The function is never called. It gives the statements a body to stand in, and node only
    // parses it, so the page's data need not exist.
    QString script = QStringLiteral("(function () {");
    for (const TJson& statement : all)
        script += vnLineText(statement);
    script += QStringLiteral("});");
    EXPECT_TRUE(scriptParses(script, &error)) << error.toStdString();
}

// vnAppendAction and vnGetData write the state straight as UTF-8; vnGetAction builds it through
// QString texts. For every standard renderer and many states (texts that need escaping, fonts,
// parent fonts, colours, alignments, disabled controls, hint styles, a sub-form), the appended
// statements are exactly vnGetAction's, and the data entries are the same entries ("K:V," for
// "this.K=V;"; an embedded form's data starts with its three frame entries).
TEST_F(VclsTest, AppendedStatementsEqualTheJsonExport)
{
    for (const auto& [name, change] : vclsFormStates()) {
        SCOPED_TRACE(name);
        delete Form;
        Form = new TForm1(nullptr);
        change(Form);
        // A copy of the list, so that adding SubEdit does not touch the form's own.
        QList<TComponent*> components = Form->Components();
        components.push_back(Form->Form2->SubEdit);
        int checked = 0;
        for (TComponent* c : components) {
            const TVNVclDLL* dll = vnFindRenderer(c);
            // Components without a renderer are passed over here; the count at the end of the loop
            // makes sure that not all of them are.
            if (!dll)
                continue;
            SCOPED_TRACE(dll->DllName.toStdString() + " " + c->Name().toStdString());
            // The pointer is called below, so a missing export has to end the test here.
            ASSERT_NE(dll->AppendAction, nullptr);
            // A reused list: texts left from an earlier collection must not show through.
            TVNStatements statements;
            for (int i = 0; i < 40; ++i)
                statements.Add() = "this.stale__text=\"left over from the collection before\";";
            statements.Clear();
            // AppendAction must add behind what the list already holds. This entry would be lost
            // if it cleared the list or wrote from the start, and viaJson begins with the same
            // text so that the two can be compared whole.
            statements.Add() = "kept";
            dll->AppendAction(c, statements);
            std::vector<std::string> appended;
            for (size_t i = 0; i < statements.Size(); ++i)
                appended.push_back(statements[i]);
            std::vector<std::string> viaJson = {"kept"};
            for (const TJson& line : vnCallLines(*dll, TVNLinesExport::Action, c))
                viaJson.push_back(vnLineUtf8(line));
            EXPECT_EQ(appended, viaJson);

            // Data entries: the same keys and values as the statements.
            std::vector<std::string> expectedData;
            // These entries have no counterpart among the statements, so they are built from the
            // form itself: a top of 6 gives the name followed by __top:"6px", and a comma. They
            // must come first, because the lists are compared in order.
            if (vnIsForm(c)) {
                auto* form = qobject_cast<TCustomForm*>(c);
                const std::string formName = vnU8(form->Name());
                expectedData.push_back(formName + "__top:\"" + std::to_string(form->Top()) + "px\",");
                expectedData.push_back(formName + "__wid:\"" + std::to_string(form->ClientWidth()) + "px\",");
                expectedData.push_back(formName + "__hei:\"" + std::to_string(form->ClientHeight()) + "px\",");
            }
            // Starts at 1 to pass over "kept", which is not a statement.
            for (size_t i = 1; i < viaJson.size(); ++i) {
                const std::string& statement = viaJson[i];
                // The first "=" ends the key, so any later one, as in a style or an attribute,
                // stays in the value.
                const size_t eq = statement.find('=');
                // The offsets below are valid only for this shape. An empty statement fails the
                // first test, so back() is not reached for it.
                ASSERT_TRUE(statement.rfind("this.", 0) == 0 && eq != std::string::npos && statement.back() == ';')
                    << statement;
                // For this.edit1__ro=true; the "=" is at 14 and the size is 20. The key is the 9
                // characters from 5, edit1__ro, and the value the 20 - 14 - 2 = 4 characters from
                // 15, true, which gives edit1__ro:true, with its comma.
                expectedData.push_back(statement.substr(5, eq - 5) + ":" + statement.substr(eq + 1, statement.size() - eq - 2)
                                       + ",");
            }
            std::vector<std::string> data;
            for (const TJson& line : vnCallLines(*dll, TVNLinesExport::Data, c))
                data.push_back(vnLineUtf8(line));
            // Compares whole lists, so a missing, extra or reordered entry fails as well as a
            // wrong value.
            EXPECT_EQ(data, expectedData);

            // Every JSON-array export is the text the document printer writes for its lines.
            for (const auto which : {TVNLinesExport::Extra, TVNLinesExport::Head, TVNLinesExport::Tail,
                                     TVNLinesExport::Data, TVNLinesExport::Mounted, TVNLinesExport::Methods,
                                     TVNLinesExport::Action}) {
                // A module need not have each of these exports, so an absent one is passed over
                // before its pointer is picked and called.
                if (!vnHasExport(*dll, which))
                    continue;
                // The last arm takes whatever the others do not match. A kind added to the list
                // above needs its own arm here, or it would be compared with the text of
                // GetAction.
                const TVNGetText fn = which == TVNLinesExport::Extra     ? dll->GetExtra
                                      : which == TVNLinesExport::Head    ? dll->GetHead
                                      : which == TVNLinesExport::Tail    ? dll->GetTail
                                      : which == TVNLinesExport::Data    ? dll->GetData
                                      : which == TVNLinesExport::Mounted ? dll->GetMount
                                      : which == TVNLinesExport::Methods ? dll->GetMethods
                                                                         : dll->GetAction;
                // Compares the raw text, so a different spacing or spelling of an escape fails
                // even when the lines mean the same.
                EXPECT_EQ(fn(c), vnJsonToText(vnCallLines(*dll, which, c))) << int(which);
            }
            ++checked;
        }
        // Keeps the test from passing without having compared anything, for instance when the
        // modules were not found. It counts components, not kinds of renderer, and holds for each
        // state separately.
        EXPECT_GE(checked, 12);
    }
}
