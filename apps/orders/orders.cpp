// The orders demo: a list of orders in the first database account (SQLite in the demo program
// folder, any account the server is given), with a search box, and Add / Edit / Delete. The
// library has no modal forms, so the dialog is a panel shown over the list on a shade that
// covers it; while it is up the list's buttons do nothing, whatever a page posts. Everything an
// instance knows lives in its form: as many pages, as many independent lists.
#include "ordersInput.h"
#include "ordersStore.h"

#include "vnBase.h"
#include "vnVcl.h"
#include "vorna/vnApp.h"
#include "vorna/vnDataGrid.h"
#include "vorna/vnDatabase.h"
#include "vorna/vnPageRequests.h"

#include <memory>

using namespace orders;

namespace {

constexpr int kWindowRecords = 19;  // the grid shows 20 rows at a time, the header among them
// Shared by the field errors in the dialog and by status(), so all failures look alike.
const TColor kErrorColour = vnRGB(0xF5, 0x6C, 0x6C);

} // namespace

// Works as a small state machine. An open function checks the mode, fills a panel and calls
// showDialog(); save() or confirmDelete() does the work, calls closeDialog() and reads the list
// again with refresh(). FMode says which handlers may act and FKey which order they act on.
// Q_OBJECT in a .cpp file is what makes the include of orders.moc at the end necessary.
class TForm1 : public TForm
{
    Q_OBJECT

public:
    // The order matters: the grid must exist before FList wraps it, and the labels and the dialog
    // before the database is tried, because both outcomes write to LabelStatus or the list.
    explicit TForm1(void* AConnection) : TForm(nullptr), FConnection(AConnection)
    {
        SetName(QStringLiteral("Form1"));
        SetCaption(QStringLiteral("Vorna orders"));
        SetBounds(0, 0, 800, 700);
        SetColor(clWhite);
        VertScrollBar().Visible = false;

        LabelTitle = label(this, QStringLiteral("LabelTitle"), 24, 16, QStringLiteral("Orders"));
        LabelTitle->Font().Size = 16;
        LabelTitle->Font().Style << fsBold;
        LabelHome = label(this, QStringLiteral("LabelHome"), 640, 24, QStringLiteral("Back to the start page"));
        LabelHome->Font().Color = clBlue;
        LabelHome->Font().Style << fsUnderline;
        LabelHome->SetCursor(-21);  // hand
        LabelHome->OnClick = [this](TObject*) { vnQueueScript(this, QStringLiteral("this.ToWebsite('/','');")); };

        EditSearch = edit(this, QStringLiteral("EditSearch"), 24, 60, 260, kMaxSearch);
        EditSearch->SetTextHint(QStringLiteral("Search customer or item"));
        // A change of the text and the Find button lead to the same refresh(), which reads the
        // search text from the box itself.
        EditSearch->OnChange = [this](TObject*) { refresh(); };
        ButtonFind = button(this, QStringLiteral("ButtonFind"), 292, 60, QStringLiteral("Find"));
        ButtonFind->OnClick = [this](TObject*) { refresh(); };
        ButtonAdd = button(this, QStringLiteral("ButtonAdd"), 452, 60, QStringLiteral("Add"));
        ButtonAdd->OnClick = [this](TObject*) { openAdd(); };
        ButtonEdit = button(this, QStringLiteral("ButtonEdit"), 552, 60, QStringLiteral("Edit"));
        ButtonEdit->OnClick = [this](TObject*) { openEdit(); };
        ButtonDelete = button(this, QStringLiteral("ButtonDelete"), 652, 60, QStringLiteral("Delete"));
        ButtonDelete->OnClick = [this](TObject*) { openDelete(); };

        StringGrid1 = vnCreate<TStringGrid>(this, this, QStringLiteral("StringGrid1"));
        StringGrid1->SetBounds(24, 104, 718, 524);
        StringGrid1->SetReadOnly(true);
        StringGrid1->SetColCount(4);
        // The widths add up to 700 of the grid's 718 pixels, so widening one column by more than
        // the 18 left means narrowing another.
        const int widths[] = {60, 270, 250, 120};
        for (int c = 0; c < 4; ++c)
            StringGrid1->SetColWidths(c, widths[c]);
        FList = std::make_unique<TVNDataGrid>(StringGrid1);
        FList->SetCaptions({QStringLiteral("No."), QStringLiteral("Customer"), QStringLiteral("Item"), QStringLiteral("Amount")});
        // Column 0 supplies the key that selectedKey() hands out and refresh() looks up; messages
        // show it as the order's number.
        FList->SetKeyColumn(0);
        // A cap on what one search brings into the grid; refresh() tells the person when it has
        // cut the list short.
        FList->SetMaxRows(1000);
        FList->SetFormatter([](int AColumn, const QVariant& AValue) {
            if (AColumn == 4)
                return vnAmountText(AValue.toDouble());
            return AValue.isNull() ? QString() : AValue.toString();
        });

        LabelCount = label(this, QStringLiteral("LabelCount"), 24, 640, QString());
        LabelStatus = label(this, QStringLiteral("LabelStatus"), 380, 640, QString());

        buildDialog();

        QString error;
        // Each step needs the one before it: a valid connection, then the table, then the first
        // reading of the list. A failure at either of the first two leaves the form up, disabled,
        // with the reason shown.
        if (!database().isValid()) {
            noDatabase(QStringLiteral("No database: the server's first database account is missing or unreachable."));
        } else if (!vnEnsureOrdersTable(database(), &error)) {
            noDatabase(QStringLiteral("The orders table could not be created: ") + error);
        } else {
            refresh();
        }
        AfterConstruction();
    }

