// The application of the input-controls tests (browser and hostile clients): a radio group, a
// spin edit, a toggle switch, speed buttons in a group, bit buttons, a group box, a card panel, a
// shape and a scroll box, each holding what a person would put there. Every handler writes what
// it saw into LabelStatus, so a test reads the whole road from the browser to the handler and back.
#include "vnBase.h"
#include "vnVcl.h"
#include "vorna/vnApp.h"

// Builds one form in its constructor and leaves the rest to handlers, which read their control
// when the event comes and write one line through status. LabelStatus is created first, so a
// handler that runs while later controls are still being set up finds it. Controls inside the
// group box, the card panel and the scroll box name that container as their parent instead of the
// form. The switch is the one control whose handler is set twice: the second wraps the first and
// also colours the lamp.
class TForm1 : public TForm
{
    Q_OBJECT

public:
    explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner)
    {
        SetName(QStringLiteral("Form1"));
        SetCaption(QStringLiteral("Input controls"));
        SetBounds(0, 0, 760, 640);
        SetColor(clWhite);

        LabelStatus = vnCreate<TLabel>(this, this, QStringLiteral("LabelStatus"));
        LabelStatus->SetBounds(20, 10, 700, 20);
        LabelStatus->SetCaption(QStringLiteral("Ready"));

        RadioGroupSize = vnCreate<TRadioGroup>(this, this, QStringLiteral("RadioGroupSize"));
        RadioGroupSize->SetBounds(20, 40, 340, 90);
        RadioGroupSize->SetCaption(QStringLiteral("Size"));
        // The items go in before SetItemIndex, since the index refers to them. Four items in two
        // columns make two rows.
        RadioGroupSize->Items() << QStringLiteral("Small") << QStringLiteral("Medium") << QStringLiteral("Large")
                                << QStringLiteral("Huge");
        RadioGroupSize->SetColumns(2);
        RadioGroupSize->SetItemIndex(0);
        RadioGroupSize->OnClick = [this](TObject*) {
            // The lookup needs an index from 0 to 3; the 0 set above provides one from the start.
            status(QStringLiteral("Size: ") + RadioGroupSize->Items().at(RadioGroupSize->ItemIndex()));
        };

        SpinEditCount = vnCreate<TSpinEdit>(this, this, QStringLiteral("SpinEditCount"));
        SpinEditCount->SetBounds(400, 50, 140, 30);
        // The limits are set before the value, and 3 lies between them. The handler follows last,
        // so this setup leaves "Ready" in the label.
        SpinEditCount->SetMinValue(1);
        SpinEditCount->SetMaxValue(20);
        SpinEditCount->SetIncrement(1);
        SpinEditCount->SetValue(3);
        SpinEditCount->OnChange = [this](TObject*) { status(QStringLiteral("Count: %1").arg(SpinEditCount->Value())); };

        ToggleSwitchWifi = vnCreate<TToggleSwitch>(this, this, QStringLiteral("ToggleSwitchWifi"));
        ToggleSwitchWifi->SetBounds(400, 95, 160, 30);
        ToggleSwitchWifi->StateCaptions().CaptionOn = QStringLiteral("Wi-Fi on");
        ToggleSwitchWifi->StateCaptions().CaptionOff = QStringLiteral("Wi-Fi off");
        // The first of two handlers for the switch; a later one keeps a copy of it and calls it.
        ToggleSwitchWifi->OnClick = [this](TObject*) {
            status(QStringLiteral("Wi-Fi: ") + (ToggleSwitchWifi->IsOn() ? QStringLiteral("on") : QStringLiteral("off")));
        };

        // Bold and Italic each have a group to themselves, so they do not release one another.
        // Allowing all up lets a second click release the button again.
        SpeedBold = speedButton(QStringLiteral("SpeedBold"), QStringLiteral("B"), 20, 1);
        SpeedItalic = speedButton(QStringLiteral("SpeedItalic"), QStringLiteral("I"), 52, 2);
        SpeedBold->SetAllowAllUp(true);
        SpeedItalic->SetAllowAllUp(true);
        // Left and Right share group 3, so pressing one releases the other. They do not allow all
        // up, which is why one of them has to start pressed.
        SpeedLeft = speedButton(QStringLiteral("SpeedLeft"), QStringLiteral("L"), 100, 3);
        SpeedRight = speedButton(QStringLiteral("SpeedRight"), QStringLiteral("R"), 132, 3);
        SpeedLeft->SetDown(true);
        SpeedLeft->SetFlat(true);
        SpeedRight->SetFlat(true);

        BitBtnOK = vnCreate<TBitBtn>(this, this, QStringLiteral("BitBtnOK"));
        BitBtnOK->SetBounds(400, 140, 100, 30);
        // Neither a caption nor a modal result is set by hand on these two buttons, so the status
        // line shows what SetKind gave them.
        BitBtnOK->SetKind(bkOK);
        BitBtnCancel = vnCreate<TBitBtn>(this, this, QStringLiteral("BitBtnCancel"));
        BitBtnCancel->SetBounds(510, 140, 100, 30);
        BitBtnCancel->SetKind(bkCancel);
        for (TBitBtn* button : {BitBtnOK, BitBtnCancel}) {
            // The button pointer is captured by value: the loop variable changes and ends, while
            // each handler must keep its own button.
            button->OnClick = [this, button](TObject*) {
                status(QStringLiteral("Button: %1, result %2").arg(button->Caption()).arg(button->ModalResult()));
            };
        }

        GroupBoxAddress = vnCreate<TGroupBox>(this, this, QStringLiteral("GroupBoxAddress"));
        GroupBoxAddress->SetBounds(20, 190, 340, 110);
        GroupBoxAddress->SetCaption(QStringLiteral("Address"));
        auto* streetLabel = vnCreate<TLabel>(this, GroupBoxAddress, QStringLiteral("LabelStreet"));
        // Positions inside the group box count from the box and not from the form, so the small
        // numbers here are right for a box that starts at 20, 190.
        streetLabel->SetBounds(12, 28, 60, 20);
        streetLabel->SetCaption(QStringLiteral("Street"));
        EditStreet = vnCreate<TEdit>(this, GroupBoxAddress, QStringLiteral("EditStreet"));
        EditStreet->SetBounds(80, 24, 240, 28);
        // Runs on each change and not just when the field is left, so the label follows the text
        // as it is typed.
        EditStreet->OnChange = [this](TObject*) { status(QStringLiteral("Street: ") + EditStreet->Text()); };

        PanelCard = vnCreate<TPanel>(this, this, QStringLiteral("PanelCard"));
        PanelCard->SetBounds(400, 190, 330, 150);
        // The help keyword is what sets this panel apart from a plain TPanel with a caption and
        // children.
        PanelCard->SetHelpKeyword(QStringLiteral("card"));
        PanelCard->SetCaption(QStringLiteral("Account"));
        auto* cardLabel = vnCreate<TLabel>(this, PanelCard, QStringLiteral("LabelCard"));
        cardLabel->SetBounds(12, 12, 300, 20);
        cardLabel->SetCaption(QStringLiteral("Signed in as Vorna"));
        ButtonCard = vnCreate<TButton>(this, PanelCard, QStringLiteral("ButtonCard"));
        ButtonCard->SetBounds(12, 44, 100, 30);
        ButtonCard->SetCaption(QStringLiteral("Sign out"));
        ButtonCard->OnClick = [this](TObject*) { status(QStringLiteral("Card: Sign out")); };

        ShapeLamp = vnCreate<TShape>(this, this, QStringLiteral("ShapeLamp"));
        ShapeLamp->SetBounds(20, 320, 80, 60);
        // The bounds are 80 by 60, so the circle is limited by the shorter side and does not fill
        // the width.
        ShapeLamp->SetShape(stCircle);
        ShapeLamp->Brush().Color = clLime;
        ShapeLamp->Pen().Color = clGreen;
        ShapeLamp->Pen().Width = 3;
        ShapeBox = vnCreate<TShape>(this, this, QStringLiteral("ShapeBox"));
        ShapeBox->SetBounds(120, 320, 120, 60);
        ShapeBox->SetShape(stRoundRect);
        ShapeBox->Brush().Color = vnRGB(0xFF, 0xE0, 0xA0);
        ShapeBox->Pen().Style = psDash;
        // The capture copies the old handler before the assignment replaces it. Calling
        // ToggleSwitchWifi->OnClick inside the lambda instead would make it call itself without
        // end. The old handler runs first and writes the status, then the lamp turns red for on or
        // lime for off.
        ToggleSwitchWifi->OnClick = [this, base = ToggleSwitchWifi->OnClick](TObject* ASender) {
            base(ASender);
            ShapeLamp->Brush().Color = ToggleSwitchWifi->IsOn() ? clRed : clLime;
        };

        ScrollBoxList = vnCreate<TScrollBox>(this, this, QStringLiteral("ScrollBoxList"));
        // The box shows 120 pixels of a longer content: the rows start at 8, 38 and so on up to
        // 278, and the button below them ends at 338.
        ScrollBoxList->SetBounds(20, 400, 340, 120);
        for (int i = 0; i < 10; ++i) {
            // The rows are not kept in members; they can be told apart by their names, LabelRow0
            // to LabelRow9.
            auto* row = vnCreate<TLabel>(this, ScrollBoxList, QStringLiteral("LabelRow%1").arg(i));
            row->SetBounds(10, 8 + 30 * i, 200, 20);
            row->SetCaption(QStringLiteral("Row %1").arg(i));
        }
        ButtonBottom = vnCreate<TButton>(this, ScrollBoxList, QStringLiteral("ButtonBottom"));
        // At 310 the button lies below the visible part, so a person has to scroll before clicking
        // it, and its status line stands for both steps.
        ButtonBottom->SetBounds(10, 310, 120, 28);
        ButtonBottom->SetCaption(QStringLiteral("At the bottom"));
        ButtonBottom->OnClick = [this](TObject*) { status(QStringLiteral("Scrolled: bottom")); };
    }

    // The form is the owner passed to vnCreate for these components, so the class holds plain
    // pointers and has no destructor of its own.
    TLabel* LabelStatus;
    TRadioGroup* RadioGroupSize;
    TSpinEdit* SpinEditCount;
    TToggleSwitch* ToggleSwitchWifi;
    TSpeedButton* SpeedBold;
    TSpeedButton* SpeedItalic;
    TSpeedButton* SpeedLeft;
    TSpeedButton* SpeedRight;
    TBitBtn* BitBtnOK;
    TBitBtn* BitBtnCancel;
    TGroupBox* GroupBoxAddress;
    TEdit* EditStreet;
    TPanel* PanelCard;
    TButton* ButtonCard;
    TShape* ShapeLamp;
    TShape* ShapeBox;
    TScrollBox* ScrollBoxList;
    TButton* ButtonBottom;

