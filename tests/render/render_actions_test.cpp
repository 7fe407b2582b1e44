// The form state script and the update made from two collections.
#include "renderTestSupport.h"

namespace {

// Parsing the text lets the tests compare and count single statements instead of matching one long
// string.
TJson actions(TCustomForm* form)
{
    return vnTextToJson(vnFormToActions(form));
}

TJson list(std::initializer_list<const char*> items)
{
    // Starting from array() keeps an empty list an array, where a default TJson would be null.
    TJson a = TJson::array();
    for (const char* item : items)
        a.push_back(item);
    return a;
}

} // namespace

TEST_F(RenderTest, ActionListOfTheFormAndItsComponents)
{
    TForm1 form;
    form.SetCaption("My \"app\"");
    form.SetBounds(0, 5, 640, 480);
    auto* panel = vnCreate<TPanel>(&form, &form, QStringLiteral("Panel1"));
    auto* button = vnCreate<TButton>(&form, panel, QStringLiteral("Button1"));
    button->SetCaption("OK");
    // A control without a renderer module adds no statement and no log entry, so CheckBox1 is
    // missing from both expected lists.
    vnCreate<TCheckBox>(&form, &form, QStringLiteral("CheckBox1"));  // no module
    auto* sub = new TForm2(&form);
    sub->SetBounds(0, 1, 20, 30);
    auto* subButton = vnCreate<TButton>(sub, sub, QStringLiteral("Button2"));
    subButton->SetCaption("Sub");

    // The form's own five statements come first, then those of its components. The embedded form
    // gives its module's statement, then its own name and bounds but no title, then its button,
    // whose name carries the form2__ prefix. Button1 is parented to the panel but owned by the
    // main form, so it has no prefix.
    EXPECT_EQ(actions(&form), list({"this.__name = \"Form1\";", "this.Form1__top=\"5px\";", "this.Form1__wid=\"640px\";",
                                    "this.Form1__hei=\"480px\";", "document.title =\"My \\\"app\\\"\";",
                                    "this.panel1__cap=\"\";", "this.button1__cap=\"OK\";", "this.form2__cap=\"\";",
                                    "this.__name = \"Form2\";", "this.Form2__top=\"1px\";", "this.Form2__wid=\"20px\";",
                                    "this.Form2__hei=\"30px\";", "this.form2__button2__cap=\"Sub\";"}));
    EXPECT_EQ(log(), QStringList({"Panel1 action", "Button1 action", "Form2 action", "Button2 action"}));
}

TEST_F(RenderTest, UnchangedFormGivesAnEmptyUpdate)
{
    TForm1 form;
    vnCreate<TButton>(&form, &form, QStringLiteral("Button1"));
    const TJson before = actions(&form);
    const TJson after = actions(&form);
    // With no difference the answer still has both members, and "o" is an empty text.
    EXPECT_EQ(vnJsonToText(vnDiffActions(before, after)), R"({"m":"update","o":""})");
}

TEST_F(RenderTest, ChangedStatementsAreSentInOrderWithoutSeparators)
{
    TForm1 form;
    auto* b1 = vnCreate<TButton>(&form, &form, QStringLiteral("Button1"));
    auto* b2 = vnCreate<TButton>(&form, &form, QStringLiteral("Button2"));
    const TJson before = actions(&form);
    b1->SetCaption("one");
    b2->SetCaption("two");
    // The title is set last but sent first, because the order follows the positions in the list
    // (title 4, Button1 5, Button2 6) and not the order of the changes.
    form.SetCaption("T");
    const TJson answer = vnDiffActions(before, actions(&form));
    EXPECT_EQ(vnJsonToText(answer),
              R"({"m":"update","o":"document.title =\"T\";this.button1__cap=\"one\";this.button2__cap=\"two\";"})");
}

