// The tabs of controls a person types into or picks from: text and buttons, choices, dates and
// ranges.
#include "galleryForm.h"

namespace {

// Gives the count with the right word form: 1 becomes "1 time", while 0 and 3 become "0 times" and
// "3 times".
QString times(int ACount)
{
    return ACount == 1 ? QStringLiteral("1 time") : QStringLiteral("%1 times").arg(ACount);
}

} // namespace

// Start values are set before the matching OnChange handlers are assigned, so building the tab
// reports nothing. The constructor must have created PageControl1 before this runs, because
// addTab() uses it as the parent.
void TForm1::buildTextTab()
{
    TTabSheet* tab = addTab(QStringLiteral("TabText"), QStringLiteral("Text and buttons"));
    addLabel(tab, QStringLiteral("LabelTextIntro"), 16, 14,
             QStringLiteral("Buttons run their handler at once; an edit reports its text when you press Enter or leave it."));

    ButtonHello = vnCreate<TButton>(this, tab, QStringLiteral("ButtonHello"));
    ButtonHello->SetBounds(16, 48, 140, 32);
    ButtonHello->SetCaption(QStringLiteral("Say hello"));
    ButtonHello->OnClick = [this](TObject*) {
        // Raised before the text is made, so the first press reports "1 time". The count belongs
        // to the form and goes on when the user changes tabs.
        ++FHelloCount;
        Report(QStringLiteral("Hello! The button was pressed ") + times(FHelloCount));
    };

    BitBtnOK = vnCreate<TBitBtn>(this, tab, QStringLiteral("BitBtnOK"));
    BitBtnOK->SetBounds(176, 48, 100, 32);
    // The kind gives the button its standard look and its modal result, so neither is set here by
    // hand.
    BitBtnOK->SetKind(bkOK);
    BitBtnCancel = vnCreate<TBitBtn>(this, tab, QStringLiteral("BitBtnCancel"));
    BitBtnCancel->SetBounds(288, 48, 100, 32);
    BitBtnCancel->SetKind(bkCancel);
    for (TBitBtn* button : {BitBtnOK, BitBtnCancel}) {
        // The button is captured by value because the loop variable is gone when a click arrives;
        // each handler keeps the pointer to its own button. Caption and modal result are read at
        // the click, so a later change to either shows up in the report.
        button->OnClick = [this, button](TObject*) {
            Report(QStringLiteral("%1 pressed (modal result %2)").arg(button->Caption()).arg(button->ModalResult()));
        };
    }

    addLabel(tab, QStringLiteral("LabelSpeed"), 16, 106, QStringLiteral("Style and alignment:"));
    // Builds one speed button at a fixed height and size. Buttons with the same group number above
    // 0 release each other, so the number decides whether a button is a switch of its own or one
    // choice of several.
    auto speed = [this, tab](const QString& AName, const QString& ACaption, int ALeft, int AGroup, const QString& AWhat) {
        auto* button = vnCreate<TSpeedButton>(this, tab, AName);
        button->SetBounds(ALeft, 100, 30, 30);
        button->SetCaption(ACaption);
        button->SetGroupIndex(AGroup);
        // The handler outlives this call, so it holds its own copy of the button pointer and of
        // the text. Down() is read after the click, which makes the report tell the new state.
        button->OnClick = [this, button, AWhat](TObject*) {
            Report(AWhat + (button->Down() ? QStringLiteral(": on") : QStringLiteral(": off")));
        };
        return button;
    };
    SpeedBold = speed(QStringLiteral("SpeedBold"), QStringLiteral("B"), 160, 1, QStringLiteral("Bold"));
    SpeedItalic = speed(QStringLiteral("SpeedItalic"), QStringLiteral("I"), 192, 2, QStringLiteral("Italic"));
    // Bold and italic are each alone in their group (1 and 2). Without this a pressed button could
    // not be released again, since a group normally keeps one button down.
    SpeedBold->SetAllowAllUp(true);
    SpeedItalic->SetAllowAllUp(true);
    // The three alignment buttons share group 3 and do not allow all to be up: pressing "C"
    // releases "L", and pressing "C" again leaves it down. One alignment is thus in force at any
    // time, starting with left.
    SpeedLeft = speed(QStringLiteral("SpeedLeft"), QStringLiteral("L"), 240, 3, QStringLiteral("Align left"));
    SpeedCenter = speed(QStringLiteral("SpeedCenter"), QStringLiteral("C"), 272, 3, QStringLiteral("Align centre"));
    SpeedRight = speed(QStringLiteral("SpeedRight"), QStringLiteral("R"), 304, 3, QStringLiteral("Align right"));
    SpeedLeft->SetDown(true);
    for (TSpeedButton* button : {SpeedLeft, SpeedCenter, SpeedRight})
        button->SetFlat(true);

    addLabel(tab, QStringLiteral("LabelName"), 16, 158, QStringLiteral("Name"));
    EditName = vnCreate<TEdit>(this, tab, QStringLiteral("EditName"));
    EditName->SetBounds(100, 152, 260, 30);
    // Limits what can be typed to 60 characters. The hint shows while the edit is empty and is not
    // part of Text(), so it does not get into the report.
    EditName->SetMaxLength(60);
    EditName->SetTextHint(QStringLiteral("Type a name, then press Enter"));
    EditName->OnChange = [this](TObject*) { Report(QStringLiteral("Name: ") + EditName->Text()); };

    addLabel(tab, QStringLiteral("LabelQuantity"), 16, 206, QStringLiteral("Quantity"));
    SpinEditQuantity = vnCreate<TSpinEdit>(this, tab, QStringLiteral("SpinEditQuantity"));
    SpinEditQuantity->SetBounds(100, 200, 140, 30);
    // The limits are set before the value, so the start value 2 is checked against 1 to 99 and not
    // against the control's initial limits.
    SpinEditQuantity->SetMinValue(1);
    SpinEditQuantity->SetMaxValue(99);
    SpinEditQuantity->SetValue(2);
    SpinEditQuantity->OnChange = [this](TObject*) {
        Report(QStringLiteral("Quantity: %1").arg(SpinEditQuantity->Value()));
    };

    addLabel(tab, QStringLiteral("LabelNotes"), 440, 48, QStringLiteral("Notes"));
    MemoNotes = vnCreate<TMemo>(this, tab, QStringLiteral("MemoNotes"));
    MemoNotes->SetBounds(440, 72, 400, 160);
    MemoNotes->SetMaxLength(4000);
    // The sample includes Chinese text, which shows that characters outside ASCII make the trip to
    // the page. The lines count towards the limit of 4000 characters for the whole memo, not for
    // one line.
    MemoNotes->Lines() << QStringLiteral("Deliver after 5 pm.") << QStringLiteral("Ring twice.")
                       << QStringLiteral("送货前请打电话。");
    MemoNotes->OnChange = [this](TObject*) {
        Report(QStringLiteral("Notes: %1 lines").arg(MemoNotes->Lines().size()));
    };
}

