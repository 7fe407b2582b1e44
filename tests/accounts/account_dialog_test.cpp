// The account dialog and the connection editor on their own.
#include "accounts_fixture.h"

#include "accounts/vnConnectionEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableWidget>

namespace {

// Adds nothing to the fixture but a name for the tests. They build the dialogs directly and never
// open the main window.
class ConnectionEditor : public AccountsProgramFolder {};

TEST_F(ConnectionEditor, ComposesTheStringAndTestsTheConnection)
{
    // No main window is built here, so the test names the program folder itself.
    gAppDir = dir();
    TVNConnectionEditor editor;
    // Swallows the messages, so that no box waits for a click.
    editor.FShowMessage = [](const QString&) {};
    editor.setConnectionString(QStringLiteral("DriverID=SQLite;Database=probe.db;BusyTimeout=10"));
    EXPECT_EQ(editor.ComboBox_Driver->currentText(), "SQLite");
    EXPECT_EQ(editor.connectionString(), "DriverID=SQLite;Database=probe.db;BusyTimeout=10");

    // Qt keeps its connection names in one list for the whole process, so a test connection left
    // behind would show up here.
    const QStringList before = QSqlDatabase::connectionNames();
    QString error;
    EXPECT_TRUE(editor.testConnection(&error)) << error.toStdString();
    EXPECT_EQ(QSqlDatabase::connectionNames(), before) << "the test connection is thrown away";

    // SQLite creates a missing file but not a missing folder, so this open has to fail.
    editor.setConnectionString(QStringLiteral("DriverID=SQLite;Database=no/such/dir/x.db"));
    EXPECT_FALSE(editor.testConnection(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_NE(editor.Label_Result->text().indexOf(QStringLiteral("Connection failed")), -1);

    // a driver change offers its usual parameters; empty suggestions stay out of the string
    editor.ComboBox_Driver->setCurrentText(QStringLiteral("PG"));
    // The grid lists the suggested parameters even while they are empty; the string holds just the
    // filled ones, with the Database value carried over from SQLite.
    EXPECT_GE(editor.Grid_Params->rowCount(), 5);
    EXPECT_EQ(editor.connectionString(), "DriverID=PG;Database=no/such/dir/x.db");
}

// The hook replaces the modal run of the editor: its return value stands for OK or Cancel.
TEST_F(ConnectionEditor, ConfigButtonReplacesTheStringOnlyWhenTheEditorSaysOk)
{
    TForm_Account dialog;
    dialog.SetConnectionString(QStringLiteral("Database=old.db"));
    dialog.FRunConnectionEditor = [](TVNConnectionEditor* e) {
        e->setConnectionString(QStringLiteral("DriverID=PG;Server=h;Password=top"));
        return false;  // cancelled
    };
    dialog.Button_Test->click();
    // The cancelled run did change the editor's own string, but the dialog must not take it over.
    EXPECT_EQ(dialog.ConnectionStringText(), "Database=old.db");

    dialog.FRunConnectionEditor = [](TVNConnectionEditor*) { return true; };  // keeps its last definition
    dialog.Button_Test->click();
    // This string was set in the cancelled run: the editor keeps it between runs, and OK accepts
    // what it holds. The memo shows the password masked, while ConnectionStringText returns the
    // real one.
    EXPECT_EQ(dialog.Memo_String->toPlainText(), "DriverID=PG;Server=h;Password=****");
    EXPECT_EQ(dialog.ConnectionStringText(), "DriverID=PG;Server=h;Password=top");
}

TEST_F(ConnectionEditor, NewStartsFromAnEmptyDialog)
{
    TForm_Account dialog;
    TJson e = TJson::parse(R"({"name":"n","string":"Database=x;Password=p","enabled":0,"remark":"r",
                               "params":["A=1","Password=q"]})");
    // Fills the dialog first, so that ClearForNew has something to remove. "enabled":0 appears as
    // a ticked Disable box.
    dialog.FillFromEntry(e);
    EXPECT_EQ(dialog.windowTitle(), TForm_Account::EditCaption);
    EXPECT_TRUE(dialog.CheckBox_Disable->isChecked());
    EXPECT_EQ(dialog.Memo_Params->toPlainText(), "A=1\nPassword=****");
    // ParamLines gives back the real password although the memo shows only the mask.
    EXPECT_EQ(dialog.ParamLines(), (QStringList{QStringLiteral("A=1"), QStringLiteral("Password=q")}));

    dialog.ClearForNew();
    EXPECT_EQ(dialog.windowTitle(), TForm_Account::NewCaption);
    EXPECT_TRUE(dialog.Edit_Name->text().isEmpty());
    EXPECT_TRUE(dialog.ConnectionStringText().isEmpty());
    EXPECT_FALSE(dialog.CheckBox_Disable->isChecked());
    EXPECT_FALSE(dialog.CheckBox_Secret->isChecked());
    EXPECT_TRUE(dialog.ParamLines().isEmpty());
}

}  // namespace
