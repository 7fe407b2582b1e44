/*
 * Edits a connection string as a driver name plus a grid of name and value rows, and can try the
 * connection out. setConnectionString parses a text into the combo box and the grid, and
 * connectionString builds the text again from what they hold at that moment. The grid items keep
 * real passwords; masking happens only in the delegate that draws and edits the value column.
 * DriverChanged adds the parameter names usual for the driver, and rows left without a value are
 * dropped from the result.
 */
#include "vnConnectionEditor.h"

#include "vnConnectionString.h"
#include "vnGlobals.h"
#include "vnLog.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Values of secret parameters show as the mask and are typed into a password field.
class TSecretValueDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Whether a value is secret depends on the name in column 0 of its row, looked up on each
    // call, so renaming a parameter changes how its value is shown.
    static bool isSecretRow(const QModelIndex& index)
    {
        return vnIsSecretParam(index.sibling(index.row(), 0).data().toString().trimmed());
    }

protected:
    // Changes only the text being painted. The item keeps the real value, which connectionString
    // reads. An empty value stays visibly empty, so the user can tell that no password is set.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (isSecretRow(index) && !option->text.isEmpty())
            option->text = vnPasswordMask;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The cast gives null for an editor that is not a line edit, and such an editor is
        // returned unchanged.
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && isSecretRow(index))
            line->setEchoMode(QLineEdit::Password);
        return editor;
    }
};