private:
    // The label keeps just the latest message, so a test has to read it before it causes the next
    // event.
    void status(const QString& AText) { LabelStatus->SetCaption(AText); }

    TSpeedButton* speedButton(const QString& AName, const QString& ACaption, int ALeft, int AGroupIndex)
    {
        auto* button = vnCreate<TSpeedButton>(this, this, AName);
        // Buttons are 30 wide, so the left edges 20 and 52 leave a gap of two pixels, and the jump
        // to 100 sets the second pair apart.
        button->SetBounds(ALeft, 145, 30, 30);
        button->SetCaption(ACaption);
        // Buttons with the same index release each other, so the index passed in decides whether a
        // button acts alone or as part of a choice.
        button->SetGroupIndex(AGroupIndex);
        button->OnClick = [this, button](TObject*) {
            // Uses the name because the captions are single letters: a click on B gives
            // "SpeedBold: down". The state is read when the handler runs, so it is the one after
            // the click.
            status(button->Name() + (button->Down() ? QStringLiteral(": down") : QStringLiteral(": up")));
        };
        return button;
    }
};

// Each call makes a fresh form without an owner and hands it over; nothing here keeps or deletes
// it, and the arguments are ignored.
VORNA_EXPORT TForm* vnLoad(const QString&, void*, TApplication*, TScreen*)
{
    return new TForm1(nullptr);
}

#include "inputControlsApp.moc"
