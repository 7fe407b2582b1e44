// The input, button and layout controls (group boxes, radio groups, scroll boxes, spin edits,
// toggle switches, speed and bit buttons, shapes, card panels): what each property change sends,
// where children land in the page, and what each browser event does to the live control, values
// a browser must not send included (those change nothing and send the control's state again).
#include "vclsTestSupport.h"

#include <climits>
#include <functional>

namespace {

// Gives the page text in the form the checks below compare with, with its placeholders filled in.
QString pageOf(TCustomForm* AForm)
{
    return fillPlaceholders(vnFormToHtml(AForm));
}

// The page text from the element with the id to the end of its line.
QString lineOf(const QString& APage, const QString& AId)
{
    // The quotes belong to the search text, so an id matches only as a whole: "shape1" would not
    // be found inside a longer id such as "shape10".
    const qsizetype at = APage.indexOf(QLatin1String("id=\"") + AId + QLatin1Char('"'));
    // An element that is missing gives an empty text, on which the callers' contains checks fail
    // in the normal way.
    if (at < 0)
        return QString();
    // The result starts at the id attribute. What stands before it in the same tag, the tag's name
    // included, is not part of it.
    return APage.mid(at, APage.indexOf(QLatin1Char('\n'), at) - at);
}

} // namespace

// Takes one control per class and, for the card panel, also checks which module was found.
TEST_F(VclsTest, EveryInputClassHasItsModule)
{
    for (TComponent* c : std::initializer_list<TComponent*>{Form->GroupBox1, Form->RadioGroup1, Form->ScrollBox1,
                                                            Form->SpinEdit1, Form->ToggleSwitch1, Form->SpeedBold,
                                                            Form->BitBtnOK, Form->Shape1, Form->CardPanel})
        EXPECT_NE(vnFindRenderer(c), nullptr) << vnRendererName(c).toStdString();
    // A non-null result alone would also pass with some other module, so the name settles that the
    // card panel gets this one.
    EXPECT_EQ(vnFindRenderer(Form->CardPanel)->DllName, QStringLiteral("vntpanel__card.dll"));
}

// Decides whether a child lies inside its container from positions in the page text: the child
// must come after the container's opening, with no closing tag of the counted kinds between them.
TEST_F(VclsTest, ContainersHoldTheirChildren)
{
    const QString page = pageOf(Form);
    // Pairs the id of a container with the id of a child that must land inside it. The ids are in
    // lower case, as they appear in the page.
    for (const auto& [container, child] : std::initializer_list<std::pair<const char*, const char*>>{
             {"groupbox1", "grouplabel"}, {"scrollbox1", "scrolllabel"}, {"cardpanel", "cardlabel"}}) {
        SCOPED_TRACE(container);
        const qsizetype open = page.indexOf(QStringLiteral("id=\"%1\"").arg(QLatin1String(container)));
        const qsizetype inside = page.indexOf(QStringLiteral("id=\"%1\"").arg(QLatin1String(child)));
        // A missing id gives -1. Both assertions have to hold before the text between the two
        // positions means anything.
        ASSERT_GT(open, 0);
        ASSERT_GT(inside, open);
        // No element closes between the container and its child but the frame's own.
        const QString between = page.mid(open, inside - open);
        // One closing div or card here would mean that the container had ended before the child
        // began. The group box's own fieldset closes in this stretch, which is why that tag is not
        // counted.
        EXPECT_EQ(between.count(QLatin1String("</div>")) + between.count(QLatin1String("</el-card>")), 0)
            << between.toStdString();
    }
    // The group box's caption sits in the frame's top edge.
    EXPECT_TRUE(page.contains(QLatin1String(
        "<fieldset class=\"vngroupframe\"><legend v-show=\"groupbox1__cap!==''\">{{groupbox1__cap}}</legend></fieldset>")));
    EXPECT_TRUE(page.contains(QLatin1String("groupbox1__cap:\"Options\",")));
    // The scroll box scrolls both ways, framed.
    EXPECT_TRUE(page.contains(QLatin1String("overflow-x:auto;overflow-y:auto;border:1px solid #a0a0a0;")));
    // The radio group: one radio per item, the index as the radio's label.
    EXPECT_TRUE(page.contains(QLatin1String("<el-radio v-for=\"(vnitem, vnindex) in radiogroup1__items\"")));
    // The page starts with the items and the checked index as data. Later changes replace these
    // values through statements with the same names.
    EXPECT_TRUE(page.contains(QLatin1String("radiogroup1__items:[\"Small\",\"Medium\",\"Large\"],")));
    EXPECT_TRUE(page.contains(QLatin1String("radiogroup1__idx:0,")));
    // The event names the bound index as its value, so what reaches the server is a number such as
    // "2" and not the item's caption.
    EXPECT_TRUE(page.contains(QLatin1String("vnevent($event,'radiogroup1','this.radiogroup1__idx','onclick',123456789)")));
    // The frame's style reaches the page once for both classes.
    EXPECT_EQ(page.count(QLatin1String(".vngroupframe{")), 1);
}

