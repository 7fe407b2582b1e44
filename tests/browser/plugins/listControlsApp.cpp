// The application of the list-controls tests (browser and hostile clients): a tree in a side
// panel that a splitter resizes, a check list box, a month calendar bounded to 2026, a list view
// of 300 rows in three columns and a status bar. Every handler writes what it saw into the status
// bar's second panel, so a test reads the whole road from the browser to the handler and back.
#include "vnBase.h"
#include "vnVcl.h"
#include "vorna/vnApp.h"

// The constructor builds the complete page and afterwards the form only reacts. Each handler is a
// lambda that captures this, turns its event into one line of text and passes it to status(),
// which overwrites the previous line. Only the latest event can therefore be read, so a test must
// check the text of one action before it starts the next.
class TForm1 : public TForm
{
    Q_OBJECT

public:
    explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner)
    {
        SetName(QStringLiteral("Form1"));
        SetCaption(QStringLiteral("List controls"));
        SetBounds(0, 0, 900, 720);
        SetColor(clWhite);

        // The bar comes first because status() addresses its second panel by index: both panels
        // have to exist before a handler of the controls below can run.
        StatusBar1 = vnCreate<TStatusBar>(this, this, QStringLiteral("StatusBar1"));
        StatusBar1->SetHeight(24);
        StatusBar1->Panels().Add()->SetText(QStringLiteral("List controls"));
        StatusBar1->Panels()[0]->SetWidth(160);
        StatusBar1->Panels().Add()->SetText(QStringLiteral("Ready"));

        SidePanel = vnCreate<TPanel>(this, this, QStringLiteral("SidePanel"));
        SidePanel->SetAlign(alLeft);
        SidePanel->SetWidth(220);
        SidePanel->SetColor(clWhite);
        SidePanel->SetCaption(QString());
        // The form is the owner but SidePanel is the parent, so alClient fills the panel and the
        // tree follows when the splitter changes the panel's width.
        TreeView1 = vnCreate<TTreeView>(this, SidePanel, QStringLiteral("TreeView1"));
        TreeView1->SetAlign(alClient);
        TTreeNode* documents = TreeView1->Items().Add(nullptr, QStringLiteral("Documents"));
        TTreeNode* reports = TreeView1->Items().AddChild(documents, QStringLiteral("Reports"));
        TreeView1->Items().AddChild(reports, QStringLiteral("2025"));
        TreeView1->Items().AddChild(reports, QStringLiteral("2026"));
        TreeView1->Items().AddChild(documents, QStringLiteral("Letters"));
        // Add takes a sibling where AddChild takes a parent, so Pictures becomes a second
        // top-level node beside Documents and not a child of it.
        TTreeNode* pictures = TreeView1->Items().Add(documents, QStringLiteral("Pictures"));
        TreeView1->Items().AddChild(pictures, QStringLiteral("Holidays"));
        TreeView1->OnChange = [this](TObject*, TTreeNode* ANode) { status(QStringLiteral("Node: ") + ANode->Text()); };
        TreeView1->OnExpanded = [this](TObject*, TTreeNode* ANode) { status(QStringLiteral("Opened: ") + ANode->Text()); };
        TreeView1->OnCollapsed = [this](TObject*, TTreeNode* ANode) { status(QStringLiteral("Closed: ") + ANode->Text()); };

        // Created after SidePanel, the control it resizes. Its OnMoved reads the width back from
        // the panel, so the text shows the size that was really applied and not the distance
        // dragged.
        Splitter1 = vnCreate<TSplitter>(this, this, QStringLiteral("Splitter1"));
        Splitter1->SetWidth(5);
        Splitter1->SetMinSize(80);
        Splitter1->OnMoved = [this](TObject*) { status(QStringLiteral("Side: %1").arg(SidePanel->Width())); };

        CheckListBox1 = vnCreate<TCheckListBox>(this, this, QStringLiteral("CheckListBox1"));
        CheckListBox1->SetBounds(300, 20, 200, 110);
        // The items must be there before ticks and enabled states are set, since both address an
        // item by index: 1 is Pears, 3 is Cherries.
        CheckListBox1->SetItems({QStringLiteral("Apples"), QStringLiteral("Pears"), QStringLiteral("Plums"),
                                 QStringLiteral("Cherries")});
        CheckListBox1->SetItemHeight(24);
        CheckListBox1->SetChecked(1, true);
        CheckListBox1->SetItemEnabled(3, false);
        CheckListBox1->OnClickCheck = [this](TObject*) {
            // One item is ticked from the start, so ticking Apples reports "Apples on, 2 ticked".
            // The two texts go into one arg call and the count into the next, which fills the
            // remaining %3.
            const int i = CheckListBox1->ItemIndex();
            status(QStringLiteral("%1 %2, %3 ticked")
                       .arg(CheckListBox1->Items().value(i), CheckListBox1->Checked(i) ? QStringLiteral("on") : QStringLiteral("off"))
                       .arg(CheckListBox1->CheckedCount()));
        };

        MonthCalendar1 = vnCreate<TMonthCalendar>(this, this, QStringLiteral("MonthCalendar1"));
        MonthCalendar1->SetBounds(530, 20, 340, 300);
        // The start date lies inside the two bounds that follow, and OnChange is assigned last.
        MonthCalendar1->SetDate(QDate(2026, 3, 10));
        MonthCalendar1->SetMinDate(QDate(2026, 1, 1));
        MonthCalendar1->SetMaxDate(QDate(2026, 12, 31));
        MonthCalendar1->OnChange = [this](TObject*) {
            status(QStringLiteral("Day: ") + MonthCalendar1->Date().toString(QStringLiteral("yyyy-MM-dd")));
        };

        ListView1 = vnCreate<TListView>(this, this, QStringLiteral("ListView1"));
        ListView1->SetBounds(300, 340, 570, 330);
        ListView1->SetViewStyle(vsReport);
        ListView1->SetRowSelect(true);
        TListColumn* name = ListView1->Columns().Add();
        name->SetCaption(QStringLiteral("Name"));
        name->SetWidth(200);
        TListColumn* size = ListView1->Columns().Add();
        size->SetCaption(QStringLiteral("Size"));
        size->SetWidth(100);
        size->SetAlignment(taRightJustify);
        ListView1->Columns().Add()->SetCaption(QStringLiteral("Kind"));
        ListView1->Columns()[2]->SetWidth(150);
        // Each row can be checked from its number alone: row 10 has the caption "Row 10", size
        // "70" and kind "even". The caption fills the first column and the two sub-items fill the
        // second and third.
        for (int i = 0; i < 300; ++i) {
            TListItem* item = ListView1->Items().Add();
            item->SetCaption(QStringLiteral("Row %1").arg(i));
            item->SubItems() << QString::number(i * 7) << (i % 2 ? QStringLiteral("odd") : QStringLiteral("even"));
        }
        ListView1->OnSelectItem = [this](TObject*, TListItem* AItem, bool ASelected) {
            // The event also arrives for a row that loses the selection; without this test that
            // call could overwrite the text of the newly selected row. Selecting row 10 gives
            // "Row: Row 10 (70)".
            if (ASelected)
                status(QStringLiteral("Row: ") + AItem->Caption() + QStringLiteral(" (") + AItem->SubItems().value(0) + QLatin1Char(')'));
        };
    }

    TStatusBar* StatusBar1;
    TPanel* SidePanel;
    TTreeView* TreeView1;
    TSplitter* Splitter1;
    TCheckListBox* CheckListBox1;
    TMonthCalendar* MonthCalendar1;
    TListView* ListView1;

private:
    // Index 1 is the panel that starts as "Ready"; panel 0 keeps the fixed title.
    void status(const QString& AText) { StatusBar1->Panels()[1]->SetText(AText); }
};

// Each call builds a new form without an owner and hands the pointer to the caller; the arguments
// are not used.
VORNA_EXPORT TForm* vnLoad(const QString&, void*, TApplication*, TScreen*)
{
    return new TForm1(nullptr);
}

#include "listControlsApp.moc"
