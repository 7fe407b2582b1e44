// Browser events applied through the real modules: the value the message carries reaches the
// control, and the handler the event names runs (once, and only when it should).
#include "vclsTestSupport.h"

#include <functional>

namespace {

// One row of the event table. The functions are used in the order Prepare, Target, Check, with the
// event sent between the last two.
struct TEventCase
{
    const char* Name;
    std::function<void(TForm1*)> Prepare;  // may be empty
    // A function and not a pointer, because the form is rebuilt for each row and a stored pointer
    // would refer to a deleted control. The return type is TComponent so that a timer, the form
    // itself and a control of an embedded form fit too.
    std::function<TComponent*(TForm1*)> Target;
    const char* Event;
    QString Value;
    std::function<void(TForm1*)> Check;
};

} // namespace

// Runs each row against a form of its own, so counts and values start from the same state and the
// order of the rows does not matter.
TEST_F(VclsTest, EventsApplyValuesAndRunHandlers)
{
    const std::vector<TEventCase> cases = {
        {"button click", {}, [](TForm1* f) { return f->Button1; }, "onclick", QString(),
         [](TForm1* f) {
             // The count shows that the handler ran once, and the label shows that its work
             // reached another control of the form.
             EXPECT_EQ(f->Count("Button1.OnClick"), 1);
             EXPECT_EQ(f->Label1->Caption(), QStringLiteral("Clicked"));
         }},
        {"disabled button takes no click", [](TForm1* f) { f->Button1->SetEnabled(false); },
         [](TForm1* f) { return f->Button1; }, "onclick", QString(),
         [](TForm1* f) { EXPECT_EQ(f->Count("Button1.OnClick"), 0); }},
        {"button focus", {}, [](TForm1* f) { return f->Button1; }, "onenter", QString(),
         [](TForm1* f) { EXPECT_EQ(f->Count("Button1.OnEnter"), 1); }},
        {"button leaves focus", {}, [](TForm1* f) { return f->Button1; }, "onexit", QString(),
         [](TForm1* f) { EXPECT_EQ(f->Count("Button1.OnExit"), 1); }},
        {"event names in other letter case", {}, [](TForm1* f) { return f->Button1; }, "OnClick", QString(),
         [](TForm1* f) { EXPECT_EQ(f->Count("Button1.OnClick"), 1); }},
        {"unknown event does nothing", {}, [](TForm1* f) { return f->Button1; }, "onwhatever", QString(),
         [](TForm1* f) { EXPECT_EQ(f->Count("Button1.OnClick"), 0); }},
        {"label click and double click", {}, [](TForm1* f) { return f->Label1; }, "ondblclick", QString(),
         [](TForm1* f) {
             // OnClick must stay at 0, because a double-click event runs only the handler it
             // names.
             EXPECT_EQ(f->Count("Label1.OnDblClick"), 1);
             EXPECT_EQ(f->Count("Label1.OnClick"), 0);
         }},
        {"edit change with CJK text", {}, [](TForm1* f) { return f->Edit1; }, "onchange", QStringLiteral("你好 \"x\""),
         [](TForm1* f) {
             // The quotes and the CJK text have to come through the JSON message unchanged, and
             // the control must hold exactly what was typed.
             EXPECT_EQ(f->Edit1->Text(), QStringLiteral("你好 \"x\""));
             EXPECT_EQ(f->Count("Edit1.OnChange"), 1);
         }},
        {"edit change to the same text fires nothing", [](TForm1* f) { f->Edit1->SetText(QStringLiteral("same")); },
         [](TForm1* f) { return f->Edit1; }, "onchange", QStringLiteral("same"),
         [](TForm1* f) { EXPECT_EQ(f->Count("Edit1.OnChange"), 1); }},  // the one from Prepare
        {"edit keeps MaxLength", [](TForm1* f) { f->Edit1->SetMaxLength(3); }, [](TForm1* f) { return f->Edit1; },
         "onchange", QStringLiteral("abcdef"), [](TForm1* f) { EXPECT_EQ(f->Edit1->Text(), QStringLiteral("abc")); }},
        {"read-only edit keeps its text", [](TForm1* f) { f->Edit1->SetReadOnly(true); },
         [](TForm1* f) { return f->Edit1; }, "onchange", QStringLiteral("typed"),
         [](TForm1* f) {
             // The text is refused before it is stored, so there is no change to report to
             // OnChange.
             EXPECT_EQ(f->Edit1->Text(), QString());
             EXPECT_EQ(f->Count("Edit1.OnChange"), 0);
         }},
        {"memo change splits lines", {}, [](TForm1* f) { return f->Memo1; }, "onchange", QStringLiteral("a\nb\nc"),
         [](TForm1* f) {
             // The browser sends the memo as one text with line breaks. Three lines come out of
             // it, but it is one change and runs OnChange once.
             EXPECT_EQ(f->Memo1->Lines(), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
             EXPECT_EQ(f->Count("Memo1.OnChange"), 1);
         }},
        {"panel click", {}, [](TForm1* f) { return f->Panel1; }, "onclick", QString(),
         [](TForm1* f) { EXPECT_EQ(f->Count("Panel1.OnClick"), 1); }},
        {"check box ticked", {}, [](TForm1* f) { return f->CheckBox1; }, "onclick", QStringLiteral("true"),
         [](TForm1* f) {
             EXPECT_TRUE(f->CheckBox1->Checked());
             EXPECT_EQ(f->Count("CheckBox1.OnClick"), 1);
         }},
        {"check box cleared", [](TForm1* f) { f->CheckBox1->SetChecked(true); },
         [](TForm1* f) { return f->CheckBox1; }, "onclick", QStringLiteral("false"),
         [](TForm1* f) {
             // Two clicks are counted: SetChecked(true) in the preparation already ran OnClick,
             // and clearing the box by the event ran it again.
             EXPECT_FALSE(f->CheckBox1->Checked());
             EXPECT_EQ(f->Count("CheckBox1.OnClick"), 2);
         }},
        {"combo box item chosen", {}, [](TForm1* f) { return f->ComboBox1; }, "onchange", QStringLiteral("Blue"),
         [](TForm1* f) {
             // A combo box sends the item's text, not its number, and the index 2 is found by
             // looking "Blue" up in the items. Choosing a new item runs both OnSelect and
             // OnChange.
             EXPECT_EQ(f->ComboBox1->ItemIndex(), 2);
             EXPECT_EQ(f->Count("ComboBox1.OnSelect"), 1);
             EXPECT_EQ(f->Count("ComboBox1.OnChange"), 1);
         }},
        {"combo box same item again selects without a change", [](TForm1* f) { f->ComboBox1->SetItemIndex(2); },
         [](TForm1* f) { return f->ComboBox1; }, "onchange", QStringLiteral("Blue"),
         [](TForm1* f) {
             // Choosing the current item again still counts as a selection, but the text is the
             // same, so OnChange stays silent. The zero also shows that SetItemIndex in the
             // preparation did not run OnChange.
             EXPECT_EQ(f->Count("ComboBox1.OnSelect"), 1);
             EXPECT_EQ(f->Count("ComboBox1.OnChange"), 0);
         }},
        {"drop-down combo takes typed text", {}, [](TForm1* f) { return f->ComboBox1; }, "onchange",
         QStringLiteral("Purple"),
         [](TForm1* f) {
             // "Purple" is not among the items. The text is kept as typed and the index becomes
             // -1, since no item matches it.
             EXPECT_EQ(f->ComboBox1->Text(), QStringLiteral("Purple"));
             EXPECT_EQ(f->ComboBox1->ItemIndex(), -1);
             EXPECT_EQ(f->Count("ComboBox1.OnChange"), 1);
         }},
        {"drop-down list refuses other text", [](TForm1* f) { f->ComboBox1->SetStyle(csDropDownList); },
         [](TForm1* f) { return f->ComboBox1; }, "onchange", QStringLiteral("Purple"),
         [](TForm1* f) {
             // With the list style only existing items can be chosen, so the same text that the
             // default style accepts is dropped here. The text stays empty because nothing had
             // been chosen before.
             EXPECT_EQ(f->ComboBox1->Text(), QString());
             EXPECT_EQ(f->Count("ComboBox1.OnChange"), 0);
         }},
        {"list box item picked", {}, [](TForm1* f) { return f->ListBox1; }, "onclick", QStringLiteral("2"),
         [](TForm1* f) {
             // A list box sends the item's index as text, unlike the combo box, which sends the
             // item itself.
             EXPECT_EQ(f->ListBox1->ItemIndex(), 2);
             EXPECT_EQ(f->Count("ListBox1.OnClick"), 1);
         }},
        {"list box double click", {}, [](TForm1* f) { return f->ListBox1; }, "ondblclick", QStringLiteral("1"),
         [](TForm1* f) {
             // The double click carries an index as well, so the item is selected first even
             // though no separate click event was sent.
             EXPECT_EQ(f->ListBox1->ItemIndex(), 1);
             EXPECT_EQ(f->Count("ListBox1.OnDblClick"), 1);
             EXPECT_EQ(f->Count("ListBox1.OnClick"), 0);
         }},
        {"list box index out of range", {}, [](TForm1* f) { return f->ListBox1; }, "onclick", QStringLiteral("7"),
         [](TForm1* f) {
             // An index past the items must leave the selection at -1 and run nothing. Storing the
             // 7 would leave the control pointing at no item.
             EXPECT_EQ(f->ListBox1->ItemIndex(), -1);
             EXPECT_EQ(f->Count("ListBox1.OnClick"), 0);
         }},
        {"list box index that is no number", {}, [](TForm1* f) { return f->ListBox1; }, "onclick", QStringLiteral("x"),
         [](TForm1* f) { EXPECT_EQ(f->Count("ListBox1.OnClick"), 0); }},
        {"image click", {}, [](TForm1* f) { return f->Image1; }, "onclick", QString(),
         [](TForm1* f) { EXPECT_EQ(f->Count("Image1.OnClick"), 1); }},
        {"timer tick", {}, [](TForm1* f) { return f->Timer1; }, "ontimer", QStringLiteral("1000"),
         [](TForm1* f) { EXPECT_EQ(f->Count("Timer1.OnTimer"), 1); }},
        {"disabled timer's late tick", [](TForm1* f) { f->Timer1->SetEnabled(false); },
         [](TForm1* f) { return f->Timer1; }, "ontimer", QString(),
         [](TForm1* f) { EXPECT_EQ(f->Count("Timer1.OnTimer"), 0); }},
        {"form upload start", {}, [](TForm1* f) { return f; }, "onstartdock", QStringLiteral("__start__"),
         [](TForm1* f) { EXPECT_EQ(f->Count("Form1.OnStartDock"), 1); }},
        {"form upload end", {}, [](TForm1* f) { return f; }, "onenddock", QStringLiteral("__success__"),
         [](TForm1* f) { EXPECT_EQ(f->Count("Form1.OnEndDock"), 1); }},
        {"embedded form's edit", {}, [](TForm1* f) { return f->Form2->SubEdit; }, "onchange", QStringLiteral("sub"),
         [](TForm1* f) {
             // The edit belongs to the embedded form, but the outer form counts the handler call.
             // The event therefore has to reach a control that is not directly on the outer form.
             EXPECT_EQ(f->Form2->SubEdit->Text(), QStringLiteral("sub"));
             EXPECT_EQ(f->Count("SubEdit.OnChange"), 1);
         }},
    };
    for (const TEventCase& c : cases) {
        // Adds the row's name to each failure inside the loop, since the same few lines report for
        // the whole table.
        SCOPED_TRACE(c.Name);
        // The old form is deleted and the fixture's member pointed at the new one, so code that
        // uses Form afterwards never meets the deleted object.
        delete Form;
        Form = new TForm1(nullptr);
        // Calling an empty std::function throws std::bad_function_call, so rows without
        // preparation have to be skipped here.
        if (c.Prepare)
            c.Prepare(Form);
        sendEvent(c.Target(Form), QString::fromLatin1(c.Event), c.Value);
        c.Check(Form);
    }
}

// Goes straight to vnCallEvent, because a raw text that is not JSON is needed instead of a
// well-formed event message.
TEST_F(VclsTest, MessageThatIsNotJsonChangesNothing)
{
    const TVNVclDLL* dll = vnFindRenderer(Form->Edit1);
    // The pointer is dereferenced below, so a missing renderer has to end the test here and not
    // crash it.
    ASSERT_NE(dll, nullptr);
    // Starting from a text that is not empty makes an accidental clearing visible as well as an
    // accidental overwrite.
    Form->Edit1->SetText(QStringLiteral("kept"));
    vnCallEvent(*dll, Form->Edit1, QStringLiteral("not json"));
    EXPECT_EQ(Form->Edit1->Text(), QStringLiteral("kept"));
}

// Pairs the button's renderer with an edit. The call must throw EVnRenderError and not treat the
// edit as a button.
TEST_F(VclsTest, ModuleGivenTheWrongClassFailsAtTheCall)
{
    // The server guards every call; a module handed a control it does not render says so.
    const TVNVclDLL* dll = vnFindRenderer(Form->Button1);
    ASSERT_NE(dll, nullptr);
    // The message is well formed and addressed to the edit, so the class mismatch is the only
    // thing left that can make the call fail.
    EXPECT_THROW(vnCallEvent(*dll, Form->Edit1, eventMessage(Form->Edit1, QStringLiteral("onclick"), QString())),
                 EVnRenderError);
}

TEST_F(VclsTest, ClickAnsweredWithTheChangedStatementsOnly)
{
    // The road of an event: before snapshot, the module runs the handler, the difference.
    const QString update = updateAfter(Form, [&] { sendEvent(Form->Button1, QStringLiteral("onclick")); });
    // Compared with the whole answer and not searched for, so one extra statement, such as an
    // unchanged property of the button, fails the test.
    EXPECT_EQ(update, QStringLiteral("this.label1__cap=\"Clicked\";"));
}
