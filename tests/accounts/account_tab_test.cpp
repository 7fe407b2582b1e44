// The Account tab's New, Edit and Delete buttons on the real main window, with the dialog and
// the confirmation answered by the test.
#include "accounts_fixture.h"

#include "accounts/vnAccountGrid.h"
#include "accounts/vnCipher.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace {

// Drives the real window by clicking its buttons, with hooks in place of the modal dialogs. The
// hooks sit on the window and on Form_Account, which openWindow creates, so they can be installed
// only after it.
class AccountTab : public AccountsProgramFolder {
protected:
    int FDialogShown = 0;
    // Collects both the confirmation questions and the dialog's error messages, in the order they
    // come.
    QStringList FQuestions;

    // Three SQLite accounts; the second one enciphered; the third carries a key of its own.
    void startWithThreeAccounts()
    {
        TJson accounts = TJson::array();
        accounts.push_back(entry(QStringLiteral("a0"), QStringLiteral("Database=a0.db;Password=pw0")));
        TJson secret = entry(QStringLiteral("a1"), vnEncrypt(QStringLiteral("Database=a1.db"), vnPassPhrase()));
        secret["secret"] = 1;
        accounts.push_back(secret);
        TJson extra = entry(QStringLiteral("a2"), QStringLiteral("Database=a2.db"));
        // A key the dialog has no field for; the edit test checks that it survives.
        extra["owner"] = "ops";
        accounts.push_back(extra);
        writeConfig(configWith(accounts));
        openWindow();
    }

    // The dialog "shown": the test fills it and presses OK (or Cancel).
    void answerDialogWith(std::function<void(TForm_Account*)> fill, bool ok = true)
    {
        // The hook outlives this call, so fill and ok are captured by value. It stays in force
        // until the next answerDialogWith.
        Form_Account->FShowModal = [this, fill, ok](TForm_Account* d) {
            ++FDialogShown;
            fill(d);
            if (!ok)
                return int(QDialog::Rejected);
            // A real click runs the dialog's own checks. As OK may refuse the input, the result is
            // read from the dialog and not assumed.
            d->Button_OK->click();
            return d->result();
        };
        Form_Account->FShowMessage = [this](const QString& text) { FQuestions << text; };
    }

    // The question is recorded whatever the answer, so a test can check its text after a refusal
    // too.
    void answerConfirmation(bool ok)
    {
        FWindow->OnConfirm = [this, ok](const QString& text) {
            FQuestions << text;
            return ok;
        };
    }

    // The table has no heading row among its cells: row 0 is the first entry of "database".
    void selectRow(int tableRow) { FWindow->StringGrid_Account->setCurrentCell(tableRow, 0); }
};

TEST_F(AccountTab, NewAppendsSavesAndOpensThePool)
{
    startWithThreeAccounts();
    answerDialogWith([](TForm_Account* d) {
        // The blanks around the name, the string and the remark must be trimmed, while the
        // parameter lines stay as typed, with the empty line and the leading blanks.
        d->Edit_Name->setText(QStringLiteral("  sales  "));
        d->SetConnectionString(QStringLiteral(" DriverID=SQLite;Database=sales.db;Password=pw "));
        d->CheckBox_Disable->setChecked(true);  // a new account opens whatever "enabled" says
        d->Memo_Params->setPlainText(QStringLiteral("BusyTimeout=100\n\n  x=1 "));
        d->Edit_Remark->setText(QStringLiteral(" note "));
    });
    FWindow->SpeedButton_AccountAdd->click();
    ASSERT_EQ(FDialogShown, 1);

    // Read back from the disk, so this proves the save; the copy in memory is checked separately
    // through gConfig.
    const TJson saved = readConfig();
    ASSERT_EQ(saved["database"].size(), 4u);
    const TJson expected = TJson::parse(R"({"name":"sales","secret":0,
        "string":"DriverID=SQLite;Database=sales.db;Password=pw","enabled":0,"remark":"note",
        "params":["BusyTimeout=100","","  x=1 "]})");
    EXPECT_EQ(saved["database"][3].dump(), expected.dump());  // keys and their order
    EXPECT_EQ(gConfig["database"][3], expected);

    ASSERT_EQ(FWindow->StringGrid_Account->rowCount(), 4);
    // The position counts from 0 and is padded to three characters.
    EXPECT_EQ(cell(3, 0), "  3");
    EXPECT_EQ(cell(3, 1), "sales");
    EXPECT_EQ(cell(3, 2), vnAccountConnectedText);
    EXPECT_EQ(cell(3, 3), "DriverID=SQLite;Database=sales.db;Password=****");
    // Each account has five connections, so index 4 is the last one: the new pool is open to its
    // end.
    EXPECT_NE(vnPoolHandle(3, 4), 0);
    EXPECT_EQ(gDbHandles["db"].size(), 3u);  // built once at start
}

