// The tabs that show data and arrange other controls: a grid of a few hundred invoices, a list
// view of files, a tree of places, containers, shapes, a picture and the menus.
#include "galleryForm.h"

#include <iterator>
#include <utility>

namespace {

// Picked with a literal i % 10 in buildDataTab(), so this list and kCities must each keep at least
// ten entries. Some entries are not Latin-1, which is why both are read with fromUtf8 while the
// plain ASCII lists use fromLatin1.
const char* const kCustomers[] = {"Alice Martin", "Bruno Costa", "Chen Wei", "Dana Novak", "Emeka Obi",
                                  "Fatima Zahra", "Gustav Lind", "Hana Sato", "李娜", "Omar Haddad"};
const char* const kCities[] = {"Lyon", "Porto", "Shanghai", "Brno", "Lagos", "Rabat", "Uppsala", "Osaka",
                               "北京", "Amman"};
// Picked with a literal i % 3, so customer and state together repeat every 30 invoices.
const char* const kStates[] = {"paid", "open", "overdue"};
// Runs parallel to kShapeTypes: one index reads both, so an entry added, removed or moved here
// needs the same change there.
const char* const kShapes[] = {"circle", "rounded rectangle", "ellipse", "square", "rectangle"};
const TShapeType kShapeTypes[] = {stCircle, stRoundRect, stEllipse, stSquare, stRectangle};
constexpr int kInvoices = 300;

// The amount of invoice i in cents: varied, always the same.
int invoiceCents(int i)
{
    // The result lies between 1500 and 99499 cents. Invoice 0 gives 1500; invoice 13 gives 13 *
    // 7919 = 102947, which leaves 4947 after the modulo, so 6447. With 300 invoices the product
    // stays far below the limit of an int.
    return 1500 + (i * 7919) % 98000;
}

// Takes an amount of zero or more. The cents are padded to two digits: 6405 becomes "64.05", not
// "64.5".
QString money(int ACents)
{
    return QStringLiteral("%1.%2").arg(ACents / 100).arg(ACents % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

// Fills the grid, the list view and the tree with data computed on the spot. Handlers are assigned
// after their control is filled, so building the tab reports nothing through them.
void TForm1::buildDataTab()
{
    TTabSheet* tab = addTab(QStringLiteral("TabData"), QStringLiteral("Data"));

    StringGridInvoices = vnCreate<TStringGrid>(this, tab, QStringLiteral("StringGridInvoices"));
    StringGridInvoices->SetBounds(16, 16, 540, 480);
    StringGridInvoices->SetColCount(5);
    // One row more than there are invoices: row 0 holds the headings, so invoice i sits in row i +
    // 1.
    StringGridInvoices->SetRowCount(kInvoices + 1);
    StringGridInvoices->SetRows(0, {QStringLiteral("Invoice"), QStringLiteral("Customer"), QStringLiteral("City"),
                                    QStringLiteral("Amount"), QStringLiteral("State")});
    for (int i = 0; i < kInvoices; ++i) {
        // Stepping through the cities by 3 reaches all ten, and a customer keeps the same city
        // throughout. For i = 12 the row is INV-1013, customer 2, city 36 % 10 = 6, amount 965.28
        // and state 0, "paid".
        StringGridInvoices->SetRows(i + 1, {QStringLiteral("INV-%1").arg(1001 + i), QString::fromUtf8(kCustomers[i % 10]),
                                            QString::fromUtf8(kCities[(i * 3) % 10]), money(invoiceCents(i)),
                                            QString::fromLatin1(kStates[i % 3])});
    }
    StringGridInvoices->SetColWidths(0, 90);
    StringGridInvoices->SetColWidths(1, 130);
    StringGridInvoices->SetReadOnly(true);
    StringGridInvoices->OnSelectCell = [this](TObject*, int, int ARow, bool&) {
        // Row 0 is the heading and has no invoice to report; the upper bound keeps Cells() within
        // the grid.
        if (ARow < 1 || ARow >= StringGridInvoices->RowCount())
            return;
        Report(QStringLiteral("%1: %2, %3").arg(StringGridInvoices->Cells(0, ARow), StringGridInvoices->Cells(1, ARow),
                                                StringGridInvoices->Cells(3, ARow)));
    };
    StringGridInvoices->OnTopLeftChanged = [this](TObject*) {
        Report(QStringLiteral("Invoices from row %1").arg(StringGridInvoices->TopRow()));
    };

    ListViewFiles = vnCreate<TListView>(this, tab, QStringLiteral("ListViewFiles"));
    ListViewFiles->SetBounds(576, 16, 370, 230);
    ListViewFiles->SetViewStyle(vsReport);
    ListViewFiles->SetRowSelect(true);
    // The order of these columns is a contract with the loop below: an item's caption fills the
    // first, its SubItems the following ones in turn.
    const struct { const char* Caption; int Width; TAlignment Alignment; } columns[] = {
        {"Name", 170, taLeftJustify}, {"Size", 80, taRightJustify}, {"Kind", 100, taLeftJustify}};
    for (const auto& column : columns) {
        TListColumn* added = ListViewFiles->Columns().Add();
        added->SetCaption(QString::fromLatin1(column.Caption));
        added->SetWidth(column.Width);
        added->SetAlignment(column.Alignment);
    }
    const char* const kinds[] = {"report.pdf", "photo.jpg", "notes.txt", "budget.xlsx"};
    for (int i = 0; i < 40; ++i) {
        const QString file = QString::fromLatin1(kinds[i % 4]);
        TListItem* item = ListViewFiles->Items().Add();
        // The year drops by one every 12 files, from 2026 down to 2023 for the last four. The
        // names repeat every four files within a year (items 0 and 4 are both "2026-report.pdf"),
        // so a caption does not identify an item.
        item->SetCaption(QStringLiteral("%1-%2").arg(2026 - i / 12).arg(file));
        // Size first, then kind, as the columns stand. Item 25 gets 12 + 925 % 900 = 37 KB. The
        // kind is what follows the first dot, so "report.pdf" gives "PDF".
        item->SubItems() << QStringLiteral("%1 KB").arg(12 + (i * 37) % 900) << file.section(QLatin1Char('.'), 1).toUpper();
    }
    // The event also comes for an item that loses the selection; only the newly selected one is
    // reported.
    ListViewFiles->OnSelectItem = [this](TObject*, TListItem* AItem, bool ASelected) {
        if (ASelected)
            Report(QStringLiteral("File: %1 (%2)").arg(AItem->Caption(), AItem->SubItems().value(0)));
    };

    TreeViewPlaces = vnCreate<TTreeView>(this, tab, QStringLiteral("TreeViewPlaces"));
    TreeViewPlaces->SetBounds(576, 262, 370, 234);
    TTreeNodes& nodes = TreeViewPlaces->Items();
    TTreeNode* europe = nodes.Add(nullptr, QStringLiteral("Europe"));
    TTreeNode* france = nodes.AddChild(europe, QStringLiteral("France"));
    nodes.AddChild(france, QStringLiteral("Paris"));
    nodes.AddChild(france, QStringLiteral("Lyon"));
    TTreeNode* norway = nodes.AddChild(europe, QStringLiteral("Norway"));
    nodes.AddChild(norway, QStringLiteral("Oslo"));
    // Add() places the new node beside the one it is given, so Asia becomes a second top-level
    // node next to Europe; AddChild() is what puts a node beneath another.
    TTreeNode* asia = nodes.Add(europe, QStringLiteral("Asia"));
    TTreeNode* china = nodes.AddChild(asia, QStringLiteral("China"));
    nodes.AddChild(china, QStringLiteral("北京"));
    nodes.AddChild(china, QStringLiteral("上海"));
    TTreeNode* japan = nodes.AddChild(asia, QStringLiteral("Japan"));
    nodes.AddChild(japan, QStringLiteral("Osaka"));
    // Done once the children exist and before OnExpanded is assigned, so this opening is not
    // reported as the user's.
    europe->SetExpanded(true);
    TreeViewPlaces->OnChange = [this](TObject*, TTreeNode* ANode) { Report(QStringLiteral("Place: ") + ANode->Text()); };
    TreeViewPlaces->OnExpanded = [this](TObject*, TTreeNode* ANode) { Report(QStringLiteral("Opened: ") + ANode->Text()); };
    TreeViewPlaces->OnCollapsed = [this](TObject*, TTreeNode* ANode) { Report(QStringLiteral("Closed: ") + ANode->Text()); };
}

void TForm1::buildLayoutTab()
{
    TTabSheet* tab = addTab(QStringLiteral("TabLayout"), QStringLiteral("Layout"));

    // A side panel and the bar that resizes it. (An alClient neighbour would fill the whole
    // parent on the page and cover the side panel, so the rest stays the container's own.)
    PanelSplit = vnCreate<TPanel>(this, tab, QStringLiteral("PanelSplit"));
    PanelSplit->SetBounds(16, 16, 440, 200);
    PanelSplit->SetColor(clWhite);
    PanelSplit->SetCaption(QString());
    // The panel is created before the splitter and both are aligned left, so the bar lands on the
    // panel's right edge and resizes that panel. They take 150 + 6 of the 440 pixels at first; the
    // rest shows PanelSplit itself.
    PanelLeft = vnCreate<TPanel>(this, PanelSplit, QStringLiteral("PanelLeft"));
    PanelLeft->SetAlign(alLeft);
    PanelLeft->SetWidth(150);
    PanelLeft->SetColor(vnRGB(0xD9, 0xEC, 0xFF));
    PanelLeft->SetCaption(QStringLiteral("Drag the bar"));
    Splitter1 = vnCreate<TSplitter>(this, PanelSplit, QStringLiteral("Splitter1"));
    Splitter1->SetAlign(alLeft);
    Splitter1->SetWidth(6);
    // Keeps a drag from squeezing the side panel below 60 pixels.
    Splitter1->SetMinSize(60);
    Splitter1->OnMoved = [this](TObject*) { Report(QStringLiteral("Side panel: %1 px").arg(PanelLeft->Width())); };

    PanelCard = vnCreate<TPanel>(this, tab, QStringLiteral("PanelCard"));
    PanelCard->SetBounds(480, 16, 300, 150);
    PanelCard->SetHelpKeyword(QStringLiteral("card"));
    PanelCard->SetCaption(QStringLiteral("Account"));
    addLabel(PanelCard, QStringLiteral("LabelCard"), 12, 12, QStringLiteral("Signed in as Vorna"));
    ButtonCard = vnCreate<TButton>(this, PanelCard, QStringLiteral("ButtonCard"));
    ButtonCard->SetBounds(12, 44, 100, 30);
    ButtonCard->SetCaption(QStringLiteral("Sign out"));
    ButtonCard->OnClick = [this](TObject*) { Report(QStringLiteral("Card: signed out (not really)")); };

    GroupBoxContact = vnCreate<TGroupBox>(this, tab, QStringLiteral("GroupBoxContact"));
    GroupBoxContact->SetBounds(16, 236, 300, 120);
    GroupBoxContact->SetCaption(QStringLiteral("Contact"));
    addLabel(GroupBoxContact, QStringLiteral("LabelPhone"), 12, 30, QStringLiteral("Phone: +47 22 00 00 00"));
    addLabel(GroupBoxContact, QStringLiteral("LabelMail"), 12, 60, QStringLiteral("Mail: hello@example.org"));

    ScrollBoxRows = vnCreate<TScrollBox>(this, tab, QStringLiteral("ScrollBoxRows"));
    ScrollBoxRows->SetBounds(336, 236, 240, 200);
    // The last label starts at 8 + 30 * 14 = 428, well below the box's height of 200, which is
    // what gives the box something to scroll. Names count from 0, captions from 1.
    for (int i = 0; i < 15; ++i)
        addLabel(ScrollBoxRows, QStringLiteral("LabelRow%1").arg(i), 10, 8 + 30 * i, QStringLiteral("Scrolled row %1").arg(i + 1));

    Shape1 = vnCreate<TShape>(this, tab, QStringLiteral("Shape1"));
    Shape1->SetBounds(600, 236, 120, 90);
    Shape1->SetShape(kShapeTypes[0]);
    Shape1->Brush().Color = vnRGB(0xFF, 0xE0, 0xA0);
    Shape1->Pen().Color = vnRGB(0xE6, 0xA2, 0x3C);
    Shape1->Pen().Width = 3;
    ButtonShape = vnCreate<TButton>(this, tab, QStringLiteral("ButtonShape"));
    ButtonShape->SetBounds(600, 340, 140, 30);
    ButtonShape->SetCaption(QStringLiteral("Next shape"));
    ButtonShape->OnClick = [this](TObject*) {
        // Wraps from the last shape to the first: (4 + 1) % 5 = 0. The cast keeps the arithmetic
        // in int, since std::size is unsigned. Only the length of kShapeTypes bounds the index
        // that also reads kShapes.
        FShapeIndex = (FShapeIndex + 1) % int(std::size(kShapeTypes));
        Shape1->SetShape(kShapeTypes[FShapeIndex]);
        Report(QStringLiteral("Shape: ") + QString::fromLatin1(kShapes[FShapeIndex]));
    };

    Image1 = vnCreate<TImage>(this, tab, QStringLiteral("Image1"));
    Image1->SetBounds(800, 200, 120, 120);
    Image1->SetPicture(QStringLiteral("media/vorna.svg"));
    Image1->SetProportional(true);
    Image1->SetTransparent(true);
}

void TForm1::buildMenus()
{
    MainMenu1 = vnCreate<TMainMenu>(this, QStringLiteral("MainMenu1"));
    // Gives an item a click handler that reports its caption. The handler copies the item pointer,
    // because it runs long after this function and its locals are gone. Items that only open a
    // submenu are not passed through here.
    auto report = [this](TMenuItem* AItem) {
        // The "&" marks the shortcut letter and is not part of the readable text: "&New invoice"
        // is reported as "New invoice".
        AItem->OnClick = [this, AItem](TObject*) { Report(QStringLiteral("Menu: ") + AItem->Caption().remove(QLatin1Char('&'))); };
        return AItem;
    };
    TMenuItem* file = addMenuItem(MainMenu1->Items(), QStringLiteral("MenuFile"), QStringLiteral("&File"));
    report(addMenuItem(file, QStringLiteral("MenuNew"), QStringLiteral("&New invoice")));
    TMenuItem* recent = addMenuItem(file, QStringLiteral("MenuRecent"), QStringLiteral("Recent"));
    report(addMenuItem(recent, QStringLiteral("MenuRecent1"), QStringLiteral("INV-1001")));
    report(addMenuItem(recent, QStringLiteral("MenuRecent2"), QStringLiteral("INV-1002")));
    // A caption of a single "-" makes a separator line instead of a command.
    addMenuItem(file, QStringLiteral("MenuLine"), QStringLiteral("-"));
    addMenuItem(file, QStringLiteral("MenuExit"), QStringLiteral("E&xit"))->SetEnabled(false);
    TMenuItem* view = addMenuItem(MainMenu1->Items(), QStringLiteral("MenuView"), QStringLiteral("&View"));
    addMenuItem(view, QStringLiteral("MenuShowData"), QStringLiteral("The Data tab"))->OnClick = [this](TObject*) {
        // The index is a position, not a name: it reaches the Data tab only while that is the
        // fourth page, so a change in the order in which the tabs are added must be followed here.
        PageControl1->SetActivePageIndex(3);
        // The page is switched by code, not by a click on a tab, so the status bar text is set
        // here as well, after the switch, because it is read from the page that is now active.
        StatusBar1->Panels()[0]->SetText(PageControl1->ActivePage()->Caption());
        Report(QStringLiteral("Menu: showed the Data tab"));
    };
    TMenuItem* help = addMenuItem(MainMenu1->Items(), QStringLiteral("MenuHelp"), QStringLiteral("&Help"));
    report(addMenuItem(help, QStringLiteral("MenuAbout"), QStringLiteral("About the gallery")));
}

void TForm1::buildMenusTab()
{
    TTabSheet* tab = addTab(QStringLiteral("TabMenus"), QStringLiteral("Menus"));
    addLabel(tab, QStringLiteral("LabelMenus"), 16, 14,
             QStringLiteral("The menu bar at the top belongs to the form. Right-click the panel below for its popup menu."));

    PanelPopup = vnCreate<TPanel>(this, tab, QStringLiteral("PanelPopup"));
    PanelPopup->SetBounds(16, 48, 420, 180);
    PanelPopup->SetColor(vnRGB(0xF2, 0xF6, 0xFC));
    PanelPopup->SetCaption(QStringLiteral("Right-click here"));
    PopupMenu1 = vnCreate<TPopupMenu>(this, QStringLiteral("PopupMenu1"));
    // std::pair deduces const char* for both members whatever the length of the text, so the three
    // pairs have one type and can stand in one braced list.
    for (const auto& [name, caption] : {std::pair{"MenuCopy", "Copy"}, std::pair{"MenuPaste", "Paste"},
                                        std::pair{"MenuSelectAll", "Select all"}}) {
        TMenuItem* item = addMenuItem(PopupMenu1->Items(), QString::fromLatin1(name), QString::fromLatin1(caption));
        // Each turn of the loop has its own item, and the copy of the pointer keeps every handler
        // tied to its own entry.
        item->OnClick = [this, item](TObject*) { Report(QStringLiteral("Popup menu: ") + item->Caption()); };
    }
    // Ties the menu to this panel alone; without it nothing on the tab would open the menu.
    PanelPopup->SetPopupMenu(PopupMenu1);
}
