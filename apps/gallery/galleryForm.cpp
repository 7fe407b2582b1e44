/*
 * Builds the frame of the form and supplies the helpers its tabs are made with. The constructor
 * first creates the menus, the status line and the status bar, then the page control, and then
 * lets one method per tab fill it. Handlers on the tabs pass their text to Report(), which writes
 * it in two places. The order matters: Report() needs LabelStatus and the second status panel, and
 * addTab() needs PageControl1.
 */
#include "galleryForm.h"

#include "vorna/vnPageRequests.h"

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("Form1"));
    SetCaption(QStringLiteral("Vorna gallery"));
    SetBounds(0, 0, 1000, 700);
    SetColor(clWhite);
    VertScrollBar().Visible = false;
    // The Live tab's clock reaches the page through its event channel.
    SetHint(QStringLiteral(R"({"sse":"1"})"));

    buildMenus();

    LabelTitle = addLabel(this, QStringLiteral("LabelTitle"), 16, 40, QStringLiteral("Vorna gallery"));
    LabelTitle->Font().Size = 16;
    LabelTitle->Font().Style << fsBold;
    addLink(this, QStringLiteral("LabelHome"), 820, 46, QStringLiteral("Back to the start page"))->OnClick =
        [this](TObject*) { vnQueueScript(this, QStringLiteral("this.ToWebsite('/','');")); };
    LabelStatus = addLabel(this, QStringLiteral("LabelStatus"), 16, 76, QStringLiteral("Use any control: this line says what happened."));
    LabelStatus->SetAutoSize(false);
    LabelStatus->SetBounds(16, 76, 960, 20);
    LabelStatus->Font().Color = clNavy;

    StatusBar1 = vnCreate<TStatusBar>(this, this, QStringLiteral("StatusBar1"));
    StatusBar1->SetHeight(24);
    // Panel 0 holds the caption of the open tab and panel 1 the last report. The first text is
    // written by hand and must match the caption of the first tab.
    StatusBar1->Panels().Add()->SetText(QStringLiteral("Text and buttons"));
    StatusBar1->Panels()[0]->SetWidth(180);
    StatusBar1->Panels().Add()->SetText(QStringLiteral("Ready"));

    PageControl1 = vnCreate<TPageControl>(this, this, QStringLiteral("PageControl1"));
    PageControl1->SetBounds(16, 104, 968, 560);
    // Tabs are created in the order in which they are to appear, so index 0 below is the text tab.
    buildTextTab();
    buildChoicesTab();
    buildDatesTab();
    buildDataTab();
    buildLayoutTab();
    buildMenusTab();
    buildLiveTab();
    PageControl1->SetActivePageIndex(0);
    // Assigned after the first page is chosen, so opening the form does not replace the invitation
    // in the status line with a tab report.
    PageControl1->OnChange = [this](TObject*) {
        // With no active page the caption is empty, which avoids reading through a null pointer.
        const QString caption = PageControl1->ActivePage() ? PageControl1->ActivePage()->Caption() : QString();
        StatusBar1->Panels()[0]->SetText(caption);
        Report(QStringLiteral("Tab: ") + caption);
    };

    AfterConstruction();
}

void TForm1::Report(const QString& AText)
{
    LabelStatus->SetCaption(AText);
    StatusBar1->Panels()[1]->SetText(AText);
}

// The form owns the sheet, while PageControl1 is its parent and so shows it as a tab.
TTabSheet* TForm1::addTab(const QString& AName, const QString& ACaption)
{
    auto* sheet = vnCreate<TTabSheet>(this, PageControl1, AName);
    sheet->SetCaption(ACaption);
    return sheet;
}

TLabel* TForm1::addLabel(TWinControl* AParent, const QString& AName, int ALeft, int ATop, const QString& ACaption)
{
    auto* label = vnCreate<TLabel>(this, AParent, AName);
    label->SetLeft(ALeft);
    label->SetTop(ATop);
    label->SetCaption(ACaption);
    return label;
}

// Returns the label without a handler; the caller assigns OnClick, otherwise it just looks like a
// link.
TLabel* TForm1::addLink(TWinControl* AParent, const QString& AName, int ALeft, int ATop, const QString& ACaption)
{
    TLabel* link = addLabel(AParent, AName, ALeft, ATop, ACaption);
    link->Font().Color = vnRGB(0x40, 0x9E, 0xFF);
    link->Font().Style << fsUnderline;
    link->SetCursor(-21);  // hand
    return link;
}

// A menu item is placed by adding it to its parent item, so creation needs an owner but no parent
// control.
TMenuItem* TForm1::addMenuItem(TMenuItem* AParent, const QString& AName, const QString& ACaption)
{
    auto* item = vnCreate<TMenuItem>(this, AName);
    item->SetCaption(ACaption);
    AParent->Add(item);
    return item;
}