    // These pointers have no initial value: the constructor and buildDialog() set them, so no
    // function that uses a control may be called before that control is created. Each name passed
    // at creation repeats the member's name.
    TLabel* LabelTitle;
    TLabel* LabelHome;
    TEdit* EditSearch;
    TButton* ButtonFind;
    TButton* ButtonAdd;
    TButton* ButtonEdit;
    TButton* ButtonDelete;
    TStringGrid* StringGrid1;
    TLabel* LabelCount;
    TLabel* LabelStatus;
    // The dialog: a shade over the whole form with the order panel or the confirmation on it.
    TPanel* PanelShade;
    TPanel* PanelOrder;
    TLabel* LabelOrderTitle;
    TEdit* EditCustomer;
    TLabel* LabelCustomerError;
    TEdit* EditItem;
    TLabel* LabelItemError;
    TEdit* EditAmount;
    TLabel* LabelAmountError;
    TLabel* LabelOrderMessage;
    TButton* ButtonSave;
    TButton* ButtonCancel;
    TPanel* PanelConfirm;
    TLabel* LabelConfirm;
    TButton* ButtonConfirmDelete;
    TButton* ButtonConfirmCancel;

private:
    // List means no dialog is up. The open functions act only in List, save() only in Order and
    // confirmDelete() only in Confirm, so a click that arrives late or twice falls through without
    // effect.
    enum class TMode { List, Order, Confirm };

