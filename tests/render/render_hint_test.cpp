// The hint document helpers, control names, form lookup and class tests.
#include "renderTestSupport.h"

// Each case writes one key three ways: into the starting hint, again into its own result, and into
// a hint that was replaced in between. A member whose name differs only in case is dropped and the
// caller's spelling is kept, so writing "a" into {"A":1,"b":2} gives {"b":2,"a":"x"}. A hint that
// is empty, plain text or an array gives way to a new object.
TEST(RenderHint, SetHintPropMovesTheKeyLast)
{
    struct Case { const char* hint; const char* key; TJson value; const char* result; };
    const Case cases[] = {
        {R"({"a":1,"b":2})", "a", 3, R"({"b":2,"a":3})"},
        {R"({"A":1,"b":2})", "a", "x", R"({"b":2,"a":"x"})"},
        {"", "k", TJson::array({1}), R"({"k":[1]})"},
        {"plain text", "k", nullptr, R"({"k":null})"},
        {"[1,2]", "k", true, R"({"k":true})"},
        // Already the last member: the text is still written back compact, and a member of the
        // same name in another case still goes.
        {R"({ "b" : 2, "a" : 3 })", "a", 3, R"({"b":2,"a":3})"},
        {R"({"A":1,"a":3})", "a", 3, R"({"a":3})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        TLabel label;
        label.SetHint(c.hint);
        vnSetHintProp(&label, c.key, c.value);
        EXPECT_EQ(label.Hint(), c.result);
        // Writing the same again (as every event to the same control does) changes nothing.
        vnSetHintProp(&label, c.key, c.value);
        EXPECT_EQ(label.Hint(), c.result);
        // A text seen before but changed by someone else in between is read afresh.
        label.SetHint(R"({"other":1})");
        // A result remembered from the first write would lose "other" here. No case uses "other"
        // as its key, so both members must be present afterwards.
        vnSetHintProp(&label, c.key, c.value);
        TJson expected = TJson::object();
        expected["other"] = 1;
        expected[c.key] = c.value;
        EXPECT_EQ(vnHintDoc(&label), expected) << label.Hint().toStdString();
        // Going back to the starting text must give the first result again, with nothing left over
        // from the text in between.
        label.SetHint(c.hint);
        vnSetHintProp(&label, c.key, c.value);
        EXPECT_EQ(label.Hint(), c.result);
    }
}

// Controls whose hints come to read the same share one text, and a change to one of them leaves
// the others as they were.
TEST(RenderHint, HintsThatReadTheSameShareOneText)
{
    TLabel first;
    TLabel second;
    first.SetHint(QStringLiteral(R"({"a":1})"));
    // Built at run time, unlike the literal above, so the two equal hints start in separate
    // buffers.
    second.SetHint(QString::fromUtf8(R"({"a":1})"));
    vnSetHintProp(&first, "b", 2);
    vnSetHintProp(&second, "b", 2);
    EXPECT_EQ(second.Hint(), R"({"a":1,"b":2})");
    // Compares addresses, not characters; constData() does not detach, so the check itself cannot
    // split the shared text.
    EXPECT_EQ(first.Hint().constData(), second.Hint().constData());
    vnSetHintProp(&second, "b", 3);
    EXPECT_EQ(first.Hint(), R"({"a":1,"b":2})");
    EXPECT_EQ(second.Hint(), R"({"a":1,"b":3})");
}

TEST(RenderHint, ValuesAttrAndStyle)
{
    TLabel label;
    label.SetHint("not json");
    EXPECT_EQ(vnHintValue(&label, "a"), "");
    EXPECT_EQ(vnHintDoc(&label), TJson::object());
    label.SetHint(R"({"S":"text","n":5,"z":null,"vnattr":"x=1","vnstyle":"color:red;"})");
    // The lookup ignores case: "s" finds the member "S".
    EXPECT_EQ(vnHintValue(&label, "s"), "text");
    EXPECT_EQ(vnHintValue(&label, "n"), "5");
    // A null member and a missing one both read as empty text, so a caller cannot tell them apart
    // here.
    EXPECT_EQ(vnHintValue(&label, "z"), "");
    EXPECT_EQ(vnHintValue(&label, "missing"), "");
    const TJson doc = vnHintDoc(&label);
    // The attribute text comes with a leading space, so it can follow a tag name directly; without
    // the member there is no stray space.
    EXPECT_EQ(vnHintAttr(doc), " x=1");
    EXPECT_EQ(vnHintStyle(doc), "color:red;");
    EXPECT_EQ(vnHintAttr(TJson::object()), "");
    EXPECT_EQ(vnHintStyle(TJson::object()), "");
}

// Pieces end at ";" and split at their first "=", so "b=x=y" has the value "x=y". Names are
// trimmed, values are not. A piece without "=" becomes a value with an empty name, but only when a
// ";" ends it: "x;y" keeps x and drops y, while "x; y;" keeps both.
TEST(RenderHint, CookieHeaders)
{
    struct Case { const char* header; const char* cookies; };
    const Case cases[] = {
        {"a=1; b=x=y", R"([{"name":"a","value":"1"},{"name":"b","value":"x=y"}])"},
        {"abc", "[]"},
        {"", "[]"},
        {"x;y", R"([{"name":"","value":"x"}])"},
        {"x; y;", R"([{"name":"","value":"x"},{"name":"","value":" y"}])"},
        {" sid = 7 ;lang=zh", R"([{"name":"sid","value":" 7 "},{"name":"lang","value":"zh"}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        TForm1 form;
        form.SetHint(R"({"keep":1,"_cookies":[{"name":"old","value":"1"}],"after":2})");
        vnSetCookies(&form, c.header);
        const TJson doc = vnHintDoc(&form);
        EXPECT_EQ(vnJsonToText(vnJsonGet(doc, "_cookies")), c.cookies);
        EXPECT_EQ(vnJsonInt(doc, "keep", 0), 1);
        EXPECT_EQ(doc.begin().key(), "keep");
        // The new list takes the place of the old one; had it moved to the end, "after" would be
        // second.
        EXPECT_EQ((++doc.begin()).key(), "_cookies");
    }
}

TEST(RenderNames, OwnerPrefixAndFullName)
{
    TForm1 main;
    auto* edit1 = vnCreate<TEdit>(&main, &main, QStringLiteral("Edit1"));
    auto* sub = new TForm2(&main);
    // Same name as the main form's edit; only the owner's prefix keeps the two full names apart.
    // The prefix keeps its case, the full name is lowercased.
    auto* subEdit = vnCreate<TEdit>(sub, sub, QStringLiteral("Edit1"));
    TEdit loose;
    loose.SetName("Edit9");

    EXPECT_EQ(vnOwnerPrefix(edit1), "");
    EXPECT_EQ(vnFullName(edit1), "edit1");
    EXPECT_EQ(vnOwnerPrefix(subEdit), "Form2__");
    EXPECT_EQ(vnFullName(subEdit), "form2__edit1");
    EXPECT_EQ(vnOwnerPrefix(&loose), "");
    EXPECT_EQ(vnFullName(&loose), "edit9");
    EXPECT_EQ(vnFullName(sub), "form2");
    EXPECT_EQ(vnFullName(&main), "form1");
}

TEST(RenderForms, FindFormByHandle)
{
    auto* first = new TForm1;
    auto* second = new TForm2;
    EXPECT_EQ(vnFindForm(first->Handle()), first);
    EXPECT_EQ(vnFindForm(second->Handle()), second);
    EXPECT_EQ(vnFindForm(-first->Handle()), nullptr);
    EXPECT_EQ(vnFindForm(-1), nullptr);
    // The handle is read before the delete, since the form cannot be asked afterwards.
    const qint64 gone = second->Handle();
    delete second;
    EXPECT_EQ(vnFindForm(gone), nullptr);
    // A panel has a handle too, but the lookup answers for forms only.
    TPanel panel;
    EXPECT_EQ(vnFindForm(panel.Handle()), nullptr);
    delete first;
}

TEST(RenderClasses, FormWindowedAndPublishedTests)
{
    TForm1 form;
    TPanel panel;
    TLabel label;
    TTimer timer;
    TWinControl bare;
    // Its parent class is TEdit, so an application's own subclass still counts as windowed.
    TMyEdit own;
    EXPECT_TRUE(vnIsForm(&form));
    EXPECT_FALSE(vnIsForm(&panel));
    EXPECT_TRUE(vnIsWindowed(&form));
    EXPECT_TRUE(vnIsWindowed(&panel));
    EXPECT_TRUE(vnIsWindowed(&own));
    EXPECT_FALSE(vnIsWindowed(&label));
    EXPECT_FALSE(vnIsWindowed(&timer));
    // The walk starts at the parent class: TWinControl itself meets TControl first.
    EXPECT_FALSE(vnIsWindowed(&bare));
    EXPECT_TRUE(vnHasProp(&form, "WindowMenu"));
    EXPECT_FALSE(vnHasProp(&panel, "WindowMenu"));
    EXPECT_TRUE(vnHasProp(&label, "HelpKeyword"));
    EXPECT_FALSE(vnHasProp(&timer, "HelpKeyword"));
    EXPECT_FALSE(vnHasProp(&timer, "NoSuchProperty"));
}
