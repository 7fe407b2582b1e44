// The application of the common-controls tests (browser and hostile clients): a main menu, radio
// buttons, a page control with two pages, a track bar that drives a progress bar, a date picker,
// a panel with a popup menu and a string grid of 2,000 rows. Every handler writes what it saw
// into LabelStatus, so a test reads the whole road from the browser to the handler and back.
#include "vnBase.h"
#include "vnVcl.h"
#include "vorna/vnApp.h"

// Builds one form in its constructor and then does nothing until an event arrives; each handler
// reads the state of its control and passes a line to status, which overwrites the last one. The
// helpers item, radio and sheet create a component, set it up and return it, the first two with a
// click handler attached. LabelStatus has to exist before a handler runs, and PageControl1 before
// sheet is called. Q_OBJECT in a source file needs the .moc include at the end.
class TForm1 : public TForm
{
    Q_OBJECT

public:
    explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner)
    {
        SetName(QStringLiteral("Form1"));
        SetCaption(QStringLiteral("Common controls"));
        SetBounds(0, 0, 760, 900);
        SetColor(clWhite);

        MainMenu1 = vnCreate<TMainMenu>(this, QStringLiteral("MainMenu1"));
        // The returned item is the parent for the next calls, which is how the submenu comes
        // about: Report 2026 hangs under Recent, and Recent under File.
        TMenuItem* file = item(MainMenu1->Items(), QStringLiteral("MenuFile"), QStringLiteral("&File"));
        item(file, QStringLiteral("MenuNew"), QStringLiteral("&New"));
        TMenuItem* recent = item(file, QStringLiteral("MenuRecent"), QStringLiteral("Recent"));
        item(recent, QStringLiteral("MenuDoc1"), QStringLiteral("Report 2026"));
        // A caption of a single dash is the VCL way to ask for a separator line.
        item(file, QStringLiteral("MenuLine"), QStringLiteral("-"));
        // The disabled item keeps its click handler, so "Menu: Exit" in the label would show that
        // a click got through.
        item(file, QStringLiteral("MenuExit"), QStringLiteral("E&xit"))->SetEnabled(false);
        TMenuItem* help = item(MainMenu1->Items(), QStringLiteral("MenuHelp"), QStringLiteral("&Help"));
        item(help, QStringLiteral("MenuAbout"), QStringLiteral("About"));

        LabelStatus = vnCreate<TLabel>(this, this, QStringLiteral("LabelStatus"));
        LabelStatus->SetBounds(20, 44, 700, 20);
        LabelStatus->SetCaption(QStringLiteral("Ready"));

        RadioSmall = radio(QStringLiteral("RadioSmall"), QStringLiteral("Small"), 20);
        RadioLarge = radio(QStringLiteral("RadioLarge"), QStringLiteral("Large"), 120);
        RadioSmall->SetChecked(true);

        // Assigned before the sheets are made, because sheet passes this pointer on as their
        // parent.
        PageControl1 = vnCreate<TPageControl>(this, this, QStringLiteral("PageControl1"));
        PageControl1->SetBounds(20, 110, 360, 150);
        TTabSheet* general = sheet(QStringLiteral("TabGeneral"), QStringLiteral("General"));
        TTabSheet* details = sheet(QStringLiteral("TabDetails"), QStringLiteral("Details"));
        auto* generalText = vnCreate<TLabel>(this, general, QStringLiteral("LabelGeneral"));
        generalText->SetBounds(10, 10, 200, 20);
        generalText->SetCaption(QStringLiteral("General settings"));
        auto* detailsText = vnCreate<TLabel>(this, details, QStringLiteral("LabelDetails"));
        detailsText->SetBounds(10, 10, 200, 20);
        detailsText->SetCaption(QStringLiteral("Details here"));
        // Set after both sheets have been added, so adding them cannot write to the label.
        PageControl1->OnChange = [this](TObject*) {
            status(QStringLiteral("Page: ") + PageControl1->ActivePage()->Caption());
        };

        Panel1 = vnCreate<TPanel>(this, this, QStringLiteral("Panel1"));
        Panel1->SetBounds(420, 110, 300, 150);
        Panel1->SetCaption(QStringLiteral("Right-click here"));
        PopupMenu1 = vnCreate<TPopupMenu>(this, QStringLiteral("PopupMenu1"));
        item(PopupMenu1->Items(), QStringLiteral("MenuCopy"), QStringLiteral("Copy"));
        item(PopupMenu1->Items(), QStringLiteral("MenuPaste"), QStringLiteral("Paste"));
        // The popup items come from item as well, so a test sees "Menu: Copy" in the same form as
        // for the main menu.
        Panel1->SetPopupMenu(PopupMenu1);

        TrackBar1 = vnCreate<TTrackBar>(this, this, QStringLiteral("TrackBar1"));
        TrackBar1->SetBounds(20, 280, 300, 30);
        TrackBar1->SetMax(20);
        ProgressBar1 = vnCreate<TProgressBar>(this, this, QStringLiteral("ProgressBar1"));
        ProgressBar1->SetBounds(340, 285, 300, 20);
        TrackBar1->OnChange = [this](TObject*) {
            // The slider runs to 20 and each step counts five, so position 7 moves the bar to 35
            // and position 20 to 100.
            ProgressBar1->SetPosition(TrackBar1->Position() * 5);
            status(QStringLiteral("Slider: %1").arg(TrackBar1->Position()));
        };

        DateTimePicker1 = vnCreate<TDateTimePicker>(this, this, QStringLiteral("DateTimePicker1"));
        DateTimePicker1->SetBounds(20, 330, 200, 32);
        // A fixed date keeps the expected text independent of the day the test runs. The handler
        // is attached afterwards, so this call leaves "Ready" in the label.
        DateTimePicker1->SetDateTime(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
        DateTimePicker1->OnChange = [this](TObject*) {
            status(QStringLiteral("Date: ") + DateTimePicker1->Date().toString(QStringLiteral("yyyy-MM-dd")));
        };

        StringGrid1 = vnCreate<TStringGrid>(this, this, QStringLiteral("StringGrid1"));
        StringGrid1->SetBounds(20, 380, 700, 500);
        StringGrid1->SetColCount(5);
        // One heading row and 2,000 data rows, numbered from 1.
        StringGrid1->SetRowCount(2001);
        StringGrid1->SetCells(0, 0, QStringLiteral("Row"));
        // Column 0 already has its heading, so c = 1 gives A and c = 4 gives D.
        for (int c = 1; c < 5; ++c)
            StringGrid1->SetCells(c, 0, QString(QLatin1Char(char('A' + c - 1))));
        for (int r = 1; r < 2001; ++r) {
            StringGrid1->SetCells(0, r, QString::number(r));
            // SetCells takes the column first, but the text names the row first: column 2 of row 7
            // holds "r7c2".
            for (int c = 1; c < 5; ++c)
                StringGrid1->SetCells(c, r, QStringLiteral("r%1c%2").arg(r).arg(c));
        }
        // The bool reference is left unnamed and unchanged, so this handler does not influence
        // whether the cell is selected.
        StringGrid1->OnSelectCell = [this](TObject*, int ACol, int ARow, bool&) {
            status(QStringLiteral("Cell: %1,%2").arg(ACol).arg(ARow));
        };
        StringGrid1->OnSetEditText = [this](TObject*, int ACol, int ARow, const QString& AValue) {
            // The typed value goes in last because chained arg calls scan the whole text again; a
            // "%1" typed by the user therefore stays as it is.
            status(QStringLiteral("Edited: %1,%2=%3").arg(ACol).arg(ARow).arg(AValue));
        };
        // Reports scrolling on its own, so a test can follow it without selecting a cell.
        StringGrid1->OnTopLeftChanged = [this](TObject*) {
            status(QStringLiteral("Top row: %1").arg(StringGrid1->TopRow()));
        };
    }

    // These are plain pointers: the components are created with the form as owner, and this class
    // deletes none of them.
    TMainMenu* MainMenu1;
    TLabel* LabelStatus;
    TRadioButton* RadioSmall;
    TRadioButton* RadioLarge;
    TPageControl* PageControl1;
    TPanel* Panel1;
    TPopupMenu* PopupMenu1;
    TTrackBar* TrackBar1;
    TProgressBar* ProgressBar1;
    TDateTimePicker* DateTimePicker1;
    TStringGrid* StringGrid1;

private:
    void status(const QString& AText) { LabelStatus->SetCaption(AText); }

    TMenuItem* item(TMenuItem* AParent, const QString& AName, const QString& ACaption)
    {
        auto* menuItem = vnCreate<TMenuItem>(this, AName);
        menuItem->SetCaption(ACaption);
        AParent->Add(menuItem);
        // The pointer is captured by value because the local variable is gone when the click
        // comes. The caption is read at that moment and loses its shortcut mark, so "&File" is
        // reported as "File".
        menuItem->OnClick = [this, menuItem](TObject*) {
            status(QStringLiteral("Menu: ") + menuItem->Caption().remove(QLatin1Char('&')));
        };
        return menuItem;
    }

    TRadioButton* radio(const QString& AName, const QString& ACaption, int ALeft)
    {
        auto* button = vnCreate<TRadioButton>(this, this, AName);
        button->SetBounds(ALeft, 74, 90, 24);
        button->SetCaption(ACaption);
        button->OnClick = [this, button](TObject*) {
            // Reports just a button that is now on, so one being switched off cannot overwrite the
            // new choice.
            if (button->Checked())
                status(QStringLiteral("Size: ") + button->Caption());
        };
        return button;
    }

    TTabSheet* sheet(const QString& AName, const QString& ACaption)
    {
        auto* page = vnCreate<TTabSheet>(this, PageControl1, AName);
        page->SetCaption(ACaption);
        return page;
    }
};

// The arguments are not used. The new form has no owner and no pointer to it is kept here, so it
// is up to the caller to look after it.
VORNA_EXPORT TForm* vnLoad(const QString&, void*, TApplication*, TScreen*)
{
    return new TForm1(nullptr);
}

#include "commonControlsApp.moc"
