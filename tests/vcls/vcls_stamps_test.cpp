// Updates that keep the marks of unchanged controls: two copies of the form take the same
// changes, one is collected keeping what did not change, the other whole, and every update must be
// the same text. The changes include those no setter sees (fonts changed in place, a kept
// reference to a font), renames, resend requests, new and freed controls, and statements that move.
// Also the kit's event reader, which reads a message without building a document.
#include "vclsTestSupport.h"
#include "vnVclsKit.h"

#include <QRegularExpression>

#include <functional>
#include <map>

namespace {

// Window handles differ between the two copies (sub-forms name theirs in full names).
std::string sameHandles(std::string AText)
{
    static const QRegularExpression handle(QStringLiteral("[0-9]{9,}"));
    return QString::fromStdString(AText).replace(handle, QStringLiteral("H")).toStdString();
}

class TFormPair
{
public:
    TFormPair() : FKept(new TForm1), FWhole(new TForm1)
    {
        FKeptBefore = settled(*FKept, nullptr);
        FWholeBefore = settled(*FWhole, nullptr);
    }
    ~TFormPair()
    {
        delete FKept;
        delete FWhole;
    }

    // Applies the change to both copies; the update of the copy that keeps marks, after checking
    // that it equals the whole one's. AKeptLines gets the number of lines that kept their marks.
    std::string Update(const std::function<void(TForm1*)>& AChange, size_t* AKeptLines = nullptr)
    {
        AChange(FKept);
        AChange(FWhole);
        TVNActionList kept;
        vnCollectActionsInto(FKept, kept, &FKeptBefore);
        const TVNActionMarks keptSettled = vnSettledActionMarks(kept);
        if (AKeptLines)
            *AKeptLines = size_t(std::count(kept.Kept.begin(), kept.Kept.end(), true));
        const std::string keptScript = vnDiffScript(FKeptBefore, kept);
        FKeptBefore = keptSettled;

        TVNActionList whole;
        vnCollectActionsInto(FWhole, whole, nullptr);
        const std::string wholeScript = vnDiffScript(FWholeBefore, whole);
        FWholeBefore = vnSettledActionMarks(whole);

        EXPECT_EQ(sameHandles(keptScript), sameHandles(wholeScript));
        EXPECT_EQ(FKeptBefore.Marks.size(), FWholeBefore.Marks.size());
        return keptScript;
    }

private:
    static TVNActionMarks settled(TForm1& AForm, const TVNActionMarks* AEarlier)
    {
        TVNActionList list;
        vnCollectActionsInto(&AForm, list, AEarlier);
        return vnSettledActionMarks(list);
    }

    TForm1* FKept;
    TForm1* FWhole;
    TVNActionMarks FKeptBefore;
    TVNActionMarks FWholeBefore;
};

} // namespace

// A font is compared by value at every collection once it was handed out for writing; building
// the page, collecting and reading the published property must not hand out any.
TEST_F(VclsTest, PagesCollectionsAndPropertyReadsHandOutNoFont)
{
    TForm1 form;
    (void)vnFormToHtml(&form);
    (void)vnCollectActions(&form);
    for (TComponent* component : form.Components())
        if (auto* control = qobject_cast<TControl*>(component)) {
            (void)control->property("Font");
            EXPECT_FALSE(control->FontHandedOut()) << control->Name().toStdString();
        }
    EXPECT_FALSE(form.FontHandedOut());
    (void)form.Font();
    EXPECT_TRUE(form.FontHandedOut());
}

TEST_F(VclsTest, AnUnchangedControlKeepsItsMarksAndTheUpdateStaysTheSame)
{
    TFormPair pair;
    size_t keptLines = 0;
    EXPECT_EQ(pair.Update([](TForm1*) {}, &keptLines).find("label1"), std::string::npos);
    EXPECT_GT(keptLines, 0u) << "no control kept its marks: every control was asked again";

    const std::string update =
        pair.Update([](TForm1* f) { f->Label1->SetCaption(QStringLiteral("Hello")); }, &keptLines);
    EXPECT_NE(update.find("this.label1__cap=\"Hello\";"), std::string::npos) << update;
    EXPECT_GT(keptLines, 0u);
}