// Shows which changes travel together. A radio group keeps its items and its index under separate
// names and sends only what really changed.
TEST_F(VclsTest, GroupStatements)
{
    // The group starts at index 0. Replacing the items by two others keeps 0 valid, so the index
    // must not be sent again. Setting index 7 with three items gives -1, no radio checked, and
    // raises no error. The scroll box and column rows look for pieces of a style, since these
    // properties have no name of their own.
    runStateCases(Form, {
        {"group caption", [](TForm1* f) { f->GroupBox1->SetCaption(QStringLiteral("选项 \"x\"")); },
         {QStringLiteral("this.groupbox1__cap=\"选项 \\\"x\\\"\";")}, {}},
        {"group disabled", [](TForm1* f) { f->GroupBox1->SetEnabled(false); },
         {QStringLiteral("this.groupbox1__ena=false;"), QStringLiteral("pointer-events:none;")}, {}},
        {"radio picked in code", [](TForm1* f) { f->RadioGroup1->SetItemIndex(2); },
         {QStringLiteral("this.radiogroup1__idx=2;")}, {QStringLiteral("radiogroup1__items")}},
        {"radio index outside the items", [](TForm1* f) { f->RadioGroup1->SetItemIndex(7); },
         {QStringLiteral("this.radiogroup1__idx=-1;")}, {}},
        {"radio items replaced", [](TForm1* f) { f->RadioGroup1->SetItems({QStringLiteral("A"), QStringLiteral("B")}); },
         {QStringLiteral("this.radiogroup1__items=[\"A\",\"B\"];")}, {QStringLiteral("radiogroup1__idx")}},
        {"radio items cut below the index",
         [](TForm1* f) {
             // The index is moved to 2 before the items are cut to one. Index 2 then names no item
             // and falls back to -1; with the starting index 0 this case would not show.
             f->RadioGroup1->SetItemIndex(2);
             f->RadioGroup1->SetItems({QStringLiteral("A")});
         },
         {QStringLiteral("this.radiogroup1__idx=-1;")}, {}},
        {"radio columns", [](TForm1* f) { f->RadioGroup1->SetColumns(3); }, {QStringLiteral("--vncols:3;")}, {}},
        {"scroll box without scrolling", [](TForm1* f) { f->ScrollBox1->SetAutoScroll(false); },
         {QStringLiteral("overflow-x:hidden;overflow-y:hidden;")}, {}},
        {"scroll box without frame", [](TForm1* f) { f->ScrollBox1->SetBorderStyle(bsNone); }, {},
         {QStringLiteral("border:1px solid #a0a0a0;")}},
    });
}