// As on the text tab, choices made here in code come before their handlers are assigned, so the
// status line stays as it was until the user picks something.
void TForm1::buildChoicesTab()
{
    TTabSheet* tab = addTab(QStringLiteral("TabChoices"), QStringLiteral("Choices"));

    CheckBoxNews = vnCreate<TCheckBox>(this, tab, QStringLiteral("CheckBoxNews"));
    CheckBoxNews->SetBounds(16, 16, 300, 24);
    CheckBoxNews->SetCaption(QStringLiteral("Send me the newsletter"));
    CheckBoxNews->OnClick = [this](TObject*) {
        Report(QStringLiteral("Newsletter: ") + (CheckBoxNews->Checked() ? QStringLiteral("yes") : QStringLiteral("no")));
    };

    RadioDelivery = vnCreate<TRadioButton>(this, tab, QStringLiteral("RadioDelivery"));
    RadioDelivery->SetBounds(16, 56, 130, 24);
    RadioDelivery->SetCaption(QStringLiteral("Delivery"));
    RadioDelivery->SetChecked(true);
    RadioPickup = vnCreate<TRadioButton>(this, tab, QStringLiteral("RadioPickup"));
    RadioPickup->SetBounds(160, 56, 130, 24);
    RadioPickup->SetCaption(QStringLiteral("Pick-up"));
    // Both buttons have the tab as parent, which makes them one group: choosing one clears the
    // other. They share a handler body, each with its own captured pointer.
    for (TRadioButton* radio : {RadioDelivery, RadioPickup}) {
        radio->OnClick = [this, radio](TObject*) {
            // Guards against a report from a button that is not the chosen one. Switching from
            // "Delivery" to "Pick-up" thus gives the single line "Handover: Pick-up".
            if (radio->Checked())
                Report(QStringLiteral("Handover: ") + radio->Caption());
        };
    }

    RadioGroupSize = vnCreate<TRadioGroup>(this, tab, QStringLiteral("RadioGroupSize"));
    RadioGroupSize->SetBounds(16, 96, 320, 100);
    RadioGroupSize->SetCaption(QStringLiteral("Size"));
    RadioGroupSize->SetItems({QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large"),
                              QStringLiteral("Extra large")});
    // Four items in two columns make two rows. The index counts through the item list and not by
    // row, so 1 is "Medium" whatever the number of columns.
    RadioGroupSize->SetColumns(2);
    RadioGroupSize->SetItemIndex(1);
    RadioGroupSize->OnClick = [this](TObject*) {
        // Uses value() because ItemIndex() is -1 when nothing is chosen; the report then ends
        // after "Size: " and no item outside the list is read.
        Report(QStringLiteral("Size: ") + RadioGroupSize->Items().value(RadioGroupSize->ItemIndex()));
    };

    ToggleSwitchGift = vnCreate<TToggleSwitch>(this, tab, QStringLiteral("ToggleSwitchGift"));
    ToggleSwitchGift->SetBounds(16, 216, 220, 30);
    // These captions are what the switch itself shows for its two states. The report uses its own
    // words, "on" and "off", so changing a caption does not change the report.
    ToggleSwitchGift->StateCaptions().CaptionOn = QStringLiteral("Gift wrap");
    ToggleSwitchGift->StateCaptions().CaptionOff = QStringLiteral("No gift wrap");
    ToggleSwitchGift->OnClick = [this](TObject*) {
        Report(QStringLiteral("Gift wrap: ") + (ToggleSwitchGift->IsOn() ? QStringLiteral("on") : QStringLiteral("off")));
    };

    addLabel(tab, QStringLiteral("LabelCountry"), 380, 16, QStringLiteral("Country"));
    ComboBoxCountry = vnCreate<TComboBox>(this, tab, QStringLiteral("ComboBoxCountry"));
    ComboBoxCountry->SetBounds(460, 10, 220, 30);
    // This style allows a choice from the list but no free typing, so Text() in the handler is one
    // of the items or empty.
    ComboBoxCountry->SetStyle(csDropDownList);
    ComboBoxCountry->SetItems({QStringLiteral("Austria"), QStringLiteral("Brazil"), QStringLiteral("China"),
                               QStringLiteral("France"), QStringLiteral("Japan"), QStringLiteral("Kenya"),
                               QStringLiteral("Norway")});
    // Counted from 0, so 3 selects "France". The index has to be set after the items, and a
    // country added before France would shift the choice.
    ComboBoxCountry->SetItemIndex(3);
    ComboBoxCountry->OnChange = [this](TObject*) { Report(QStringLiteral("Country: ") + ComboBoxCountry->Text()); };

    addLabel(tab, QStringLiteral("LabelFruit"), 380, 60, QStringLiteral("Fruit"));
    ListBoxFruit = vnCreate<TListBox>(this, tab, QStringLiteral("ListBoxFruit"));
    ListBoxFruit->SetBounds(460, 56, 220, 160);
    ListBoxFruit->SetItems({QStringLiteral("Apple"), QStringLiteral("Banana"), QStringLiteral("Cherry"),
                            QStringLiteral("Durian"), QStringLiteral("Elderberry"), QStringLiteral("Fig"),
                            QStringLiteral("Grape"), QStringLiteral("荔枝")});
    ListBoxFruit->OnClick = [this](TObject*) {
        // The same rule as for the size group: an index of -1 gives an empty name instead of a
        // read outside the list.
        Report(QStringLiteral("Fruit: ") + ListBoxFruit->Items().value(ListBoxFruit->ItemIndex()));
    };

    addLabel(tab, QStringLiteral("LabelToppings"), 720, 16, QStringLiteral("Toppings"));
    CheckListBoxToppings = vnCreate<TCheckListBox>(this, tab, QStringLiteral("CheckListBoxToppings"));
    CheckListBoxToppings->SetBounds(720, 40, 200, 130);
    CheckListBoxToppings->SetItems({QStringLiteral("Cheese"), QStringLiteral("Olives"), QStringLiteral("Mushrooms"),
                                    QStringLiteral("Pineapple")});
    CheckListBoxToppings->SetItemHeight(24);
    // Checks and enabled states belong to item positions, so the items must be in place first.
    // Item 0, "Cheese", starts ticked; item 3, "Pineapple", is shown but cannot be ticked by the
    // user.
    CheckListBoxToppings->SetChecked(0, true);
    CheckListBoxToppings->SetItemEnabled(3, false);
    // Goes through the whole list on each click instead of following single changes, so the report
    // cannot drift from what is ticked. Names appear in list order, not in the order of ticking:
    // Mushrooms ticked after Cheese gives "Toppings: Cheese, Mushrooms", and an empty selection
    // gives "Toppings: none".
    CheckListBoxToppings->OnClickCheck = [this](TObject*) {
        QStringList ticked;
        for (int i = 0; i < CheckListBoxToppings->Items().size(); ++i) {
            if (CheckListBoxToppings->Checked(i))
                ticked << CheckListBoxToppings->Items().at(i);
        }
        Report(QStringLiteral("Toppings: ") + (ticked.isEmpty() ? QStringLiteral("none") : ticked.join(QStringLiteral(", "))));
    };
}