TEST_F(VclsTest, ChangesNoSetterSeesStillReachTheUpdate)
{
    TFormPair pair;
    std::map<TForm1*, TFont*> keptFonts;  // references an application kept, used later
    std::map<TForm1*, QStringList*> keptLists;
    const struct
    {
        const char* Name;
        std::function<void(TForm1*)> Change;
        const char* Expected;  // a text the update holds; empty: nothing to look for
    } steps[] = {
        {"font changed in place", [](TForm1* f) { f->Label1->Font().Color = clRed; }, "color:#FF0000"},
        {"parent font changed in place, child with ParentFont",
         [](TForm1* f) { f->Panel1->Font().Size = 20; }, "this.panellabel__sty="},
        {"form font changed in place", [](TForm1* f) { f->Font().Style << fsItalic; }, "font-style:italic"},
        {"parent font set, child following it",
         [](TForm1* f) {
             TFont big;
             big.Size = 30;
             f->Panel1->SetFont(big);
         },
         "this.panellabel__sty="},
        {"font reference kept", [&](TForm1* f) { keptFonts[f] = &f->Button1->Font(); }, ""},
        {"kept font reference used later", [&](TForm1* f) { keptFonts[f]->Style << fsUnderline; }, "underline"},
        {"parent font reference kept", [&](TForm1* f) { keptFonts[f] = &f->Panel1->Font(); }, ""},
        {"kept parent font reference used later, child following it", [&](TForm1* f) { keptFonts[f]->Size = 25; },
         "this.panellabel__sty="},
        {"resend asked for", [](TForm1* f) { f->Edit1->SetParentCustomHint(false); }, " this.edit1__val="},
        {"after the resend", [](TForm1*) {}, ""},
        {"control renamed", [](TForm1* f) { f->CheckBox1->SetName(QStringLiteral("CheckBoxR")); }, "checkboxr__"},
        {"control added", [](TForm1* f) { vnCreate<TLabel>(f, f, QStringLiteral("LateLabel"))->SetCaption("late"); }, ""},
        {"control freed", [](TForm1* f) { delete f->RadioButton2; f->RadioButton2 = nullptr; }, ""},
        {"sub-form grows: later statements move",
         [](TForm1* f) { vnCreate<TLabel>(f->Form2, f->Form2, QStringLiteral("SubLabel"))->SetCaption("sub"); }, ""},
        {"a control after the moved ones changes", [](TForm1* f) { f->Button1->SetCaption(QStringLiteral("Go")); },
         "this.button1__cap=\"Go\";"},
        {"control moved to another parent", [](TForm1* f) { f->Label1->SetParent(f->Panel1); }, ""},
        {"memo lines changed in place", [](TForm1* f) { f->Memo1->Lines().append(QStringLiteral("typed")); }, "typed"},
        {"combo items changed in place", [](TForm1* f) { f->ComboBox1->Items().append(QStringLiteral("late item")); },
         "late item"},
        {"list box items reference kept", [&](TForm1* f) { keptLists[f] = &f->ListBox1->Items(); }, ""},
        {"kept list box items reference used later", [&](TForm1* f) { keptLists[f]->prepend(QStringLiteral("first")); },
         "first"},
        {"list box item changed in place", [](TForm1* f) { f->ListBox1->Items()[0].append(QStringLiteral("!")); },
         "first!"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        const std::string update = pair.Update(step.Change);
        if (*step.Expected)
            EXPECT_NE(update.find(step.Expected), std::string::npos) << update;
    }
}

// A collection keeps one copy of each font in force it met, up to a bound; past the bound a
// control with a new font is asked on every event, and changes made in place still show.
TEST_F(VclsTest, FontsPastThePoolsBoundStillReachTheUpdate)
{
    TFormPair pair;
    for (int size = 1000; size < 1000 + 3 * 4200; size += 3) {
        const std::string update = pair.Update([size](TForm1* f) { f->Label1->Font().Size = size; });
        ASSERT_NE(update.find("this.label1__sty="), std::string::npos) << size << ": " << update;
    }
    pair.Update([](TForm1* f) { f->Button1->Font().Size = 77; });
    const std::string update = pair.Update([](TForm1* f) { f->Button1->Font().Size = 78; });
    EXPECT_NE(update.find("this.button1__sty="), std::string::npos) << update;
}

TEST_F(VclsTest, EveryFormStateGivesTheSameUpdateWhenMarksAreKept)
{
    TFormPair pair;
    for (const TVclsFormState& state : vclsFormStates()) {
        SCOPED_TRACE(state.first);
        pair.Update(state.second);
        pair.Update([](TForm1*) {});
    }
}

// The event reader of the kit takes "e" and "v" without building a document; for every text it
// must read what the document gives.
TEST(VclsEventReader, ReadsWhatTheDocumentGives)
{
    const auto byDocument = [](const QString& AData) {
        const TJson message = vnTextToJson(AData);
        return std::make_pair(vnJsonValueText(vnJsonGet(message, "e")).toLower(),
                              vnUnescape(vnJsonValueText(vnJsonGet(message, "v"))));
    };
    QString deep;
    for (int i = 0; i < 200; ++i)
        deep += QStringLiteral("{\"a\":");
    const QStringList texts = {
        QStringLiteral(R"({"m":"event","i":1,"c":"button1","v":"Button1","e":"onclick"})"),
        QStringLiteral(R"({"e":"OnChange","v":"a%20b%u4E2D"})"),
        QStringLiteral(R"({"e":"onchange","v":12.5})"),
        QStringLiteral(R"({"e":"onchange","v":null})"),
        QStringLiteral(R"({"e":"onchange","v":true})"),
        QStringLiteral(R"({"e":"onchange","v":{"x":[1,2]}})"),
        QStringLiteral(R"({"e":"onchange","v":["a"]})"),
        QStringLiteral(R"({"e":"onclick","e":"ondblclick","v":"x","v":7})"),
        QStringLiteral(R"({"x":{"e":"inner","v":"inner"},"e":"outer"})"),
        QStringLiteral(R"({"E":"OnClick","V":"Upper"})"),
        QStringLiteral(R"({"v":"first","V":"other spelling","v":"again"})"),
        QStringLiteral(R"({"V":"first","v":12})"),
        QStringLiteral(R"({"e":"onclick","V":12.5})"),
        QStringLiteral(R"([{"e":"onclick"}])"),
        QStringLiteral(R"("e")"),
        QStringLiteral(R"({"e":"onclick")"),
        QStringLiteral(R"({"e":"on\u0063lick","v":"\ud83d\ude00"})"),
        QString(),
        deep + QStringLiteral("1") + QString(200, QLatin1Char('}')),
        QStringLiteral("{\"e\":\"onclick\"} trailing"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(80).toStdString());
        const TVNEventMessage read = vnReadEvent(text);
        const auto expected = byDocument(text);
        EXPECT_EQ(read.Event, expected.first);
        EXPECT_EQ(read.Value, expected.second);
    }
}