TEST_F(AccountTab, NewEncryptedAccountOpensWithTheDecipheredString)
{
    startWithThreeAccounts();
    answerDialogWith([](TForm_Account* d) {
        d->Edit_Name->setText(QStringLiteral("vault"));
        d->SetConnectionString(QStringLiteral("Database=vault.db"));
        d->CheckBox_Secret->setChecked(true);
    });
    FWindow->SpeedButton_AccountAdd->click();
    const TJson saved = readConfig()["database"][3];
    EXPECT_EQ(saved["secret"], 1);
    const QString stored = vnQ(saved["string"].get<std::string>());
    // Deciphered instead of compared with a fixed text, so the test does not depend on what the
    // cipher produces.
    EXPECT_EQ(vnDecrypt(stored, vnPassPhrase()), "Database=vault.db");
    // The grid shows the stored, enciphered text, not the connection string.
    EXPECT_EQ(cell(3, 3), stored);
    EXPECT_EQ(cell(3, 2), vnAccountConnectedText);
    // SQLite creates the file on opening it, so its name proves that the deciphered string was
    // used.
    EXPECT_TRUE(QFileInfo::exists(sqlitePath(QStringLiteral("vault.db"))));
}

TEST_F(AccountTab, NewRefusesAnEmptyNameOrStringAndChangesNothing)
{
    startWithThreeAccounts();
    // The raw bytes, so that even a rewrite with the same content but another layout would be
    // noticed.
    const QByteArray before = [&] { QFile f(configPath()); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // Name, string and expected message. Each case leaves one field blank, and blanks or line
    // breaks alone count as empty.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"  ", "Database=x.db", "账套名称不能为空！"}, {"n", " \n ", "账套连接字符串不能为空！"}};
    for (const auto& c : cases) {
        const char* name = std::get<0>(c);
        const char* string = std::get<1>(c);
        const char* message = std::get<2>(c);
        // Each case must see its own message only.
        FQuestions.clear();
        answerDialogWith([=](TForm_Account* d) {
            d->Edit_Name->setText(QString::fromUtf8(name));
            d->SetConnectionString(QString::fromUtf8(string));
        });
        FWindow->SpeedButton_AccountAdd->click();
        // Exactly one message: the filled field must not cause a second one.
        EXPECT_EQ(FQuestions, QStringList{QString::fromUtf8(message)});
        EXPECT_EQ(FWindow->StringGrid_Account->rowCount(), 3);
        EXPECT_EQ(gConfig["database"].size(), 3u);
    }
    QFile f(configPath());
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(AccountTab, EditRefusesEncryptedAccountsAndRowsWithoutEntry)
{
    startWithThreeAccounts();
    // If the dialog did open, this hook would count it and press OK, and the last check would
    // fail.
    answerDialogWith([](TForm_Account*) {});

    // The enciphered account. The refusal goes to the window's log, not to a message box.
    selectRow(1);
    FWindow->SpeedButton_AccountEdit->click();
    EXPECT_NE(log().indexOf(QStringLiteral("由于安全原因，加密账套不可编辑！只能删除后重新创建")), -1);

    // Leaves no cell current, so there is no entry to edit.
    FWindow->StringGrid_Account->setCurrentCell(-1, -1);
    FWindow->SpeedButton_AccountEdit->click();
    EXPECT_NE(log().indexOf(QStringLiteral("配置信息错误！")), -1);
    EXPECT_EQ(FDialogShown, 0) << "the dialog never opens";
}

TEST_F(AccountTab, EditChangesTheEntryInPlaceAndKeepsHiddenPasswordsAndOtherKeys)
{
    startWithThreeAccounts();
    selectRow(0);
    answerDialogWith([](TForm_Account* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("编辑账套信息"));
        EXPECT_EQ(d->Tag, 1);
        EXPECT_EQ(d->Memo_String->toPlainText(), "Database=a0.db;Password=****");  // shown masked
        d->Edit_Remark->setText(QStringLiteral("changed"));
        // Adds to the masked text as a user would. On OK the **** must turn back into pw0, and the
        // new parameter must stay behind it.
        d->Memo_String->setPlainText(d->Memo_String->toPlainText() + QStringLiteral(";BusyTimeout=5"));
    });
    FWindow->SpeedButton_AccountEdit->click();
    TJson saved = readConfig()["database"];
    EXPECT_EQ(saved[0]["name"], "a0");
    EXPECT_EQ(saved[0]["remark"], "changed");
    EXPECT_EQ(saved[0]["string"], "Database=a0.db;Password=pw0;BusyTimeout=5");  // the password survived the mask
    EXPECT_EQ(cell(0, 4), "changed");
    EXPECT_EQ(cell(0, 3), "Database=a0.db;Password=****;BusyTimeout=5");

    selectRow(2);
    answerDialogWith([](TForm_Account* d) {
        // The fixture writes no "enabled" key, so a missing key has to count as enabled.
        EXPECT_FALSE(d->CheckBox_Disable->isChecked());
        d->CheckBox_Disable->setChecked(true);
    });
    FWindow->SpeedButton_AccountEdit->click();
    saved = readConfig()["database"];
    // The entry was changed in place: one rebuilt from the dialog's fields alone would have lost
    // this key.
    EXPECT_EQ(saved[2]["owner"], "ops");
    EXPECT_EQ(saved[2]["enabled"], 0);
    EXPECT_EQ(saved.size(), 3u);

    // Cancel writes nothing
    const TJson before = readConfig();
    // The name is changed in the dialog before it is cancelled, so a save in spite of Cancel would
    // differ from the former file.
    answerDialogWith([](TForm_Account* d) { d->Edit_Name->setText(QStringLiteral("other")); }, false);
    FWindow->SpeedButton_AccountEdit->click();
    EXPECT_EQ(readConfig(), before);
}

TEST_F(AccountTab, EditOfAnEntryThatIsNoObjectWritesAWholeNewEntry)
{
    // A hand-edited config.json may hold a list item that is no account at all; its row can be
    // selected and edited, and OK must not take the window down.
    TJson accounts = TJson::array();
    accounts.push_back(entry(QStringLiteral("a0"), QStringLiteral("Database=a0.db")));
    // A plain string in the list, where looking up a key as in an object would fail.
    accounts.push_back("not an account");
    writeConfig(configWith(accounts));
    openWindow();
    selectRow(1);
    answerDialogWith([](TForm_Account* d) {
        d->Edit_Name->setText(QStringLiteral("fixed"));
        d->SetConnectionString(QStringLiteral("Database=fixed.db"));
    });
    FWindow->SpeedButton_AccountEdit->click();
    ASSERT_EQ(FDialogShown, 1);
    const TJson saved = readConfig()["database"];
    // Still two entries: the new one replaces the string in its place and is not appended.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1]["name"], "fixed");
    EXPECT_EQ(saved[1]["string"], "Database=fixed.db");
    EXPECT_EQ(saved[0]["name"], "a0");
}

TEST_F(AccountTab, DeleteAsksFirstThenRemovesSavesAndRenamesLaterPools)
{
    startWithThreeAccounts();
    // The names carry the account's position first, then the connection's index. The delete
    // changes names, so the handles are noted before it to recognise the same connections
    // afterwards.
    const qint64 handleOfA1 = pooled(QStringLiteral("FDConnection_1_0"))->handle();
    const qint64 handleOfA2 = pooled(QStringLiteral("FDConnection_2_3"))->handle();
    // Kept as a pointer, because no name leads to this connection after the delete.
    TVNPooledConnection* deletedOne = pooled(QStringLiteral("FDConnection_0_2"));
    const qint64 handleOfA0 = deletedOne->handle();
    ASSERT_NE(handleOfA0, 0);
    selectRow(0);

    // A refusal first: file and table must stay as they are.
    answerConfirmation(false);
    FWindow->SpeedButton_AccountDelete->click();
    EXPECT_EQ(FQuestions, QStringList{QStringLiteral("确定要删除账套 “a0” 吗？")});
    EXPECT_EQ(readConfig()["database"].size(), 3u);
    EXPECT_EQ(FWindow->StringGrid_Account->rowCount(), 3);

    answerConfirmation(true);
    FWindow->SpeedButton_AccountDelete->click();
    const TJson saved = readConfig()["database"];
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0]["name"], "a1");
    EXPECT_EQ(saved[1]["name"], "a2");

    // the former account 1 is account 0 now: its connections go to modules
    EXPECT_EQ(pooled(QStringLiteral("FDConnection_0_0"))->handle(), handleOfA1);
    EXPECT_EQ(vnPoolHandle(0, 0), handleOfA1);
    // Connection 3 of the former account 2 answers under account 1 now, with the same handle.
    EXPECT_EQ(vnPoolHandle(1, 3), handleOfA2);
    // Both remaining accounts moved down by one, so no pool is left at position 2.
    EXPECT_EQ(pooled(QStringLiteral("FDConnection_2_0")), nullptr);
    // Connections of the deleted account have an empty name and are left out of the count.
    int named = 0;
    for (const TVNPooledConnection* c : TVNAccountPools::current()->findChildren<TVNPooledConnection*>())
        named += c->objectName().isEmpty() ? 0 : 1;
    // Two accounts with five connections each.
    EXPECT_EQ(named, 10);
    // the deleted account's open connections stay open under no name: modules may hold their handles
    EXPECT_EQ(TVNAccountPools::current()->retiredCount(), 5);
    // The object must still exist and be open with its old handle; a reopened connection could
    // have another one.
    EXPECT_TRUE(deletedOne->connected());
    EXPECT_EQ(deletedOne->handle(), handleOfA0);

    // rows moved up as they were: the numbers keep their former positions until the next start
    ASSERT_EQ(FWindow->StringGrid_Account->rowCount(), 2);
    EXPECT_EQ(cell(0, 0), "  1");
    EXPECT_EQ(cell(0, 1), "a1");
    EXPECT_EQ(cell(1, 0), "  2");

    // a new account after the delete takes the next free position
    answerDialogWith([](TForm_Account* d) {
        d->Edit_Name->setText(QStringLiteral("a3"));
        d->SetConnectionString(QStringLiteral("Database=a3.db"));
    });
    FWindow->SpeedButton_AccountAdd->click();
    // Position 2 became free when the former account 2 moved to 1, so the new pool's names meet no
    // older ones.
    EXPECT_NE(pooled(QStringLiteral("FDConnection_2_4")), nullptr);
    EXPECT_EQ(readConfig()["database"][2]["name"], "a3");
}

}  // namespace
