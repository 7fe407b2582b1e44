// The account dialog: creates or edits one database account, writes the entry into gConfig and
// saves config.json. One instance, Form_Account, is reused for every New and Edit.
#pragma once

#include "vnJson.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TVNConnectionEditor;

class TForm_Account : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Account(QWidget* parent = nullptr);

    int Tag = 0;  // 0: new account; n: edit the entry at index n - 1 of "database"

    // Before New: empty fields, unticked boxes, the first caption.
    void ClearForNew();
    // Before Edit: caption, fields and the Disabled box from the entry; Encrypt unticked (an
    // encrypted entry never gets here). Passwords show masked and are kept behind the mask.
    void FillFromEntry(const TJson& entry);
    // Shows the dialog modally through FShowModal; QDialog::Accepted for OK.
    int ShowModal();

    // Validates, writes the entry into gConfig, saves config.json.
    void Button_OKClick();
    // Opens the connection editor; its result replaces the connection string.
    void Button_TestClick();

    // The connection string and parameter lines as they will be stored (masked passwords restored).
    QString ConnectionStringText() const;
    QStringList ParamLines() const;
    // Puts a plain connection string into the dialog (shown masked).
    void SetConnectionString(const QString& plain);

    // Replaceable so that tests and headless runs answer without a human.
    std::function<void(const QString& text)> FShowMessage;
    std::function<int(TForm_Account* dialog)> FShowModal;                // default: exec()
    std::function<bool(TVNConnectionEditor* editor)> FRunConnectionEditor;  // default: exec()

    QLineEdit* Edit_Name = nullptr;
    QPlainTextEdit* Memo_String = nullptr;
    QPushButton* Button_Test = nullptr;
    QCheckBox* CheckBox_Secret = nullptr;
    QCheckBox* CheckBox_Disable = nullptr;
    QPlainTextEdit* Memo_Params = nullptr;
    QLineEdit* Edit_Remark = nullptr;
    QPushButton* Button_OK = nullptr;
    QPushButton* Button_Cancel = nullptr;
    // The editor's subject: it keeps the definition the editor last gave it.
    TVNConnectionEditor* FDConnection1 = nullptr;

    static const QString NewCaption;   // "Account infomation"
    static const QString EditCaption;  // "编辑账套信息"

private:
    QString FPlainString;        // what Memo_String shows masked
    QStringList FPlainParams;    // what Memo_Params shows masked
};

extern TForm_Account* Form_Account;