// Any driver other than SQLite and ODBC, including a name typed by hand, gets the server
// parameters.
QStringList typicalParams(const QString& driverId)
{
    if (driverId.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Database")};
    if (driverId.compare(QLatin1String("ODBC"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("DataSource"), QStringLiteral("Database"), QStringLiteral("User_Name"),
                QStringLiteral("Password")};
    return {QStringLiteral("Server"), QStringLiteral("Port"), QStringLiteral("Database"),
            QStringLiteral("User_Name"), QStringLiteral("Password")};
}

// Shared by all editors, so each test gets its own connection name: vntest_1, then vntest_2 and so
// on.
quint64 gTestSerial = 0;

}  // namespace

QStringList TVNConnectionEditor::driverIds()
{
    return {QStringLiteral("SQLite"), QStringLiteral("PG"), QStringLiteral("MySQL"),
            QStringLiteral("MSSQL"), QStringLiteral("ODBC")};
}

TVNConnectionEditor::TVNConnectionEditor(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ConnectionEditor"));
    setWindowTitle(QStringLiteral("Connection Editor"));
    resize(520, 420);

    ComboBox_Driver = new QComboBox(this);
    ComboBox_Driver->setObjectName(QStringLiteral("ComboBox_Driver"));
    ComboBox_Driver->setEditable(true);  // any other DriverID goes through ODBC
    ComboBox_Driver->addItems(driverIds());

    Grid_Params = new QTableWidget(0, 2, this);
    Grid_Params->setObjectName(QStringLiteral("Grid_Params"));
    Grid_Params->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    Grid_Params->horizontalHeader()->setStretchLastSection(true);
    Grid_Params->verticalHeader()->hide();
    Grid_Params->setColumnWidth(0, 160);
    // The view does not take ownership of a delegate; the grid as parent deletes it.
    Grid_Params->setItemDelegateForColumn(1, new TSecretValueDelegate(Grid_Params));

    Button_AddParam = new QPushButton(QStringLiteral("Add"), this);
    Button_DeleteParam = new QPushButton(QStringLiteral("Delete"), this);
    Button_TestConnection = new QPushButton(QStringLiteral("Test"), this);
    Button_TestConnection->setObjectName(QStringLiteral("Button_TestConnection"));
    Label_Result = new QLabel(this);
    Label_Result->setWordWrap(true);
    Button_OK = new QPushButton(QStringLiteral("OK"), this);
    Button_Cancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* driverRow = new QHBoxLayout;
    driverRow->addWidget(new QLabel(QStringLiteral("Driver ID"), this));
    driverRow->addWidget(ComboBox_Driver, 1);
    auto* gridButtons = new QHBoxLayout;
    gridButtons->addWidget(Button_AddParam);
    gridButtons->addWidget(Button_DeleteParam);
    gridButtons->addStretch(1);
    gridButtons->addWidget(Button_TestConnection);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Button_OK);
    bottom->addWidget(Button_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(driverRow);
    layout->addWidget(Grid_Params, 1);
    layout->addLayout(gridButtons);
    layout->addWidget(Label_Result);
    layout->addLayout(bottom);

    FShowMessage = [this](const QString& text) {
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            vnDebugMsg(text);
            return;
        }
        QMessageBox::information(this, windowTitle(), text);
    };

    // Connected after addItems, so filling the list does not trigger it. The call at the end of
    // the constructor adds the rows for the first driver. The signal also fires for text typed
    // into the box.
    connect(ComboBox_Driver, &QComboBox::currentTextChanged, this, [this] { DriverChanged(); });
    connect(Button_AddParam, &QPushButton::clicked, this, [this] {
        addParamRow(QString(), QString());
        // addParamRow appends, so the last row is the new one; its name cell opens for typing at
        // once.
        Grid_Params->editItem(Grid_Params->item(Grid_Params->rowCount() - 1, 0));
    });
    connect(Button_DeleteParam, &QPushButton::clicked, this, [this] {
        // currentRow is -1 when no cell is current, and then nothing is removed.
        if (Grid_Params->currentRow() >= 0)
            Grid_Params->removeRow(Grid_Params->currentRow());
    });
    connect(Button_TestConnection, &QPushButton::clicked, this, [this] {
        QString error;
        FShowMessage(testConnection(&error) ? QStringLiteral("Connection succeeded.")
                                            : QStringLiteral("Connection failed: ") + error);
    });
    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    DriverChanged();
}

void TVNConnectionEditor::addParamRow(const QString& name, const QString& value)
{
    // insertRow creates no items, so both cells get one here. The Add button relies on this when
    // it opens the name cell.
    const int row = Grid_Params->rowCount();
    Grid_Params->insertRow(row);
    Grid_Params->setItem(row, 0, new QTableWidgetItem(name));
    Grid_Params->setItem(row, 1, new QTableWidgetItem(value));
}

// A new driver brings its usual parameter names; values already typed stay.
void TVNConnectionEditor::DriverChanged()
{
    // Rows are only added, never removed. Going from SQLite to PG with just a "Database" row keeps
    // that row and its value and appends Server, Port, User_Name and Password. Names are compared
    // trimmed and without case, so "database" also counts as present.
    for (const QString& name : typicalParams(ComboBox_Driver->currentText())) {
        bool present = false;
        for (int r = 0; r < Grid_Params->rowCount() && !present; ++r) {
            const QTableWidgetItem* item = Grid_Params->item(r, 0);
            present = item && item->text().trimmed().compare(name, Qt::CaseInsensitive) == 0;
        }
        if (!present)
            addParamRow(name, QString());
    }
}

void TVNConnectionEditor::setConnectionString(const QString& text)
{
    const auto params = vnParseConnectionString(text);
    // A text without DriverID, such as an empty one, selects SQLite.
    const QString driverId = vnConnectionParam(params, QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    // Old rows go first, so that parameters of the previous connection do not mix with the new
    // ones.
    Grid_Params->setRowCount(0);
    for (const auto& p : params) {
        // The driver lives in the combo box; as a row too, it would appear twice in
        // connectionString.
        if (p.name.compare(QLatin1String("DriverID"), Qt::CaseInsensitive) != 0)
            addParamRow(p.name, p.value);
    }
    {
        // Blocked so that DriverChanged runs once, by the explicit call below. That call is needed
        // in any case, as setting the same driver again emits no signal. The block ends with this
        // scope.
        const QSignalBlocker block(ComboBox_Driver);
        ComboBox_Driver->setCurrentText(driverId);
    }
    DriverChanged();
}

QString TVNConnectionEditor::connectionString() const
{
    QList<QPair<QString, QString>> params;
    // DriverID is put first and is added even when the box is empty, unlike the grid parameters.
    params.append({QStringLiteral("DriverID"), ComboBox_Driver->currentText().trimmed()});
    for (int r = 0; r < Grid_Params->rowCount(); ++r) {
        const QTableWidgetItem* name = Grid_Params->item(r, 0);
        const QTableWidgetItem* value = Grid_Params->item(r, 1);
        const QString n = name ? name->text().trimmed() : QString();
        const QString v = value ? value->text() : QString();
        // Names are trimmed but values are kept exactly, since spaces can belong to a password.
        // With PG and only Database filled in as "shop", the list holds two pairs: DriverID and
        // Database.
        if (!n.isEmpty() && !v.isEmpty())  // empty rows are the unfilled suggestions
            params.append({n, v});
    }
    return vnFormatConnectionString(params);
}

bool TVNConnectionEditor::testConnection(QString* error)
{
    // Tests what the dialog shows now, whether or not it has been accepted.
    const TVNSqlSettings s = vnSqlSettings(connectionString(), {}, gAppDir);
    const QString name = QStringLiteral("vntest_%1").arg(++gTestSerial);
    bool ok = false;
    QString failure;
    {
        // db lives in its own scope because removeDatabase must not run while a QSqlDatabase
        // object still refers to the connection; Qt would warn that it is in use. The error text
        // is copied out before the scope ends.
        QSqlDatabase db = vnAddSqlDatabase(s, name);
        ok = db.open();
        if (!ok)
            failure = db.lastError().text().trimmed();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // Some drivers fail without a text; this makes sure a failed test has a reason to show.
    if (!ok && failure.isEmpty())
        failure = QStringLiteral("the connection cannot be opened");
    Label_Result->setText(ok ? QStringLiteral("Connection succeeded.")
                             : QStringLiteral("Connection failed: ") + failure);
    // The caller may pass null. On success the text is set to empty, which clears an older error.
    if (error)
        *error = failure;
    return ok;
}