// In contrast to code, which may set an index outside the items and gets -1, an event with such an
// index is refused and the old index stays.
TEST_F(VclsTest, RadioGroupEvents)
{
    const auto group = [](TForm1* f) { return f->RadioGroup1; };
    // Shared by the refused rows and by the harmless ones. What tells them apart is the closing
    // true, which expects the state to be sent again.
    const auto unchanged = [](TForm1* f) {
        EXPECT_EQ(f->RadioGroup1->ItemIndex(), 0);
        EXPECT_EQ(f->Count("RadioGroup1.OnClick"), 0);
    };
    // Three items make 3 the first index past the end. 4294967297 is 2 to the power of 32 plus 1:
    // cut to 32 bits it would become 1, a valid item, so the size has to be checked before the
    // number is narrowed.
    runEventCases(Form, {
        {"a radio picked", group, "onclick", QStringLiteral("2"),
         [](TForm1* f) {
             EXPECT_EQ(f->RadioGroup1->ItemIndex(), 2);
             EXPECT_EQ(f->Count("RadioGroup1.OnClick"), 1);
         }},
        {"the checked radio again", group, "onclick", QStringLiteral("0"), unchanged},
        {"past the items", group, "onclick", QStringLiteral("3"), unchanged, true},
        {"negative", group, "onclick", QStringLiteral("-1"), unchanged, true},
        {"no number", group, "onclick", QStringLiteral("1x"), unchanged, true},
        {"empty", group, "onclick", QString(), unchanged, true},
        {"past int", group, "onclick", QStringLiteral("4294967297"), unchanged, true},
        {"disabled group takes nothing",
         [](TForm1* f) {
             // Index 1 is valid, so only the disabled state can stop it. The event is dropped
             // without the answer a refused value gets.
             f->RadioGroup1->SetEnabled(false);
             return f->RadioGroup1;
         },
         "onclick", QStringLiteral("1"), unchanged},
    });
}

// The spin edit starts at 5 with limits 0 and 10 and a step of 2.
TEST_F(VclsTest, SpinEditEvents)
{
    const auto spin = [](TForm1* f) { return f->SpinEdit1; };
    const auto unchanged = [](TForm1* f) {
        EXPECT_EQ(f->SpinEdit1->Value(), 5);
        EXPECT_EQ(f->Count("SpinEdit1.OnChange"), 0);
    };
    // The step does not restrict what is accepted: 10 cannot be reached from 5 in steps of 2, but
    // it lies inside the limits and is taken. Values outside are refused, not clamped as they are
    // when code sets them. An empty text must not be read as 0, which would be a valid value here.
    runEventCases(Form, {
        {"stepped", spin, "onchange", QStringLiteral("7"),
         [](TForm1* f) {
             EXPECT_EQ(f->SpinEdit1->Value(), 7);
             EXPECT_EQ(f->Count("SpinEdit1.OnChange"), 1);
         }},
        {"the limits are inside", spin, "onchange", QStringLiteral("10"),
         [](TForm1* f) { EXPECT_EQ(f->SpinEdit1->Value(), 10); }},
        {"the same value fires nothing", spin, "onchange", QStringLiteral("5"), unchanged},
        {"past MaxValue", spin, "onchange", QStringLiteral("11"), unchanged, true},
        {"below MinValue", spin, "onchange", QStringLiteral("-1"), unchanged, true},
        {"a fraction", spin, "onchange", QStringLiteral("6.5"), unchanged, true},
        {"no number", spin, "onchange", QStringLiteral("undefined"), unchanged, true},
        {"empty", spin, "onchange", QString(), unchanged, true},
        {"past int", spin, "onchange", QStringLiteral("99999999999"), unchanged, true},
        {"any int without limits",
         [](TForm1* f) {
             // MinValue is already 0, so setting MaxValue to 0 makes the two equal, and equal
             // limits mean no limits. The smallest int must then be accepted.
             f->SpinEdit1->SetMaxValue(0);
             return f->SpinEdit1;
         },
         "onchange", QStringLiteral("-2147483648"), [](TForm1* f) { EXPECT_EQ(f->SpinEdit1->Value(), INT_MIN); }},
        {"read-only",
         [](TForm1* f) {
             // The 6 is inside the limits, so the refusal can only come from the read-only state.
             f->SpinEdit1->SetReadOnly(true);
             return f->SpinEdit1;
         },
         "onchange", QStringLiteral("6"), unchanged, true},
    });
}

