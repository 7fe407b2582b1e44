// The Account tab of the main window: the account grid over the host's pools and its New, Edit
// and Delete buttons.
#include "MainForm.h"

#include "accounts/Account.h"
#include "accounts/vnAccountGrid.h"
#include "accounts/vnPools.h"
#include "vnGlobals.h"
#include "vnHost.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>

namespace {

// Points into gConfig itself, so an erase through it changes the configuration in memory. It is
// null when "database" is missing or is not an array. The handlers ask again after a dialog has
// run instead of keeping the pointer across it.
TJson* accountList()
{
    TJson* accounts = vnJsonFind(gConfig, "database");
    return accounts && accounts->is_array() ? accounts : nullptr;
}

// A missing list counts as 0, so a count above 0 also proves that accountList() is not null. The
// handlers below rely on this when they dereference it after comparing a row with the count.
int accountCount()
{
    const TJson* accounts = accountList();
    return accounts ? int(accounts->size()) : 0;
}

// The dialog created at start; made here when a window runs without one (tests).
TForm_Account* accountDialog(TMainForm* window)
{
    // A dialog made here clears Form_Account when it is destroyed, so the next call makes a new
    // one instead of using a dangling pointer.
    if (!Form_Account) {
        Form_Account = new TForm_Account(window);
        QObject::connect(Form_Account, &QObject::destroyed, [] { Form_Account = nullptr; });
    }
    return Form_Account;
}

QToolButton* accountButton(QWidget* parent, const QString& name, const QString& caption,
                           QStyle::StandardPixmap image)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIcon(parent->style()->standardIcon(image));
    return b;
}

// The grid row of the selection counted as the account grid counts it: 1 for the first account,
// 0 when nothing is selected.
int selectedGridRow(const QTableWidget* grid)
{
    // Qt gives -1 for no current row, which becomes 0; row 0 becomes 1 and row 4 becomes 5.
    return grid->currentRow() >= 0 ? grid->currentRow() + 1 : 0;
}