    // Creates the dialog once, hidden, and it is reused for every order. PanelShade comes first
    // because panel() places its panels on it, and PanelOrder before the error labels because
    // errorLabel() places them there.
    void buildDialog()
    {
        PanelShade = vnCreate<TPanel>(this, this, QStringLiteral("PanelShade"));
        PanelShade->SetAlign(alClient);
        PanelShade->SetBounds(0, 0, Width(), Height());
        PanelShade->SetCaption(QString());
        PanelShade->SetBevelOuter(bvNone);
        // The colour is partly transparent, so the list stays visible but dimmed behind the
        // dialog.
        PanelShade->SetHint(QStringLiteral("{\"vnstyle\":\"background-color:rgba(0,0,0,0.35);\"}"));
        PanelShade->SetVisible(false);

        PanelOrder = panel(QStringLiteral("PanelOrder"), 190, 110, 420, 340);
        LabelOrderTitle = label(PanelOrder, QStringLiteral("LabelOrderTitle"), 20, 16, QString());
        LabelOrderTitle->Font().Size = 13;
        LabelOrderTitle->Font().Style << fsBold;
        label(PanelOrder, QStringLiteral("LabelCustomer"), 20, 62, QStringLiteral("Customer"));
        EditCustomer = edit(PanelOrder, QStringLiteral("EditCustomer"), 110, 56, 280, kMaxCustomer);
        LabelCustomerError = errorLabel(QStringLiteral("LabelCustomerError"), 110, 88);
        label(PanelOrder, QStringLiteral("LabelItem"), 20, 122, QStringLiteral("Item"));
        EditItem = edit(PanelOrder, QStringLiteral("EditItem"), 110, 116, 280, kMaxItem);
        LabelItemError = errorLabel(QStringLiteral("LabelItemError"), 110, 148);
        label(PanelOrder, QStringLiteral("LabelAmount"), 20, 182, QStringLiteral("Amount"));
        EditAmount = edit(PanelOrder, QStringLiteral("EditAmount"), 110, 176, 140, kMaxAmountText);
        EditAmount->SetTextHint(QStringLiteral("0.00"));
        LabelAmountError = errorLabel(QStringLiteral("LabelAmountError"), 110, 208);
        LabelOrderMessage = errorLabel(QStringLiteral("LabelOrderMessage"), 20, 244);
        ButtonSave = button(PanelOrder, QStringLiteral("ButtonSave"), 196, 284, QStringLiteral("Save"));
        ButtonSave->SetDefault(true);
        ButtonSave->OnClick = [this](TObject*) { save(); };
        ButtonCancel = button(PanelOrder, QStringLiteral("ButtonCancel"), 296, 284, QStringLiteral("Cancel"));
        ButtonCancel->OnClick = [this](TObject*) { closeDialog(); };

        PanelConfirm = panel(QStringLiteral("PanelConfirm"), 190, 200, 420, 150);
        LabelConfirm = label(PanelConfirm, QStringLiteral("LabelConfirm"), 20, 24, QString());
        // Order numbers, names and items vary in length, so the label gets a fixed box of 380 by
        // 48 pixels and wraps inside it instead of growing past the panel.
        LabelConfirm->SetAutoSize(false);
        LabelConfirm->SetWordWrap(true);
        LabelConfirm->SetBounds(20, 24, 380, 48);
        ButtonConfirmDelete = button(PanelConfirm, QStringLiteral("ButtonConfirmDelete"), 196, 94, QStringLiteral("Delete"));
        ButtonConfirmDelete->OnClick = [this](TObject*) { confirmDelete(); };
        ButtonConfirmCancel = button(PanelConfirm, QStringLiteral("ButtonConfirmCancel"), 296, 94, QStringLiteral("Cancel"));
        ButtonConfirmCancel->OnClick = [this](TObject*) { closeDialog(); };
    }

    // The pool's connection, looked up for each use: the instance never keeps it open itself.
    QSqlDatabase database() const { return vnDatabase(FConnection); }

    // Leaves the form readable but idle: the list is emptied, the search box and the list's
    // buttons are switched off, and the reason stays in the status line. Nothing here switches
    // them on again, so it holds for the life of the form.
    void noDatabase(const QString& AWhy)
    {
        FList->Clear();
        // A braced list in a range-for needs a single element type, hence the casts of edits and
        // buttons to their common base.
        for (TControl* control : {static_cast<TControl*>(EditSearch), static_cast<TControl*>(ButtonFind),
                                  static_cast<TControl*>(ButtonAdd), static_cast<TControl*>(ButtonEdit),
                                  static_cast<TControl*>(ButtonDelete)})
            control->SetEnabled(false);
        status(AWhy, true);
    }

    // Text and colour are set together, so an ordinary message after an error also turns the line
    // grey again. The message stays until the next call.
    void status(const QString& AText, bool AError = false)
    {
        LabelStatus->SetCaption(AText);
        LabelStatus->Font().Color = AError ? kErrorColour : clGray;
    }

    // Reads the list again with the current search; ASelect: the order to select afterwards.
    void refresh(const QVariant& ASelect = QVariant())
    {
        // Without a connection the list, the count and the status line keep what they show,
        // including the reason given by noDatabase().
        if (!database().isValid())
            return;
        // The text is trimmed before it is cut, so leading spaces do not use up the limit, and a
        // search of blanks alone counts as no search. The cut repeats the limit of the edit box on
        // the server's side.
        const QString search = EditSearch->Text().trimmed().left(kMaxSearch);
        QString error;
        const int count = vnLoadOrders(database(), *FList, search, &error);
        // A negative count means failure. The old rows are removed, so that nobody edits or
        // deletes from a list that no longer matches the search.
        if (count < 0) {
            FList->Clear();
            LabelCount->SetCaption(QString());
            status(QStringLiteral("The list could not be read: ") + error, true);
            return;
        }
        // Twelve hits for a search give "12 orders found"; without a search the same count gives
        // "12 orders". When the grid has reached its cap the last part says so.
        QString text = count == 1 ? QStringLiteral("1 order") : QStringLiteral("%1 orders").arg(count);
        if (!search.isEmpty())
            text += QStringLiteral(" found");
        if (FList->Truncated())
            text += QStringLiteral(" (the first %1 shown)").arg(count);
        LabelCount->SetCaption(text);
        const int row = FList->RowOfKey(ASelect);
        // Row 0 is the heading, so only a positive row is an order. After adding, no key is passed
        // on, and an order outside the current search or the cap may not be in the list; the
        // selection is then left alone.
        if (row > 0) {
            StringGrid1->SetRow(row);
            // Scrolls in whole windows of 19 records, so the selected order appears in the same
            // place as when paging to it. Row 19 gives 1 + 18 / 19 * 19 = 1, row 20 gives 20, and
            // row 45 gives 1 + 2 * 19 = 39.
            StringGrid1->SetTopRow(1 + (row - 1) / kWindowRecords * kWindowRecords);
        }
    }