// The browser sends the state the switch should have, not a request to flip it. Sending "false"
// while it is off is therefore valid and does nothing.
TEST_F(VclsTest, ToggleSwitchEvents)
{
    const auto toggle = [](TForm1* f) { return f->ToggleSwitch1; };
    const auto unchanged = [](TForm1* f) {
        EXPECT_FALSE(f->ToggleSwitch1->IsOn());
        EXPECT_EQ(f->Count("ToggleSwitch1.OnClick"), 0);
    };
    // Only the words "true" and "false" are understood. "1", "on" and an empty text are refused,
    // because taking unknown words as false would hide a bad message behind an unchanged switch.
    runEventCases(Form, {
        {"flipped on", toggle, "onclick", QStringLiteral("true"),
         [](TForm1* f) {
             EXPECT_EQ(f->ToggleSwitch1->State(), tssOn);
             EXPECT_EQ(f->Count("ToggleSwitch1.OnClick"), 1);
         }},
        {"off while off fires nothing", toggle, "onclick", QStringLiteral("false"), unchanged},
        {"no boolean", toggle, "onclick", QStringLiteral("1"), unchanged, true},
        {"another word", toggle, "onclick", QStringLiteral("on"), unchanged, true},
        {"empty", toggle, "onclick", QString(), unchanged, true},
        {"read-only",
         [](TForm1* f) {
             // The switch is read-only but still enabled, so the event is answered with the state
             // again. A disabled control would not answer that way.
             f->ToggleSwitch1->SetReadOnly(true);
             return f->ToggleSwitch1;
         },
         "onclick", QStringLiteral("true"), unchanged, true},
    });
}

// A speed button's click carries no state. Whether the button ends up down is worked out on the
// server from its group, AllowAllUp and the state before the click.
TEST_F(VclsTest, ButtonEvents)
{
    runEventCases(Form, {
        {"a grouped button goes down, its neighbour up", [](TForm1* f) { return f->SpeedRight; }, "onclick", QString(),
         [](TForm1* f) {
             // SpeedLeft starts down, so pressing SpeedRight has to release it; within a group at
             // most one button is down.
             EXPECT_TRUE(f->SpeedRight->Down());
             EXPECT_FALSE(f->SpeedLeft->Down());
             EXPECT_EQ(f->Count("SpeedRight.OnClick"), 1);
         }},
        {"the down one stays down without AllowAllUp", [](TForm1* f) { return f->SpeedLeft; }, "onclick", QString(),
         [](TForm1* f) {
             // Clicking the button that is already down does not release it, because its group
             // must keep one button down. The handler still runs, since it was a real click.
             EXPECT_TRUE(f->SpeedLeft->Down());
             EXPECT_EQ(f->Count("SpeedLeft.OnClick"), 1);
         }},
        {"with AllowAllUp a second click lets it up",
         [](TForm1* f) {
             // The button is pressed in code first, so that the click is the second one and can
             // release it.
             f->SpeedItalic->SetDown(true);
             return f->SpeedItalic;
         },
         "onclick", QString(),
         [](TForm1* f) {
             // Both buttons being up is a state that only AllowAllUp permits. Letting one up must
             // not press the other.
             EXPECT_FALSE(f->SpeedItalic->Down());
             EXPECT_FALSE(f->SpeedBold->Down());
         }},
        {"a button without group springs back", [](TForm1* f) { return f->SpeedPlain; }, "onclick", QString(),
         [](TForm1* f) {
             // Without a group there is no state to keep: the click runs its handler and the
             // button is up again.
             EXPECT_FALSE(f->SpeedPlain->Down());
             EXPECT_EQ(f->Count("SpeedPlain.OnClick"), 1);
         }},
        {"a disabled speed button takes nothing",
         [](TForm1* f) {
             f->SpeedRight->SetEnabled(false);
             return f->SpeedRight;
         },
         "onclick", QString(),
         [](TForm1* f) {
             EXPECT_FALSE(f->SpeedRight->Down());
             EXPECT_EQ(f->Count("SpeedRight.OnClick"), 0);
         }},
        {"bit button click", [](TForm1* f) { return f->BitBtnOK; }, "onclick", QStringLiteral("OK"),
         [](TForm1* f) {
             EXPECT_EQ(f->Count("BitBtnOK.OnClick"), 1);
             // The click also hands over the button's modal result, which is how a dialog learns
             // which button ended it.
             EXPECT_EQ(f->BitBtnOK->ModalResult(), mrOk);
         }},
    });
}
// Checks how the input controls first appear: which attributes are bound to data, and what values
// that data starts with.
TEST_F(VclsTest, InputControlsInThePage)
{
    const QString page = pageOf(Form);
    // The spin edit: limits, step and whole numbers in the browser too.
    const QString spin = lineOf(page, QStringLiteral("spinedit1"));
    // Limits and step are bound to names and not written as numbers, so a later statement can
    // change them without a new page. The zero precision keeps fractions from being typed, which
    // the event would refuse anyway.
    EXPECT_TRUE(spin.contains(QLatin1String("v-model=\"spinedit1__val\" :min=\"spinedit1__min\" :max=\"spinedit1__max\" "
                                            ":step=\"spinedit1__inc\" :precision=\"0\"")))
        << spin.toStdString();
    // Each entry includes its closing comma, so 5 cannot be matched by the start of a longer
    // number such as 50.
    for (const char* entry : {"spinedit1__val:5,", "spinedit1__min:0,", "spinedit1__max:10,", "spinedit1__inc:2,"})
        EXPECT_TRUE(page.contains(QLatin1String(entry))) << entry;
    // The switch posts its new state as a click; the captions come from StateCaptions.
    EXPECT_TRUE(page.contains(QLatin1String("vnevent($event,'toggleswitch1','this.toggleswitch1__on','onclick',123456789)")));
    EXPECT_TRUE(page.contains(QLatin1String("toggleswitch1__capon:\"On\",")));
    EXPECT_TRUE(page.contains(QLatin1String("toggleswitch1__capoff:\"Off\",")));
    // Speed buttons show Down; a flat one says so in its class.
    EXPECT_TRUE(page.contains(QLatin1String(":class=\"{'is-down':speedleft__down}\"")));
    // SpeedLeft is already down when the page is made, and the class binding turns this value into
    // the pressed look.
    EXPECT_TRUE(page.contains(QLatin1String("speedleft__down:true,")));
    // The bit button: its kind's icon and caption, and Default from bkOK.
    const QString ok = lineOf(page, QStringLiteral("bitbtnok"));
    EXPECT_TRUE(ok.contains(QLatin1String(":icon=\"bitbtnok__icon\"")));
    EXPECT_TRUE(ok.contains(QLatin1String("type=\"primary\"")));
    EXPECT_TRUE(page.contains(QLatin1String("bitbtnok__cap:\"OK\",")));
    // The icon is kept as data because a change of Kind has to replace it later, together with the
    // caption.
    EXPECT_TRUE(page.contains(QLatin1String("bitbtnok__icon:\"el-icon-check\",")));
    // The shape's figure; the card's header from the caption.
    EXPECT_TRUE(lineOf(page, QStringLiteral("shape1")).contains(QLatin1String("<div class=\"vnshapefig\" :style=\"shape1__fig\"></div>")));
    EXPECT_TRUE(lineOf(page, QStringLiteral("cardpanel")).contains(QLatin1String(":header=\"cardpanel__cap\" shadow=\"always\"")));
    EXPECT_TRUE(page.contains(QLatin1String("cardpanel__cap:\"Card\",")));
}