// An entry whose "secret" cannot be read counts as 0, the same as one without it, so the exception
// does not leave the click handler.
int secretOf(const TJson& entry)
{
    try {
        return vnJsonInt(entry, "secret", 0);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

// StringGrid_Account and Panel_Account must exist before this runs. The panel is the parent of the
// three buttons and so owns them.
void TMainForm::SetupAccountTab()
{
    vnSetupAccountGrid(StringGrid_Account, 0);
    SpeedButton_AccountAdd = accountButton(Panel_Account, QStringLiteral("SpeedButton_AccountAdd"),
                                           QStringLiteral("New"), QStyle::SP_FileDialogNewFolder);
    SpeedButton_AccountEdit = accountButton(Panel_Account, QStringLiteral("SpeedButton_AccountEdit"),
                                            QStringLiteral("Edit"), QStyle::SP_FileDialogDetailedView);
    SpeedButton_AccountDelete = accountButton(Panel_Account, QStringLiteral("SpeedButton_AccountDelete"),
                                              QStringLiteral("Delete"), QStyle::SP_TrashIcon);
    if (auto* tools = qobject_cast<QBoxLayout*>(Panel_Account->layout())) {
        tools->addWidget(SpeedButton_AccountAdd);
        tools->addWidget(SpeedButton_AccountEdit);
        tools->addWidget(SpeedButton_AccountDelete);
        tools->addStretch(1);
    }
    connect(SpeedButton_AccountAdd, &QToolButton::clicked, this, &TMainForm::SpeedButton_AccountAddClick);
    connect(SpeedButton_AccountEdit, &QToolButton::clicked, this, &TMainForm::SpeedButton_AccountEditClick);
    connect(SpeedButton_AccountDelete, &QToolButton::clicked, this, &TMainForm::SpeedButton_AccountDeleteClick);
}

// The pools are the host's; the grid shows them.
void TMainForm::FillAccountGrid()
{
    // Grid row, pool and entry of the "database" array share one zero-based index. Adding and
    // deleting must change all three alike, or a row shows the state of another account. With no
    // list the count is 0 and the loop never dereferences the null pointer.
    TVNAccountPools* pools = FHost->Pools();
    const TJson* accounts = accountList();
    const int count = accountCount();
    StringGrid_Account->setRowCount(count);
    for (int i = 0; i < count; ++i)
        vnFillAccountRow(StringGrid_Account, i, i, (*accounts)[size_t(i)], pools->connected(i), pools->problem(i));
}

void TMainForm::SpeedButton_AccountAddClick()
{
    TForm_Account* dialog = accountDialog(this);
    // Tag 0 stands for a new account; editing passes the row counted from 1.
    dialog->Tag = 0;
    dialog->ClearForNew();
    dialog->ShowModal();

    // The dialog's result is not asked: a list longer than the grid is the sign that an entry was
    // stored. With 3 rows, a list of 4 gives n = 3, while a list still at 3 ends here.
    const TJson* accounts = accountList();
    const int count = accountCount();
    if (!accounts || count <= StringGrid_Account->rowCount())
        return;
    // The dialog appended one entry: it gets its pool, opened whatever "enabled" says.
    const int n = count - 1;
    const TJson& entry = (*accounts)[size_t(n)];
    TVNAccountPools* pools = FHost->Pools();
    // A failure is reported and the row is still added, because the entry is already in the
    // configuration.
    try {
        pools->append(entry);
        pools->openAccount(n);
    } catch (const std::exception& e) {
        ReportProblem(QStringLiteral("Account %1 cannot be built: %2").arg(n).arg(QString::fromUtf8(e.what())));
    }
    StringGrid_Account->setRowCount(n + 1);
    vnFillAccountRow(StringGrid_Account, n, n, entry, pools->connected(n), pools->problem(n));
}

void TMainForm::SpeedButton_AccountEditClick()
{
    const int r = selectedGridRow(StringGrid_Account);
    // From here on r - 1 is a valid index and the list is not null.
    if (r < 1 || accountCount() < r) {
        ShowInfoMessage(QStringLiteral("配置信息错误！"));
        return;
    }
    if (secretOf((*accountList())[size_t(r - 1)]) == 1) {
        ShowInfoMessage(QStringLiteral("由于安全原因，加密账套不可编辑！只能删除后重新创建"));
        return;
    }
    TForm_Account* dialog = accountDialog(this);
    dialog->Tag = r;
    dialog->FillFromEntry((*accountList())[size_t(r - 1)]);
    if (dialog->ShowModal() != QDialog::Accepted)
        return;

    // The pool keeps the definition it was built with; only its state and the row are refreshed.
    if (accountCount() < r)
        return;
    // The count was checked again because the list can change while the dialog is open. The entry
    // is also read afresh for the row, so that the row shows what the dialog stored.
    TVNAccountPools* pools = FHost->Pools();
    pools->openAccount(r - 1);
    vnFillAccountRow(StringGrid_Account, r - 1, r - 1, (*accountList())[size_t(r - 1)],
                     pools->connected(r - 1), pools->problem(r - 1));
}

void TMainForm::SpeedButton_AccountDeleteClick()
{
    const int r = selectedGridRow(StringGrid_Account);
    if (r < 1 || accountCount() < r)
        return;  // no account behind the selection
    const int d = r - 1;
    const QString question = QStringLiteral("确定要删除账套 “") + vnAccountCell(StringGrid_Account, d, 1)
        + QStringLiteral("” 吗？");
    // Without an OnConfirm handler nothing is deleted.
    if (!OnConfirm || !OnConfirm(question))
        return;

    TJson* accounts = accountList();
    accounts->erase(accounts->begin() + d);
    QString error;
    if (!vnSaveConfig(&error))
        ShowInfoMessage(QStringLiteral("config.json cannot be saved: ") + error);
    // The pool and the row go even when saving failed, since the entry has already left the list
    // in memory and the three must keep the same indexes.
    FHost->Pools()->remove(d);
    StringGrid_Account->removeRow(d);
}