// Start dates are fixed values and not taken from the clock, so the tab looks the same on whatever
// day it is opened.
void TForm1::buildDatesTab()
{
    TTabSheet* tab = addTab(QStringLiteral("TabDates"), QStringLiteral("Dates and ranges"));

    addLabel(tab, QStringLiteral("LabelDelivery"), 16, 20, QStringLiteral("Delivery date"));
    DateTimePickerDelivery = vnCreate<TDateTimePicker>(this, tab, QStringLiteral("DateTimePickerDelivery"));
    DateTimePickerDelivery->SetBounds(120, 14, 220, 32);
    // The control receives a time of 10:00 as well, but the handler reads Date() alone, so the
    // start value would be reported as "2026-12-24".
    DateTimePickerDelivery->SetDateTime(QDateTime(QDate(2026, 12, 24), QTime(10, 0)));
    DateTimePickerDelivery->OnChange = [this](TObject*) {
        Report(QStringLiteral("Delivery date: ") + DateTimePickerDelivery->Date().toString(QStringLiteral("yyyy-MM-dd")));
    };

    MonthCalendar1 = vnCreate<TMonthCalendar>(this, tab, QStringLiteral("MonthCalendar1"));
    MonthCalendar1->SetBounds(16, 64, 340, 300);
    MonthCalendar1->SetDate(QDate(2026, 12, 14));
    // The range covers the two full years 2026 and 2027. The start date has to lie inside it; when
    // moving the range, move the date set above too.
    MonthCalendar1->SetMinDate(QDate(2026, 1, 1));
    MonthCalendar1->SetMaxDate(QDate(2027, 12, 31));
    MonthCalendar1->OnChange = [this](TObject*) {
        Report(QStringLiteral("Calendar day: ") + MonthCalendar1->Date().toString(QStringLiteral("yyyy-MM-dd")));
    };

    addLabel(tab, QStringLiteral("LabelVolume"), 420, 20, QStringLiteral("Volume (the bar below follows the slider)"));
    TrackBarVolume = vnCreate<TTrackBar>(this, tab, QStringLiteral("TrackBarVolume"));
    TrackBarVolume->SetBounds(420, 48, 400, 30);
    // The upper limit comes before the position, so that 30 is judged against the range 0 to 100.
    // Marks stand at every tenth step.
    TrackBarVolume->SetMax(100);
    TrackBarVolume->SetFrequency(10);
    TrackBarVolume->SetPosition(30);
    ProgressBarVolume = vnCreate<TProgressBar>(this, tab, QStringLiteral("ProgressBarVolume"));
    ProgressBarVolume->SetBounds(420, 100, 400, 20);
    // Set by hand to the slider's start value, because the handler that links the two is not yet
    // assigned. Change both numbers together.
    ProgressBarVolume->SetPosition(30);
    // The position is copied without scaling, which works as long as both controls use the same
    // range. Moving the slider to 55 sets the bar to 55 and reports "Volume: 55 %"; the single
    // percent sign is not a placeholder for arg() and stays in the text.
    TrackBarVolume->OnChange = [this](TObject*) {
        ProgressBarVolume->SetPosition(TrackBarVolume->Position());
        Report(QStringLiteral("Volume: %1 %").arg(TrackBarVolume->Position()));
    };
}