    // The order of the selected grid row; invalid (and a word to the person) when none is.
    QVariant selectedKey()
    {
        const QVariant key = FList->Key(StringGrid1->Row());
        if (!key.isValid())
            status(QStringLiteral("Pick an order in the list first."), true);
        return key;
    }

    // Sets both panels each time, because closeDialog() hides only the shade and leaves the last
    // panel marked visible. The shade is shown last, once the right panel is chosen.
    void showDialog(TMode AMode)
    {
        FMode = AMode;
        PanelOrder->SetVisible(AMode == TMode::Order);
        PanelConfirm->SetVisible(AMode == TMode::Confirm);
        PanelShade->SetVisible(true);
    }

    // Forgets the key along with the dialog, so callers that still need it afterwards copy it
    // first.
    void closeDialog()
    {
        FMode = TMode::List;
        PanelShade->SetVisible(false);
        FKey = QVariant();
    }

    // Resets the whole panel, since it still holds the texts and errors of its last use. A new
    // order passes false for AWithAmount and gets an empty amount, which lets the "0.00" hint show
    // instead of a formatted zero.
    void fillOrder(const QString& ATitle, const TOrderInput& AOrder, bool AWithAmount)
    {
        LabelOrderTitle->SetCaption(ATitle);
        EditCustomer->SetText(AOrder.Customer);
        EditItem->SetText(AOrder.Item);
        EditAmount->SetText(AWithAmount ? vnAmountText(AOrder.Amount) : QString());
        showErrors(TOrderInput());
        LabelOrderMessage->SetCaption(QString());
    }

    void showErrors(const TOrderInput& AOrder)
    {
        LabelCustomerError->SetCaption(AOrder.CustomerError);
        LabelItemError->SetCaption(AOrder.ItemError);
        LabelAmountError->SetCaption(AOrder.AmountError);
    }

    // Leaves FKey invalid, which is how save() is told to add an order rather than change one.
    void openAdd()
    {
        if (FMode != TMode::List || !database().isValid())
            return;
        FKey = QVariant();
        fillOrder(QStringLiteral("New order"), TOrderInput(), false);
        showDialog(TMode::Order);
    }

    void openEdit()
    {
        if (FMode != TMode::List || !database().isValid())
            return;
        const QVariant key = selectedKey();
        if (!key.isValid())
            return;
        TOrderInput order;
        QString error;
        // The order is read afresh from the database and not from the grid, whose row may be out
        // of date. If that fails, for example because the order is gone, the list is read again to
        // show the present state.
        if (!vnReadOrder(database(), key, order, &error)) {
            status(error, true);
            refresh();
            return;
        }
        // Set only after the order was read, so a failed opening leaves no key behind. save() uses
        // this key, not the grid's selection at that time.
        FKey = key;
        fillOrder(QStringLiteral("Edit order #") + key.toString(), order, true);
        showDialog(TMode::Order);
    }

    void save()
    {
        if (FMode != TMode::Order)
            return;
        const TOrderInput order = vnCheckOrder(EditCustomer->Text(), EditItem->Text(), EditAmount->Text());
        // Shown before the validity test, so a field corrected since the last attempt loses its
        // message even while another is still wrong.
        showErrors(order);
        if (!order.Valid()) {
            LabelOrderMessage->SetCaption(QStringLiteral("Please correct the marked fields."));
            return;
        }
        QString error;
        // On failure the dialog stays open with the typed texts and FKey untouched, so Save can be
        // tried again on the same order. The database's message is cut to 200 characters.
        if (!vnSaveOrder(database(), FKey, order, &error)) {
            LabelOrderMessage->SetCaption(QStringLiteral("Not saved: ") + error.left(200));
            return;
        }
        // Copied because closeDialog() clears FKey, while the refresh and the message below still
        // need it.
        const QVariant key = FKey;
        closeDialog();
        refresh(key);
        // Comes after refresh() so that this message is the one left standing; an invalid key
        // tells an added order from a changed one.
        status(key.isValid() ? QStringLiteral("Order #%1 saved.").arg(key.toString()) : QStringLiteral("Order added."));
    }

