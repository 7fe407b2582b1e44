/*
 * Builds the account dialog and turns its fields into one entry of the "database" list in gConfig.
 * ClearForNew or FillFromEntry loads the fields, ShowModal runs the dialog, and Button_OKClick
 * validates, writes the entry and saves. Tag has to be set before OK is handled, because it
 * decides between appending an entry and overwriting one. Passwords appear masked in the memos
 * while FPlainString and FPlainParams keep the real text, so each memo and its plain copy must
 * change together. ConnectionStringText and ParamLines join the two again.
 */
#include "Account.h"

#include "vnCipher.h"
#include "vnConfig.h"
#include "vnGlobals.h"
#include "vnConnectionEditor.h"
#include "vnConnectionString.h"
#include "vnLog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_Account* Form_Account = nullptr;

const QString TForm_Account::NewCaption = QStringLiteral("Account infomation");
const QString TForm_Account::EditCaption = QStringLiteral("编辑账套信息");

namespace {

// One row of the dialog: a centred label of width 90 and the input filling the rest.
QWidget* addRow(QVBoxLayout* rows, QWidget* owner, const QString& label, int height, QWidget* input,
                QWidget* trailing = nullptr)
{
    // The layouts reparent input and trailing to panel, so the widgets made with the dialog as
    // parent end up owned by their row. The member pointers stay valid for the life of the dialog.
    auto* panel = new QWidget(owner);
    panel->setFixedHeight(height);
    auto* line = new QHBoxLayout(panel);
    line->setContentsMargins(0, 2, 8, 2);
    auto* caption = new QLabel(label, panel);
    caption->setFixedWidth(90);
    caption->setAlignment(Qt::AlignCenter);
    line->addWidget(caption);
    line->addWidget(input, 1);
    if (trailing)
        line->addWidget(trailing, 0, Qt::AlignRight | Qt::AlignTop);
    rows->addWidget(panel);
    return panel;
}

// The lines of a memo as a list: none for an empty memo, no extra line for a final line break.
QStringList memoLines(const QString& text)
{
    // split on an empty text would give one empty string, which would be stored as an empty
    // parameter.
    if (text.isEmpty())
        return {};
    // "a\nb\n" splits into "a", "b" and "", and the last one is dropped. Only one trailing empty
    // line goes, so empty lines the user put between parameters are kept.
    QStringList lines = text.split(u'\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Masks line by line, so the result has as many lines as the input and in the same order.
QStringList maskedLines(const QStringList& lines)
{
    QStringList shown;
    for (const QString& line : lines)
        shown << vnMaskPasswords(line);
    return shown;
}

}  // namespace

TForm_Account::TForm_Account(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_Account"));
    setWindowTitle(NewCaption);
    resize(584, 501);
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(15);
    setFont(f);

    Edit_Name = new QLineEdit(this);
    Edit_Name->setObjectName(QStringLiteral("Edit_Name"));
    Memo_String = new QPlainTextEdit(this);
    Memo_String->setObjectName(QStringLiteral("Memo_String"));
    Button_Test = new QPushButton(QStringLiteral("Config"), this);
    Button_Test->setObjectName(QStringLiteral("Button_Test"));
    Button_Test->setFixedSize(60, 35);
    CheckBox_Secret = new QCheckBox(this);
    CheckBox_Secret->setObjectName(QStringLiteral("CheckBox_Secret"));
    CheckBox_Disable = new QCheckBox(this);
    CheckBox_Disable->setObjectName(QStringLiteral("CheckBox_Disable"));
    Memo_Params = new QPlainTextEdit(this);
    Memo_Params->setObjectName(QStringLiteral("Memo_Params"));
    Edit_Remark = new QLineEdit(this);
    Edit_Remark->setObjectName(QStringLiteral("Edit_Remark"));
    Button_OK = new QPushButton(QStringLiteral("OK"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setFixedSize(100, 34);
    Button_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Button_Cancel->setObjectName(QStringLiteral("Button_Cancel"));
    Button_Cancel->setFixedSize(100, 34);
    // As a child of the reused dialog the editor lives as long as it does, so its driver and
    // parameter rows are still there at the next opening.
    FDConnection1 = new TVNConnectionEditor(this);
    FDConnection1->setObjectName(QStringLiteral("FDConnection1"));

    auto* secretBox = new QWidget(this);
    auto* secretLine = new QHBoxLayout(secretBox);
    secretLine->setContentsMargins(0, 0, 0, 0);
    secretLine->addWidget(CheckBox_Secret);
    secretLine->addWidget(new QLabel(
        QStringLiteral("Note: Once encrypted, account set information cannot be edited again."), secretBox), 1);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 8, 0, 8);
    rows->setSpacing(0);
    addRow(rows, this, QStringLiteral("Name"), 40, Edit_Name);
    addRow(rows, this, QStringLiteral("Connection String"), 140, Memo_String, Button_Test);
    addRow(rows, this, QStringLiteral("Encrypt"), 45, secretBox);
    addRow(rows, this, QStringLiteral("Disabled"), 39, CheckBox_Disable);
    addRow(rows, this, QStringLiteral("Params"), 103, Memo_Params);
    addRow(rows, this, QStringLiteral("Remark"), 40, Edit_Remark);
    rows->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 8, 0);
    bottom->addStretch(1);
    bottom->addWidget(Button_OK);
    bottom->addWidget(Button_Cancel);
    rows->addLayout(bottom);

    // A replacement must be callable: Button_OKClick calls FShowMessage without testing it, and an
    // empty std::function throws.
    FShowMessage = [this](const QString& text) {
        vnDebugMsg(text);
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            return;  // nobody could click it
        QMessageBox::information(this, QStringLiteral("Vorna Server"), text);
    };
    FShowModal = [](TForm_Account* dialog) { return dialog->exec(); };
    FRunConnectionEditor = [](TVNConnectionEditor* editor) { return editor->exec() == QDialog::Accepted; };

    // OK closes with the result OK after its handler, also when the handler refused the input.
    connect(Button_OK, &QPushButton::clicked, this, [this] {
        Button_OKClick();
        accept();
    });
    connect(Button_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button_Test, &QPushButton::clicked, this, [this] { Button_TestClick(); });
}

void TForm_Account::ClearForNew()
{
    setWindowTitle(NewCaption);
    Edit_Name->clear();
    // Goes through the setter instead of clearing the memo, so that FPlainString is emptied too
    // and no password of the account shown before can be restored into the new one.
    SetConnectionString(QString());
    CheckBox_Secret->setChecked(false);
    CheckBox_Disable->setChecked(false);
    FPlainParams.clear();
    Memo_Params->clear();
    Edit_Remark->clear();
}

void TForm_Account::FillFromEntry(const TJson& entry)
{
    setWindowTitle(EditCaption);
    Edit_Name->setText(vnJsonValueText(vnJsonGet(entry, "name")));
    SetConnectionString(vnJsonValueText(vnJsonGet(entry, "string")));
    Edit_Remark->setText(vnJsonValueText(vnJsonGet(entry, "remark")));
    FPlainParams.clear();
    const TJson params = vnJsonGet(entry, "params");
    // Missing params, or params of another type, leave the list and the memo empty.
    if (params.is_array()) {
        for (const TJson& line : params)
            FPlainParams << vnJsonValueText(line);
    }
    Memo_Params->setPlainText(maskedLines(FPlainParams).join(u'\n'));
    const TJson* enabled = vnJsonFind(entry, "enabled");
    // Only a numeric 0 ticks the box. An entry without "enabled", or with text or a boolean there,
    // counts as enabled.
    CheckBox_Disable->setChecked(enabled && enabled->is_number() && enabled->get<double>() == 0);
    CheckBox_Secret->setChecked(false);
}

void TForm_Account::SetConnectionString(const QString& plain)
{
    // The plain text is stored first as the source from which ConnectionStringText later fills in
    // masked passwords; the memo alone no longer holds them.
    FPlainString = plain;
    Memo_String->setPlainText(vnMaskPasswords(plain));
}

QString TForm_Account::ConnectionStringText() const
{
    return vnRestoreMaskedPasswords(Memo_String->toPlainText(), FPlainString).trimmed();
}

QStringList TForm_Account::ParamLines() const
{
    // The original lines are joined into one text in connection string form, "A=1" and "B=2"
    // giving "A=1;B=2". Each edited line is restored against the whole of it, so a masked line is
    // not tied to its old position when lines are added, removed or moved.
    const QString original = FPlainParams.join(u';');
    QStringList lines;
    for (const QString& line : memoLines(Memo_Params->toPlainText()))
        lines << vnRestoreMaskedPasswords(line, original);
    return lines;
}

int TForm_Account::ShowModal()
{
    return FShowModal ? FShowModal(this) : exec();
}

void TForm_Account::Button_TestClick()
{
    // A cancelled editor leaves the memo and FPlainString as they were.
    if (!FRunConnectionEditor || !FRunConnectionEditor(FDConnection1))
        return;
    SetConnectionString(FDConnection1->connectionString());
}

void TForm_Account::Button_OKClick()
{
    const QString name = Edit_Name->text().trimmed();
    // Validation works on the restored text, the same text that is stored or encrypted below.
    const QString text = ConnectionStringText();
    if (name.isEmpty()) {
        FShowMessage(QStringLiteral("账套名称不能为空！"));
        return;
    }
    if (text.isEmpty()) {
        FShowMessage(QStringLiteral("账套连接字符串不能为空！"));
        return;
    }

    // accounts is a reference into gConfig, so the writes below change the live configuration
    // directly.
    TJson& accounts = vnJsonMember(gConfig, "database");
    if (accounts.is_null())
        accounts = TJson::array();  // no config.json at start: the list begins here
    // Tag is 1-based for edits: with 3 entries 0 to 3 pass and 4 is refused. The array test comes
    // first because size() means a number of accounts only for an array.
    if (!accounts.is_array() || Tag < 0 || (Tag > 0 && Tag > int(accounts.size()))) {
        FShowMessage(QStringLiteral("配置信息错误！"));
        return;
    }
    // A new entry is built apart and appended once complete; for an edit, entry refers to the list
    // item itself. Keys of an existing object that are not written below therefore survive the
    // edit.
    TJson created = TJson::object();
    TJson& entry = Tag == 0 ? created : accounts[size_t(Tag - 1)];
    // A list item that is no object (hand-edited file) is replaced: every key is written below,
    // and setting a member of a text or number would throw out of the button's handler.
    if (!entry.is_object())
        entry = TJson::object();

    vnJsonMember(entry, "name") = vnU8(name);
    // "secret" and "string" are written as a pair, since "secret" tells readers whether "string"
    // is cipher text. Unticked writes 0 explicitly, so no old flag stays beside plain text.
    if (CheckBox_Secret->isChecked()) {
        vnJsonMember(entry, "secret") = 1;
        vnJsonMember(entry, "string") = vnU8(vnEncrypt(text, vnPassPhrase()));
    } else {
        vnJsonMember(entry, "secret") = 0;
        vnJsonMember(entry, "string") = vnU8(text);
    }
    // The box says disabled while the key says enabled, so a tick stores 0. FillFromEntry reverses
    // this.
    vnJsonMember(entry, "enabled") = CheckBox_Disable->isChecked() ? 0 : 1;
    vnJsonMember(entry, "remark") = vnU8(Edit_Remark->text().trimmed());
    TJson params = TJson::array();
    for (const QString& line : ParamLines())
        params.push_back(vnU8(line));
    vnJsonMember(entry, "params") = std::move(params);

    // The move empties created, which entry refers to in this case, so entry must not be used
    // after this point.
    if (Tag == 0)
        accounts.push_back(std::move(created));
    // The file written without a port would not be read back; keep the one in force.
    if (!vnJsonFind(gConfig, "port"))
        vnJsonMember(gConfig, "port") = gPort;

    // gConfig already holds the entry here. A failed save is only reported, and the change stays
    // in memory.
    QString error;
    if (!vnSaveConfig(&error))
        FShowMessage(QStringLiteral("config.json cannot be saved: ") + error);
}
