// The controls demo: one form with every standard control, each wired to a handler that shows
// what happened, so a visitor (and the browser test) can see the whole road from click to update.
#include "vnBase.h"
#include "vnVcl.h"
#include "vorna/vnApp.h"
#include "vorna/vnPageRequests.h"

namespace {

// Pairs the text a colour has in ComboBox1 with the value Panel1 is painted in. Keeping both in
// one entry means a list position is enough to find the colour, with no lookup by name.
struct TNamedColour
{
    const char* Name;
    TColor Colour;
};

// The order here is the order of the items in ComboBox1, and its handler uses the item index
// directly as the array index: picking "Blue" gives index 3 and so kColours[3]. Entry 0 is also
// the panel's first colour, so if another colour moves to the front, the start text of LabelColour
// has to change with it.
const TNamedColour kColours[] = {
    {"Light blue", vnRGB(0xD9, 0xEC, 0xFF)},
    {"Red", clRed},
    {"Green", clGreen},
    {"Blue", clBlue},
    {"Yellow", clYellow},
    {"Silver", clSilver},
};

} // namespace

class TForm1 : public TForm
{
    Q_OBJECT

public:
    // Builds the whole form in one pass. The handlers capture the form and read its members when
    // they run, not when they are assigned, so a handler may name a control that is created
    // further down, as CheckBox1 does with Panel1.
    explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner)
    {
        SetName(QStringLiteral("Form1"));
        SetCaption(QStringLiteral("Vorna controls"));
        SetBounds(0, 0, 760, 560);
        SetColor(clWhite);
        VertScrollBar().Visible = false;

        LabelTitle = label(QStringLiteral("LabelTitle"), 24, 16, QStringLiteral("Vorna controls"));
        LabelTitle->Font().Size = 16;
        LabelTitle->Font().Style << fsBold;
        LabelHello = label(QStringLiteral("LabelHello"), 300, 22, QStringLiteral("你好，Vorna"));
        LabelHello->Font().Size = 14;
        LabelHello->Font().Color = clNavy;
        LabelHome = label(QStringLiteral("LabelHome"), 560, 26, QStringLiteral("Back to the start page"));
        LabelHome->Font().Color = clBlue;
        LabelHome->Font().Style << fsUnderline;
        LabelHome->SetCursor(-21);  // hand
        // Leaving for another page is done by the browser, so the handler only queues a script for
        // it; the form itself is not closed or changed here.
        LabelHome->OnClick = [this](TObject*) { vnQueueScript(this, QStringLiteral("this.ToWebsite('/','');")); };

        Button1 = vnCreate<TButton>(this, this, QStringLiteral("Button1"));
        Button1->SetBounds(24, 70, 120, 30);
        Button1->SetCaption(QStringLiteral("Click me"));
        LabelButton = label(QStringLiteral("LabelButton"), 160, 77, QStringLiteral("Not clicked yet"));
        // The count is raised before the text is made, so the first click shows "Button clicked 1
        // time" and the second "Button clicked 2 times".
        Button1->OnClick = [this](TObject*) {
            ++FClicks;
            LabelButton->SetCaption(QStringLiteral("Button clicked %1 time%2").arg(FClicks).arg(FClicks == 1 ? "" : "s"));
        };

        Edit1 = vnCreate<TEdit>(this, this, QStringLiteral("Edit1"));
        Edit1->SetBounds(24, 116, 200, 28);
        Edit1->SetTextHint(QStringLiteral("Type, then press Enter"));
        LabelEcho = label(QStringLiteral("LabelEcho"), 240, 122, QStringLiteral("You typed: (nothing)"));
        // The label is rebuilt from the full text on each change. An edit that has been emptied
        // leaves "You typed: " with nothing behind it; "(nothing)" is just the start text.
        Edit1->OnChange = [this](TObject*) { LabelEcho->SetCaption(QStringLiteral("You typed: ") + Edit1->Text()); };

        Memo1 = vnCreate<TMemo>(this, this, QStringLiteral("Memo1"));
        Memo1->SetBounds(24, 160, 200, 90);
        // These three lines are added before OnChange is assigned, so the handler does not count
        // them. The "3 lines" in LabelMemo is written by hand and must match the number of lines
        // here.
        Memo1->Lines() << QStringLiteral("A memo keeps lines.") << QStringLiteral("Edit them and click")
                       << QStringLiteral("outside the box.");
        LabelMemo = label(QStringLiteral("LabelMemo"), 240, 166, QStringLiteral("Memo: 3 lines"));
        Memo1->OnChange = [this](TObject*) {
            LabelMemo->SetCaption(QStringLiteral("Memo: %1 lines").arg(Memo1->Lines().size()));
        };

        CheckBox1 = vnCreate<TCheckBox>(this, this, QStringLiteral("CheckBox1"));
        CheckBox1->SetBounds(24, 270, 200, 24);
        CheckBox1->SetCaption(QStringLiteral("Show the panel"));
        // Ticked to match a panel that starts visible. OnClick is assigned after this, so setting
        // the tick cannot run the handler while Panel1 is still an unset pointer.
        CheckBox1->SetChecked(true);
        CheckBox1->OnClick = [this](TObject*) { Panel1->SetVisible(CheckBox1->Checked()); };

        Panel1 = vnCreate<TPanel>(this, this, QStringLiteral("Panel1"));
        Panel1->SetBounds(240, 262, 220, 100);
        Panel1->SetCaption(QString());
        Panel1->SetColor(kColours[0].Colour);
        // The form is the owner but Panel1 is the parent, so the position counts from the panel's
        // corner and the label disappears with the panel when CheckBox1 is cleared. LabelColour is
        // built the same way.
        LabelPanel = vnCreate<TLabel>(this, Panel1, QStringLiteral("LabelPanel"));
        LabelPanel->SetBounds(12, 12, 180, 20);
        LabelPanel->SetCaption(QStringLiteral("A panel holds controls"));
        LabelColour = vnCreate<TLabel>(this, Panel1, QStringLiteral("LabelColour"));
        LabelColour->SetBounds(12, 40, 180, 20);
        LabelColour->SetCaption(QStringLiteral("Colour: Light blue"));

        ComboBox1 = vnCreate<TComboBox>(this, this, QStringLiteral("ComboBox1"));
        ComboBox1->SetBounds(24, 390, 200, 28);
        ComboBox1->SetStyle(csDropDownList);
        // Filled straight from kColours, which keeps item indexes and array indexes equal. Sorting
        // the items or adding one by hand would make the handler paint the wrong colour.
        for (const TNamedColour& colour : kColours)
            ComboBox1->Items() << QString::fromUtf8(colour.Name);
        ComboBox1->SetItemIndex(0);
        ComboBox1->OnChange = [this](TObject*) {
            const int index = ComboBox1->ItemIndex();
            // The index is -1 when no item is selected, and reading kColours with it would go
            // outside the array. The panel then keeps its last colour.
            if (index < 0)
                return;
            Panel1->SetColor(kColours[index].Colour);
            LabelColour->SetCaption(QStringLiteral("Colour: ") + ComboBox1->Text());
        };

        ListBox1 = vnCreate<TListBox>(this, this, QStringLiteral("ListBox1"));
        ListBox1->SetBounds(500, 70, 200, 120);
        ListBox1->Items() << QStringLiteral("Apple") << QStringLiteral("Banana") << QStringLiteral("Cherry")
                          << QStringLiteral("Durian") << QStringLiteral("Elderberry") << QStringLiteral("Fig");
        LabelList = label(QStringLiteral("LabelList"), 500, 198, QStringLiteral("Picked: (nothing)"));
        // value() returns an empty string for an index outside the list, so a click with nothing
        // selected (index -1) shows "Picked: " instead of failing as at() would.
        ListBox1->OnClick = [this](TObject*) {
            LabelList->SetCaption(QStringLiteral("Picked: ") + ListBox1->Items().value(ListBox1->ItemIndex()));
        };

        // A timer has no place on the page, so it is created with an owner and a name but no
        // parent.
        Timer1 = vnCreate<TTimer>(this, QStringLiteral("Timer1"));
        Timer1->SetInterval(1000);
        LabelTimer = label(QStringLiteral("LabelTimer"), 500, 240, QStringLiteral("Ticks: 0"));
        // FTicks is raised first, so the first tick turns "Ticks: 0" into "Ticks: 1".
        Timer1->OnTimer = [this](TObject*) { LabelTimer->SetCaption(QStringLiteral("Ticks: %1").arg(++FTicks)); };
        ButtonTimer = vnCreate<TButton>(this, this, QStringLiteral("ButtonTimer"));
        ButtonTimer->SetBounds(500, 266, 120, 30);
        ButtonTimer->SetCaption(QStringLiteral("Pause timer"));
        // The timer is switched first and the caption then read from its new state, so the button
        // names what the next click will do. FTicks is not reset: a timer paused at 7 goes on with
        // 8.
        ButtonTimer->OnClick = [this](TObject*) {
            Timer1->SetEnabled(!Timer1->Enabled());
            ButtonTimer->SetCaption(Timer1->Enabled() ? QStringLiteral("Pause timer") : QStringLiteral("Resume timer"));
        };

        Image1 = vnCreate<TImage>(this, this, QStringLiteral("Image1"));
        Image1->SetBounds(500, 320, 120, 120);
        Image1->SetPicture(QStringLiteral("media/vorna.svg"));
        // Scales the picture to the 120 by 120 box without distorting it.
        Image1->SetProportional(true);
        Image1->SetTransparent(true);

        // Called last, when the controls exist and their handlers are set, so it works on a
        // complete form.
        AfterConstruction();
    }

    // None of these pointers has an initial value; the constructor sets them. Code added to the
    // constructor must not use one before its vnCreate line.
    TLabel* LabelTitle;
    TLabel* LabelHello;
    TLabel* LabelHome;
    TButton* Button1;
    TLabel* LabelButton;
    TEdit* Edit1;
    TLabel* LabelEcho;
    TMemo* Memo1;
    TLabel* LabelMemo;
    TCheckBox* CheckBox1;
    TPanel* Panel1;
    TLabel* LabelPanel;
    TLabel* LabelColour;
    TComboBox* ComboBox1;
    TListBox* ListBox1;
    TLabel* LabelList;
    TTimer* Timer1;
    TLabel* LabelTimer;
    TButton* ButtonTimer;
    TImage* Image1;

private:
    // Creates a label directly on the form, so it does not suit labels inside Panel1. It sets just
    // the left and top edges and leaves the size to the label, whose text may grow while the form
    // runs.
    TLabel* label(const QString& AName, int ALeft, int ATop, const QString& ACaption)
    {
        auto* control = vnCreate<TLabel>(this, this, AName);
        control->SetLeft(ALeft);
        control->SetTop(ATop);
        control->SetCaption(ACaption);
        return control;
    }

    int FClicks = 0;
    int FTicks = 0;
};

// Each call builds a new form, so click and tick counts are not shared between forms. The form
// gets no owner, which leaves its lifetime to the caller. The arguments are not used.
VORNA_EXPORT TForm* vnLoad(const QString&, void*, TApplication*, TScreen*)
{
    return new TForm1(nullptr);
}

#include "controls.moc"
