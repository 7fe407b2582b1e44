// The forms of the renderer tests: a main form with one control of every standard class, and a
// sub-form embedded in one of its panels. Handlers count how often they ran.
#pragma once

#include "vclsListControls.h"
#include "vnVcl.h"

#include <QMap>
#include <QString>

// Two forms serve as a fixture: the constructor of the main one creates and fills the controls,
// embeds the small one in a panel, and then attaches handlers that count into a map keyed by
// control and event name. Tests act on the public control pointers and read the results through
// Count. Flags such as KeepPage and KeepCell make the handlers that ask for permission refuse. The
// list controls live in the member Lists, which has a counter map of its own and is built before
// the main constructor's body runs.
class TForm2 : public TForm
{
    Q_OBJECT

public:
    explicit TForm2(TComponent* AOwner) : TForm(AOwner)
    {
        SetName(QStringLiteral("Form2"));
        SetBounds(0, 0, 300, 120);
        SubEdit = vnCreate<TEdit>(this, this, QStringLiteral("SubEdit"));
        SubEdit->SetBounds(8, 8, 120, 24);
    }

    TEdit* SubEdit;
};

// Handlers capture this and write to members of the form, so they depend on the form staying
// alive. Q_OBJECT gives the class its own meta-object.
class TForm1 : public TForm
{
    Q_OBJECT

public:
    explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner)
    {
        SetName(QStringLiteral("Form1"));
        SetCaption(QStringLiteral("Renderer test"));
        // The first argument is the owner and the second the parent. Here both are the form;
        // non-visual components such as the timer take an owner and no parent.
        Label1 = vnCreate<TLabel>(this, this, QStringLiteral("Label1"));
        // QStringLiteral stores UTF-16, so the Chinese characters reach the control intact and the
        // caption covers text beyond Latin-1.
        Label1->SetCaption(QStringLiteral("你好，Vorna"));
        Button1 = vnCreate<TButton>(this, this, QStringLiteral("Button1"));
        Button1->SetBounds(8, 40, 75, 25);
        Button1->SetCaption(QStringLiteral("Press"));
        Edit1 = vnCreate<TEdit>(this, this, QStringLiteral("Edit1"));
        Memo1 = vnCreate<TMemo>(this, this, QStringLiteral("Memo1"));
        Panel1 = vnCreate<TPanel>(this, this, QStringLiteral("Panel1"));
        // Owned by the form but placed on Panel1, so the control tree has a second level while the
        // owner stays the same.
        PanelLabel = vnCreate<TLabel>(this, Panel1, QStringLiteral("PanelLabel"));
        CheckBox1 = vnCreate<TCheckBox>(this, this, QStringLiteral("CheckBox1"));
        ComboBox1 = vnCreate<TComboBox>(this, this, QStringLiteral("ComboBox1"));
        // Items() returns a reference, so the strings are appended to the control's own list
        // without a setter call.
        ComboBox1->Items() << QStringLiteral("Red") << QStringLiteral("Green") << QStringLiteral("Blue");
        ListBox1 = vnCreate<TListBox>(this, this, QStringLiteral("ListBox1"));
        ListBox1->Items() << QStringLiteral("One") << QStringLiteral("Two") << QStringLiteral("Three");
        Image1 = vnCreate<TImage>(this, this, QStringLiteral("Image1"));
        Image1->SetPicture(QStringLiteral("media/a.svg"));
        Timer1 = vnCreate<TTimer>(this, QStringLiteral("Timer1"));
        PanelHost = vnCreate<TPanel>(this, this, QStringLiteral("PanelHost"));
        RadioButton1 = vnCreate<TRadioButton>(this, this, QStringLiteral("RadioButton1"));
        RadioButton1->SetCaption(QStringLiteral("First"));
        // Checked before its OnClick is attached, so the count starts at 0. The second button has
        // the same parent, so checking that one unchecks this one.
        RadioButton1->SetChecked(true);
        RadioButton2 = vnCreate<TRadioButton>(this, this, QStringLiteral("RadioButton2"));
        RadioButton2->SetCaption(QStringLiteral("Second"));
        PageControl1 = vnCreate<TPageControl>(this, this, QStringLiteral("PageControl1"));
        PageControl1->SetBounds(300, 8, 200, 150);
        // Parenting a sheet to the page control adds it as a page, and the first one becomes
        // active. SheetLabel below therefore sits on a page that is not active at the start.
        TabSheet1 = vnCreate<TTabSheet>(this, PageControl1, QStringLiteral("TabSheet1"));
        TabSheet1->SetCaption(QStringLiteral("General"));
        TabSheet2 = vnCreate<TTabSheet>(this, PageControl1, QStringLiteral("TabSheet2"));
        TabSheet2->SetCaption(QStringLiteral("Advanced"));
        SheetLabel = vnCreate<TLabel>(this, TabSheet2, QStringLiteral("SheetLabel"));
        TabSheet3 = vnCreate<TTabSheet>(this, PageControl1, QStringLiteral("TabSheet3"));
        TabSheet3->SetCaption(QStringLiteral("Hidden"));
        // Two tabs stay visible and one is hidden, so a position among the visible tabs need not
        // equal a page index in general.
        TabSheet3->SetTabVisible(false);
        ProgressBar1 = vnCreate<TProgressBar>(this, this, QStringLiteral("ProgressBar1"));
        ProgressBar1->SetPosition(30);
        TrackBar1 = vnCreate<TTrackBar>(this, this, QStringLiteral("TrackBar1"));
        TrackBar1->SetPosition(3);
        DateTimePicker1 = vnCreate<TDateTimePicker>(this, this, QStringLiteral("DateTimePicker1"));
        DateTimePicker1->SetDateTime(QDateTime(QDate(2026, 1, 15), QTime(9, 30, 0)));
        // Holds the same date and time as the picker above, so the two differ in kind and not in
        // value.
        TimePicker1 = vnCreate<TDateTimePicker>(this, this, QStringLiteral("TimePicker1"));
        TimePicker1->SetKind(dtkTime);
        TimePicker1->SetDateTime(QDateTime(QDate(2026, 1, 15), QTime(9, 30, 0)));
        // File: New, -, Recent > Doc1, Exit (disabled); the popup of Edit1: Copy, Paste.
        MainMenu1 = vnCreate<TMainMenu>(this, QStringLiteral("MainMenu1"));
        // Parents come before their children, because menuItem adds to an existing item, and the
        // order of the calls is the order in the menu. In captions "&" marks the access key and
        // "&&" stands for one ampersand, so "Doc && notes" reads "Doc & notes".
        MenuFile = menuItem(MainMenu1->Items(), QStringLiteral("MenuFile"), QStringLiteral("&File"));
        MenuNew = menuItem(MenuFile, QStringLiteral("MenuNew"), QStringLiteral("&New"));
        // A caption of "-" makes a separator. Its pointer is not kept and it gets no click
        // handler.
        menuItem(MenuFile, QStringLiteral("MenuLine"), QStringLiteral("-"));
        MenuRecent = menuItem(MenuFile, QStringLiteral("MenuRecent"), QStringLiteral("Recent"));
        MenuDoc1 = menuItem(MenuRecent, QStringLiteral("MenuDoc1"), QStringLiteral("Doc && notes"));
        MenuExit = menuItem(MenuFile, QStringLiteral("MenuExit"), QStringLiteral("E&xit"));
        // The disabled item still gets a handler below, so a click that reached it would show up
        // in the counts.
        MenuExit->SetEnabled(false);
        PopupMenu1 = vnCreate<TPopupMenu>(this, QStringLiteral("PopupMenu1"));
        MenuCopy = menuItem(PopupMenu1->Items(), QStringLiteral("MenuCopy"), QStringLiteral("Copy"));
        MenuPaste = menuItem(PopupMenu1->Items(), QStringLiteral("MenuPaste"), QStringLiteral("Paste"));
        Edit1->SetPopupMenu(PopupMenu1);
        StringGrid1 = vnCreate<TStringGrid>(this, this, QStringLiteral("StringGrid1"));
        // The size must be set before the cells are filled, because writes outside the grid are
        // dropped and rows past the initial ones would stay empty.
        StringGrid1->SetColCount(4);
        StringGrid1->SetRowCount(100);
        // SetCells takes the column first, while the text names the row first: column 2 of row 7
        // holds "r7c2".
        for (int r = 0; r < 100; ++r)
            for (int c = 0; c < 4; ++c)
                StringGrid1->SetCells(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
        // The sub-form is owned by this form and shown inside PanelHost, so the panel must exist
        // by now.
        Form2 = new TForm2(this);
        Form2->SetParent(PanelHost);

        // Handlers are attached once the controls above have their values, so the setup is not
        // counted. This click also changes Label1, which gives a test an effect on a second
        // control to look for.
        Button1->OnClick = [this](TObject*) { count("Button1.OnClick"); Label1->SetCaption(QStringLiteral("Clicked")); };
        Button1->OnEnter = [this](TObject*) { count("Button1.OnEnter"); };
        Button1->OnExit = [this](TObject*) { count("Button1.OnExit"); };
        Label1->OnClick = [this](TObject*) { count("Label1.OnClick"); };
        Label1->OnDblClick = [this](TObject*) { count("Label1.OnDblClick"); };
        Edit1->OnChange = [this](TObject*) { count("Edit1.OnChange"); };
        Memo1->OnChange = [this](TObject*) { count("Memo1.OnChange"); };
        Panel1->OnClick = [this](TObject*) { count("Panel1.OnClick"); };
        CheckBox1->OnClick = [this](TObject*) { count("CheckBox1.OnClick"); };
        ComboBox1->OnChange = [this](TObject*) { count("ComboBox1.OnChange"); };
        ComboBox1->OnSelect = [this](TObject*) { count("ComboBox1.OnSelect"); };
        ListBox1->OnClick = [this](TObject*) { count("ListBox1.OnClick"); };
        ListBox1->OnDblClick = [this](TObject*) { count("ListBox1.OnDblClick"); };
        Image1->OnClick = [this](TObject*) { count("Image1.OnClick"); };
        Timer1->OnTimer = [this](TObject*) { count("Timer1.OnTimer"); };
        // Without a control in front, these two are events of the form itself.
        OnStartDock = [this](TObject*, TDragDockObject*&) { count("Form1.OnStartDock"); };
        OnEndDock = [this](TObject*, TObject*, int, int) { count("Form1.OnEndDock"); };
        // The outer form counts for the embedded one, under "SubEdit.OnChange" with no form name
        // in the key.
        Form2->SubEdit->OnChange = [this](TObject*) { count("SubEdit.OnChange"); };
        RadioButton1->OnClick = [this](TObject*) { count("RadioButton1.OnClick"); };
        RadioButton2->OnClick = [this](TObject*) { count("RadioButton2.OnClick"); };
        PageControl1->OnChange = [this](TObject*) { count("PageControl1.OnChange"); };
        // The switch is counted before it is answered, so a refused one is counted as well.
        PageControl1->OnChanging = [this](TObject*, bool& AAllow) {
            count("PageControl1.OnChanging");
            AAllow = !KeepPage;
        };
        TrackBar1->OnChange = [this](TObject*) { count("TrackBar1.OnChange"); };
        DateTimePicker1->OnChange = [this](TObject*) { count("DateTimePicker1.OnChange"); };
        TimePicker1->OnChange = [this](TObject*) { count("TimePicker1.OnChange"); };
        // The pointers are copied into this list, so all seven items must have been created by
        // now.
        for (TMenuItem* item : {MenuFile, MenuNew, MenuRecent, MenuDoc1, MenuExit, MenuCopy, MenuPaste}) {
            // The key is built once from the item's name and captured by value, for example
            // "MenuNew.OnClick". Renaming an item later does not change the key it counts under.
            const QString key = item->Name() + QLatin1String(".OnClick");
            item->OnClick = [this, key](TObject*) { ++FCounts[key]; };
        }
        PopupMenu1->OnPopup = [this](TObject*) { count("PopupMenu1.OnPopup"); };
        StringGrid1->OnSelectCell = [this](TObject*, int, int, bool& ACanSelect) {
            count("StringGrid1.OnSelectCell");
            ACanSelect = !KeepCell;
        };
        // Holds the latest edit alone, column first: "abc" in column 2 of row 5 gives "2,5=abc".
        // The value is inserted last, so a "%1" typed into a cell is not taken for a placeholder.
        StringGrid1->OnSetEditText = [this](TObject*, int ACol, int ARow, const QString& AValue) {
            count("StringGrid1.OnSetEditText");
            EditedCell = QStringLiteral("%1,%2=%3").arg(ACol).arg(ARow).arg(AValue);
        };
        StringGrid1->OnTopLeftChanged = [this](TObject*) { count("StringGrid1.OnTopLeftChanged"); };
        // Runs last, so these controls come after the ones above in the form's list; speedButton
        // derives its positions from that.
        createInputControls();
    }

    // Looks at this form's own map and not at the one in Lists, so a list control's events must be
    // read through Lists.Count. An unknown name gives 0.
    int Count(const char* AHandler) const { return FCounts.value(QString::fromLatin1(AHandler)); }

    TLabel* Label1;
    TButton* Button1;
    TEdit* Edit1;
    TMemo* Memo1;
    TPanel* Panel1;
    TLabel* PanelLabel;
    TCheckBox* CheckBox1;
    TComboBox* ComboBox1;
    TListBox* ListBox1;
    TImage* Image1;
    TTimer* Timer1;
    TPanel* PanelHost;
    TForm2* Form2;
    TRadioButton* RadioButton1;
    TRadioButton* RadioButton2;
    TPageControl* PageControl1;
    TTabSheet* TabSheet1;
    TTabSheet* TabSheet2;
    TLabel* SheetLabel;
    TTabSheet* TabSheet3;
    TProgressBar* ProgressBar1;
    TTrackBar* TrackBar1;
    TDateTimePicker* DateTimePicker1;
    TDateTimePicker* TimePicker1;
    bool KeepPage = false;  // OnChanging refuses every switch
    TMainMenu* MainMenu1;
    TMenuItem* MenuFile;
    TMenuItem* MenuNew;
    TMenuItem* MenuRecent;
    TMenuItem* MenuDoc1;
    TMenuItem* MenuExit;
    TPopupMenu* PopupMenu1;
    TMenuItem* MenuCopy;
    TMenuItem* MenuPaste;
    TStringGrid* StringGrid1;
    bool KeepCell = false;  // OnSelectCell refuses every cell
    QString EditedCell;     // what OnSetEditText saw
    // Initialized after the TForm base but before the constructor body, so its controls are
    // created first. Its constructor must not use the control pointers of this form, which are not
    // set yet, nor FCounts, which is declared later and does not exist yet.
    TVclsListControls Lists{this};

private:
    // The map's operator[] creates a missing entry as 0, so the first call makes it 1 and no key
    // has to be registered beforehand.
    void count(const char* AHandler) { ++FCounts[QString::fromLatin1(AHandler)]; }
    // The form owns the new item, while Add places it under AParent, so the menu tree and the
    // ownership stay separate. The item is returned so that a submenu can be hung below it.
    TMenuItem* menuItem(TMenuItem* AParent, const QString& AName, const QString& ACaption)
    {
        auto* item = vnCreate<TMenuItem>(this, AName);
        item->SetCaption(ACaption);
        AParent->Add(item);
        return item;
    }

    QMap<QString, int> FCounts;

public:
    // The input, button and layout controls: a group box and a scroll box with a child each, a
    // radio group, a card panel with a child.
    TGroupBox* GroupBox1;
    TLabel* GroupLabel;
    TRadioGroup* RadioGroup1;
    TScrollBox* ScrollBox1;
    TLabel* ScrollLabel;
    TSpinEdit* SpinEdit1;
    TToggleSwitch* ToggleSwitch1;
    TSpeedButton* SpeedBold;    // group 1 with SpeedItalic, AllowAllUp
    TSpeedButton* SpeedItalic;
    TSpeedButton* SpeedLeft;    // group 2 with SpeedRight, one always down
    TSpeedButton* SpeedRight;
    TSpeedButton* SpeedPlain;   // no group
    TBitBtn* BitBtnOK;
    TShape* Shape1;
    TPanel* CardPanel;
    TLabel* CardLabel;

private:
    // Called once, at the end of the constructor. Apart from the speed buttons, a control gets its
    // values before its handler, so setting those values is not counted.
    void createInputControls()
    {
        GroupBox1 = vnCreate<TGroupBox>(this, this, QStringLiteral("GroupBox1"));
        GroupBox1->SetBounds(8, 300, 200, 100);
        GroupBox1->SetCaption(QStringLiteral("Options"));
        GroupLabel = vnCreate<TLabel>(this, GroupBox1, QStringLiteral("GroupLabel"));
        GroupLabel->SetBounds(10, 20, 100, 20);
        RadioGroup1 = vnCreate<TRadioGroup>(this, this, QStringLiteral("RadioGroup1"));
        RadioGroup1->SetBounds(220, 300, 200, 100);
        RadioGroup1->SetCaption(QStringLiteral("Size"));
        RadioGroup1->Items() << QStringLiteral("Small") << QStringLiteral("Medium") << QStringLiteral("Large");
        // The items are added first, because index 0 needs an item to point at.
        RadioGroup1->SetItemIndex(0);
        RadioGroup1->OnClick = [this](TObject*) { count("RadioGroup1.OnClick"); };
        ScrollBox1 = vnCreate<TScrollBox>(this, this, QStringLiteral("ScrollBox1"));
        ScrollBox1->SetBounds(430, 300, 150, 100);
        ScrollLabel = vnCreate<TLabel>(this, ScrollBox1, QStringLiteral("ScrollLabel"));
        // The box is 100 high and the label starts at 400, so its bottom edge at 420 decides how
        // far the content reaches.
        ScrollLabel->SetBounds(10, 400, 100, 20);  // below the box's bottom edge: scrolled to
        SpinEdit1 = vnCreate<TSpinEdit>(this, this, QStringLiteral("SpinEdit1"));
        SpinEdit1->SetBounds(8, 410, 120, 28);
        // The range is set before the value. From 5 in steps of 2 the value goes up through 7 and
        // 9, and the next step, 11, would pass the maximum, so a test can reach the limit in a few
        // steps.
        SpinEdit1->SetMinValue(0);
        SpinEdit1->SetMaxValue(10);
        SpinEdit1->SetValue(5);
        SpinEdit1->SetIncrement(2);
        SpinEdit1->OnChange = [this](TObject*) { count("SpinEdit1.OnChange"); };
        ToggleSwitch1 = vnCreate<TToggleSwitch>(this, this, QStringLiteral("ToggleSwitch1"));
        ToggleSwitch1->SetBounds(140, 410, 120, 28);
        ToggleSwitch1->OnClick = [this](TObject*) { count("ToggleSwitch1.OnClick"); };
        SpeedBold = speedButton(QStringLiteral("SpeedBold"), 1);
        SpeedItalic = speedButton(QStringLiteral("SpeedItalic"), 1);
        SpeedBold->SetAllowAllUp(true);
        SpeedLeft = speedButton(QStringLiteral("SpeedLeft"), 2);
        SpeedRight = speedButton(QStringLiteral("SpeedRight"), 2);
        // A button can be down only inside a group, so this relies on speedButton having set the
        // group index already.
        SpeedLeft->SetDown(true);
        // Index 0 means no group, so this button does not stay down.
        SpeedPlain = speedButton(QStringLiteral("SpeedPlain"), 0);
        BitBtnOK = vnCreate<TBitBtn>(this, this, QStringLiteral("BitBtnOK"));
        BitBtnOK->SetBounds(8, 450, 90, 28);
        BitBtnOK->SetKind(bkOK);
        BitBtnOK->OnClick = [this](TObject*) { count("BitBtnOK.OnClick"); };
        Shape1 = vnCreate<TShape>(this, this, QStringLiteral("Shape1"));
        Shape1->SetBounds(110, 450, 80, 40);
        CardPanel = vnCreate<TPanel>(this, this, QStringLiteral("CardPanel"));
        CardPanel->SetBounds(200, 450, 200, 120);
        CardPanel->SetHelpKeyword(QStringLiteral("card"));
        CardPanel->SetCaption(QStringLiteral("Card"));
        CardLabel = vnCreate<TLabel>(this, CardPanel, QStringLiteral("CardLabel"));
        CardLabel->SetBounds(10, 10, 100, 20);
    }

    // Creates a button directly on the form, with its group and its counting handler already in
    // place, so the caller has just the group's special settings left to make.
    TSpeedButton* speedButton(const QString& AName, int AGroupIndex)
    {
        auto* button = vnCreate<TSpeedButton>(this, this, AName);
        // The new button is already in ControlCount: with a count of 27, the left edge is 8 + 30 *
        // 7 = 218. Buttons made one after another stand 30 apart, which leaves a gap of 2, and the
        // row wraps after 20. Adding a control to the form earlier shifts them all, so tests
        // should not rely on fixed positions.
        button->SetBounds(8 + 30 * (ControlCount() % 20), 490, 28, 28);
        // Takes the letter after the five of "Speed": "SpeedBold" gives "B" and "SpeedItalic"
        // gives "I". A name of five letters or fewer gives an empty caption.
        button->SetCaption(AName.mid(5, 1));
        button->SetGroupIndex(AGroupIndex);
        // The lambda gets its own copy of the key, because AName refers to a temporary of the
        // caller that is gone when the click comes.
        const QString key = AName + QLatin1String(".OnClick");
        button->OnClick = [this, key](TObject*) { ++FCounts[key]; };
        return button;
    }
};