// Covers changes made in code. Here a value out of range is adjusted, while the same value from a
// browser is refused.
TEST_F(VclsTest, InputControlStatements)
{
    // SetValue(99) is clamped to 10. The circle's diameter is the box's shorter side: 40 in a box
    // of 80 by 40, so the left edge is (80 - 40) / 2 = 20 and the top is 0. In "&Save && close"
    // the single ampersand marks a shortcut and disappears, while the double one is shown as one.
    // A button without a group ignores SetDown, so no statement may appear.
    runStateCases(Form, {
        {"spin value", [](TForm1* f) { f->SpinEdit1->SetValue(9); }, {QStringLiteral("this.spinedit1__val=9;")}, {}},
        {"spin value clamped to the limits", [](TForm1* f) { f->SpinEdit1->SetValue(99); },
         {QStringLiteral("this.spinedit1__val=10;")}, {}},
        {"spin without limits", [](TForm1* f) { f->SpinEdit1->SetMaxValue(0); },
         {QStringLiteral("this.spinedit1__min=-2147483648;"), QStringLiteral("this.spinedit1__max=2147483647;")}, {}},
        {"spin read-only", [](TForm1* f) { f->SpinEdit1->SetReadOnly(true); }, {QStringLiteral("this.spinedit1__ro=true;")},
         {}},
        {"switch on", [](TForm1* f) { f->ToggleSwitch1->SetState(tssOn); }, {QStringLiteral("this.toggleswitch1__on=true;")},
         {}},
        {"switch captions",
         [](TForm1* f) {
             // StateCaptions gives access to the captions in place, so no setter sees this change.
             // It still has to be sent, each caption under its own name.
             f->ToggleSwitch1->StateCaptions().CaptionOn = QStringLiteral("开");
             f->ToggleSwitch1->StateCaptions().CaptionOff = QStringLiteral("关");
         },
         {QStringLiteral("this.toggleswitch1__capon=\"开\";"), QStringLiteral("this.toggleswitch1__capoff=\"关\";")}, {}},
        {"switch captions hidden", [](TForm1* f) { f->ToggleSwitch1->SetShowStateCaption(false); },
         {QStringLiteral("this.toggleswitch1__capon=\"\";")}, {}},
        {"switch colours", [](TForm1* f) {
             // The thumb colour goes out as the colour for on. A frame colour of clNone means no
             // colour of its own, so no statement for the off colour is expected.
             f->ToggleSwitch1->SetThumbColor(clGreen);
             f->ToggleSwitch1->SetFrameColor(clNone);
         },
         {QStringLiteral("this.toggleswitch1__oncol=\"#008000\";")}, {QStringLiteral("toggleswitch1__offcol")}},
        {"speed button pressed in code releases its group", [](TForm1* f) { f->SpeedRight->SetDown(true); },
         {QStringLiteral("this.speedright__down=true;"), QStringLiteral("this.speedleft__down=false;")}, {}},
        {"a button without group never stays down", [](TForm1* f) { f->SpeedPlain->SetDown(true); }, {},
         {QStringLiteral("speedplain__down")}},
        {"bit button kind", [](TForm1* f) { f->BitBtnOK->SetKind(bkNo); },
         {QStringLiteral("this.bitbtnok__cap=\"No\";"), QStringLiteral("this.bitbtnok__icon=\"el-icon-circle-close\";")}, {}},
        {"bit button caption of its own, ampersands as shown",
         [](TForm1* f) { f->BitBtnOK->SetCaption(QStringLiteral("&Save && close")); },
         {QStringLiteral("this.bitbtnok__cap=\"Save & close\";")}, {QStringLiteral("bitbtnok__icon")}},
        {"circle in the middle of the box", [](TForm1* f) { f->Shape1->SetShape(stCircle); },
         {QStringLiteral("left:20px;top:0px;width:40px;height:40px;border-radius:50%;")}, {}},
        {"round rectangle", [](TForm1* f) { f->Shape1->SetShape(stRoundRect); },
         {QStringLiteral("width:100%;height:100%;border-radius:10px;")}, {}},
        {"brush and pen",
         [](TForm1* f) {
             // Brush and pen are also changed in place. Four separate edits end up in one style
             // text, with the brush as background and the pen's width, style and colour as border.
             f->Shape1->Brush().Color = clRed;
             f->Shape1->Pen().Color = clBlue;
             f->Shape1->Pen().Width = 3;
             f->Shape1->Pen().Style = psDot;
         },
         {QStringLiteral("background:#FF0000;border:3px dotted #0000FF;")}, {}},
        {"clear brush and pen",
         [](TForm1* f) {
             // A clear style wins over the colour and width that the brush and pen still hold, so
             // neither of these may show in the text.
             f->Shape1->Brush().Style = bsClear;
             f->Shape1->Pen().Style = psClear;
         },
         {QStringLiteral("background:transparent;border:none;")}, {}},
        {"hatched brush", [](TForm1* f) { f->Shape1->Brush().Style = bsCross; },
         {QStringLiteral("repeating-linear-gradient(0deg,#FFFFFF 0 1px,transparent 1px 8px),"
                         "repeating-linear-gradient(90deg,")},
         {}},
        {"card caption", [](TForm1* f) { f->CardPanel->SetCaption(QStringLiteral("卡片")); },
         {QStringLiteral("this.cardpanel__cap=\"卡片\";")}, {}},
        {"card without header", [](TForm1* f) { f->CardPanel->SetShowCaption(false); },
         {QStringLiteral("this.cardpanel__cap=\"\";")}, {}},
    });
}
