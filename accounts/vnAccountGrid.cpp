/*
 * Fills a table widget with one row per account and reads its cells back as text.
 * vnSetupAccountGrid must run first, since it creates the columns and rows that vnFillAccountRow
 * writes into. A row can be filled again at any time, because existing cells are reused.
 */
#include "vnAccountGrid.h"

#include "vnConnectionString.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableWidget>

const QString vnAccountConnectedText = QStringLiteral("   已连接");
const QString vnAccountNotConnectedText = QStringLiteral("  连接失败");

namespace {

struct TColumn {
    const char16_t* title;
    int width;
};

// The order is the column order: vnFillAccountRow addresses these columns by the numbers 0 to 4.
const TColumn kColumns[5] = {
    {u"序号", 50},
    {u"             账套名称", 200},
    {u"  连接状态", 100},
    {u"            连接字符串", 250},
    {u"      备注", 100},
};

void setCell(QTableWidget* grid, int row, int column, const QString& text)
{
    // A cell without an item gets one on first use, without the editable flag; the grid then owns
    // it. Later calls change only its text.
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        grid->setItem(row, column, item);
    }
    item->setText(text);
}

}  // namespace

void vnSetupAccountGrid(QTableWidget* grid, int accounts)
{
    grid->setColumnCount(5);
    QStringList titles;
    for (int c = 0; c < 5; ++c)
        titles << QString::fromUtf16(kColumns[c].title);
    grid->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < 5; ++c)
        grid->setColumnWidth(c, kColumns[c].width);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setRowCount(accounts);
}

void vnFillAccountRow(QTableWidget* grid, int row, int account, const TJson& entry, bool connected,
                      const QString& problem)
{
    QString text = vnJsonValueText(vnJsonGet(entry, "string"));
    int secret = 0;
    // A "secret" that cannot be read leaves 0, so the text is treated as plain and gets masked.
    try {
        secret = vnJsonInt(entry, "secret", 0);
    } catch (const std::exception&) {
    }
    // Cipher text is shown as stored; every value other than 1 means masking.
    if (secret != 1)
        text = vnMaskPasswords(text);
    setCell(grid, row, 0, QStringLiteral("  %1").arg(account));
    setCell(grid, row, 1, vnJsonValueText(vnJsonGet(entry, "name")));
    setCell(grid, row, 2, connected ? vnAccountConnectedText : vnAccountNotConnectedText);
    // The item exists because setCell has just made it, provided row is below the row count. A
    // connected account gets an empty tip, which removes an earlier problem text.
    grid->item(row, 2)->setToolTip(connected ? QString() : problem);
    setCell(grid, row, 3, text);
    setCell(grid, row, 4, vnJsonValueText(vnJsonGet(entry, "remark")));
}

QString vnAccountCell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}