TEST_F(RenderTest, DiffComparesOnlyTheCommonLength)
{
    struct Case { const char* what; TJson before; TJson after; const char* o; };
    const Case cases[] = {
        {"longer new list sends only the common prefix", list({"a;", "b;"}), list({"a;", "B;", "c;", "d;"}), "B;"},
        {"shorter new list", list({"a;", "b;", "c;"}), list({"x;"}), "x;"},
        {"always sent", list({"/*real*/ r;", "s;"}), list({"/*real*/ r;", "s;"}), "/*real*/ r;"},
        {"comment without blank", list({"/*real*/r;"}), list({"/*real*/r;"}), ""},
        {"leading blank is a change", list({"a;"}), list({" a;"}), " a;"},
        {"previous collection empty text", TJson::object(), list({"a;"}), ""},
        {"new collection not an array", list({"a;"}), TJson(), ""},
        {"empty previous strings (onmouseup)", list({"", "", ""}), list({"a;", "", "c;"}), "a;c;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TJson answer = vnDiffActions(c.before, c.after);
        EXPECT_EQ(answer.size(), 2u);
        EXPECT_EQ(answer.begin().key(), "m");
        EXPECT_EQ(vnJsonStr(answer, "m", ""), "update");
        EXPECT_EQ(vnJsonStr(answer, "o", "?"), c.o);
    }
}

TEST_F(RenderTest, RealStatementsAreInEveryUpdate)
{
    TForm1 form;
    auto* b = vnCreate<TButton>(&form, &form, QStringLiteral("Button1"));
    setRecorder(b, R"({"actions":["/*real*/ this.tick();","this.same=1;"]})");
    const TJson first = actions(&form);
    // The same earlier collection is used twice, which shows that a comparison doesn't use up the
    // forced statement. The equal "this.same=1;" is left out both times.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(vnJsonStr(vnDiffActions(first, actions(&form)), "o", ""), "/*real*/ this.tick();");
}

TEST_F(RenderTest, FormAskingToSkipGivesEmptyTextOnceThenTheList)
{
    TForm1 form;
    vnCreate<TButton>(&form, &form, QStringLiteral("Button1"));
    // On the form, ParentCustomHint set to false acts as a one-time request to skip: the call
    // returns an empty text without asking any module and sets the flag back to true. The next
    // call gives the full list, five form statements and one for Button1.
    form.SetParentCustomHint(false);
    EXPECT_EQ(vnFormToActions(&form), "");
    EXPECT_TRUE(log().isEmpty());
    EXPECT_TRUE(form.ParentCustomHint());
    EXPECT_EQ(actions(&form).size(), 6u);
}

TEST_F(RenderTest, ComponentAskingToResendGetsALeadingBlankOnce)
{
    TForm1 form;
    auto* b = vnCreate<TButton>(&form, &form, QStringLiteral("Button1"));
    auto* noModule = vnCreate<TCheckBox>(&form, &form, QStringLiteral("CheckBox1"));
    auto* sub = new TForm2(&form);
    vnCreate<TButton>(sub, sub, QStringLiteral("Button2"));
    const TJson before = actions(&form);

    // On a component the same flag asks for a resend. The blank put before its statement makes the
    // text differ from the earlier collection, so the comparison sends it although the value is
    // unchanged. The flag is also reset on a control that has no module and so nothing to resend.
    b->SetParentCustomHint(false);
    noModule->SetParentCustomHint(false);
    sub->SetParentCustomHint(false);
    const TJson resent = actions(&form);
    EXPECT_TRUE(b->ParentCustomHint());
    EXPECT_TRUE(noModule->ParentCustomHint());
    EXPECT_TRUE(sub->ParentCustomHint());
    // The embedded form's flag is reset with its own module's statements, so its own list
    // follows as usual.
    EXPECT_EQ(resent, list({"this.__name = \"Form1\";", "this.Form1__top=\"0px\";", "this.Form1__wid=\"640px\";",
                            "this.Form1__hei=\"480px\";", "document.title =\"\";", " this.button1__cap=\"\";",
                            " this.form2__cap=\"\";", "this.__name = \"Form2\";", "this.Form2__top=\"0px\";",
                            "this.Form2__wid=\"640px\";", "this.Form2__hei=\"480px\";",
                            "this.form2__button2__cap=\"\";"}));
    EXPECT_EQ(vnJsonStr(vnDiffActions(before, resent), "o", ""), " this.button1__cap=\"\"; this.form2__cap=\"\";");

    // The flags are back to true, so the blanks are gone and the list equals the first one again.
    const TJson normal = actions(&form);
    EXPECT_EQ(normal, before);
}

TEST_F(RenderTest, ActionResultsThatAreNotArraysAndFailingModules)
{
    TForm1 form;
    auto* b = vnCreate<TButton>(&form, &form, QStringLiteral("Button1"));
    setRecorder(b, R"({"raw":{"action":"not json"}})");
    // An answer that is no JSON array adds nothing, which leaves the form's own five statements.
    EXPECT_EQ(actions(&form).size(), 5u);
    setRecorder(b, R"({"actions":["a;",2]})");
    // An array item that is not a string is turned into text, so the number 2 arrives as "2".
    EXPECT_EQ(actions(&form).back(), "2");
    setRecorder(b, R"({"throw":"action"})");
    // Whatever a module throws, a std::runtime_error here or an int below, reaches the caller as
    // EVnRenderError.
    EXPECT_THROW(vnFormToActions(&form), EVnRenderError);
    setRecorder(b, R"({"throwint":"action"})");
    EXPECT_THROW(vnFormToActions(&form), EVnRenderError);
}