    // Reads the order first, so the question names what is stored now and an order that cannot be
    // read is never offered for deletion.
    void openDelete()
    {
        if (FMode != TMode::List || !database().isValid())
            return;
        const QVariant key = selectedKey();
        if (!key.isValid())
            return;
        TOrderInput order;
        QString error;
        if (!vnReadOrder(database(), key, order, &error)) {
            status(error, true);
            refresh();
            return;
        }
        FKey = key;
        // The three texts go into one arg() call, which fills all places in a single pass; with
        // chained calls a customer name containing "%3" would be filled in as a place of its own.
        LabelConfirm->SetCaption(QStringLiteral("Delete order #%1 (%2, %3)?").arg(key.toString(), order.Customer,
                                                                                   order.Item.isEmpty() ? QStringLiteral("no item") : order.Item));
        showDialog(TMode::Confirm);
    }

    void confirmDelete()
    {
        if (FMode != TMode::Confirm)
            return;
        // The order the question named, whatever row is selected by now; copied before
        // closeDialog() clears it.
        const QVariant key = FKey;
        QString error;
        const bool done = vnDeleteOrder(database(), key, &error);
        // The dialog closes and the list is read again whether or not the deletion worked, so
        // after a failure the person sees the current rows beside the reason.
        closeDialog();
        refresh();
        if (done)
            status(QStringLiteral("Order #%1 deleted.").arg(key.toString()));
        else
            status(QStringLiteral("Not deleted: ") + error.left(200), true);
    }

    // The helpers from here on create a control with the form as owner and the given parent, so
    // positions count from the parent's corner, not the form's.
    TLabel* label(TWinControl* AParent, const QString& AName, int ALeft, int ATop, const QString& ACaption)
    {
        auto* control = vnCreate<TLabel>(this, AParent, AName);
        control->SetLeft(ALeft);
        control->SetTop(ATop);
        control->SetCaption(ACaption);
        return control;
    }

    TLabel* errorLabel(const QString& AName, int ALeft, int ATop)
    {
        TLabel* control = label(PanelOrder, AName, ALeft, ATop, QString());
        control->Font().Color = kErrorColour;
        return control;
    }

    // The maximum length is a required argument, so no edit box on this form is made without a
    // limit.
    TEdit* edit(TWinControl* AParent, const QString& AName, int ALeft, int ATop, int AWidth, int AMaxLength)
    {
        auto* control = vnCreate<TEdit>(this, AParent, AName);
        control->SetBounds(ALeft, ATop, AWidth, 30);
        control->SetMaxLength(AMaxLength);
        return control;
    }

    TButton* button(TWinControl* AParent, const QString& AName, int ALeft, int ATop, const QString& ACaption)
    {
        auto* control = vnCreate<TButton>(this, AParent, AName);
        control->SetBounds(ALeft, ATop, 90, 32);
        control->SetCaption(ACaption);
        return control;
    }

    // Starts hidden; showDialog() decides which of the panels on the shade is seen.
    TPanel* panel(const QString& AName, int ALeft, int ATop, int AWidth, int AHeight)
    {
        auto* control = vnCreate<TPanel>(this, PanelShade, AName);
        control->SetBounds(ALeft, ATop, AWidth, AHeight);
        control->SetCaption(QString());
        control->SetColor(clWhite);
        control->SetVisible(false);
        return control;
    }

    // Only passed on to vnDatabase(); this class never looks inside it.
    void* FConnection;
    // As a member it is destroyed before the TForm base part of the form.
    std::unique_ptr<TVNDataGrid> FList;  // the grid's keys and how it is filled
    TMode FMode = TMode::List;
    QVariant FKey;  // the order the dialog edits or deletes; invalid for a new one
};

// Makes a new form on each call and hands it to the caller; nothing here keeps or deletes it. Only
// the connection is used, so the other parameters have no names.
VORNA_EXPORT TForm* vnLoad(const QString&, void* AConnection, TApplication*, TScreen*)
{
    return new TForm1(AConnection);
}

#include "orders.moc"
