/*
 * Drives the real renderer modules from a test process and checks what they produce. For updates,
 * the form's statements are collected before and after a change and only the difference is
 * examined; for events, a message is built for one component and handed to its module. For pages,
 * placeholders are filled, the scripts or the app frame are cut out, and the result goes through
 * temporary files to a node process whose exit code decides. The renderer table is shared by the
 * whole process, so useStandardRenderers must run before a module is looked up, which the VclsTest
 * fixture does in SetUp. The case runners replace the caller's form for each case, and the last
 * one stays with the caller to delete.
 */
#include "vclsTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

void useStandardRenderers()
{
    // SetUp calls this before each test, so the flag lets the first call load the modules and
    // turns the later ones into no-ops.
    static bool loaded = false;
    if (loaded)
        return;
    vnLoadRenderers(QStringLiteral(VN_VCLS_DIR));
    loaded = true;
}

// The handle is the constant 1 whatever the component is, so the target is told apart by the full
// name in "c" alone.
QString eventMessage(TComponent* AComponent, const QString& AEvent, const QString& AValue)
{
    TJson message = TJson::object();
    message["m"] = "event";
    message["i"] = 1;
    message["c"] = vnU8(vnFullName(AComponent));
    // The value gets two layers of encoding: vnEscape first, then the JSON string quoting of
    // vnJsonToText. Leaving out the first would send something other than the message format
    // declared in the header.
    message["v"] = vnU8(vnEscape(AValue));
    message["e"] = vnU8(AEvent);
    return vnJsonToText(message);
}

void sendEvent(TComponent* AComponent, const QString& AEvent, const QString& AValue)
{
    const TVNVclDLL* dll = vnFindRenderer(AComponent);
    // ASSERT_NE leaves only this function. The calling test records a fatal failure but runs on,
    // so code after sendEvent must cope with an event that was not delivered.
    ASSERT_NE(dll, nullptr) << vnRendererName(AComponent).toStdString();
    vnCallEvent(*dll, AComponent, eventMessage(AComponent, AEvent, AValue));
}

QStringList actionsOf(TComponent* AComponent)
{
    const TVNVclDLL* dll = vnFindRenderer(AComponent);
    // A component without a renderer gives an empty list, not a failure, so callers can loop over
    // all the components of a form.
    if (!dll)
        return {};
    QStringList lines;
    for (const TJson& line : vnCallLines(*dll, TVNLinesExport::Action, AComponent))
        lines << vnLineText(line);
    return lines;
}

QString updateAfter(TCustomForm* AForm, const std::function<void()>& AChange)
{
    // The first collection must be complete before AChange runs, because the form is changed in
    // place and its old state cannot be read afterwards.
    const TJson before = vnTextToJson(vnFormToActions(AForm));
    AChange();
    const TJson after = vnTextToJson(vnFormToActions(AForm));
    // A change may alter the text of a statement but not add or remove one. This is an EXPECT
    // because the ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(before.size(), after.size()) << "the number of statements must not change";
    // The differing statements are the text under "o". When nothing differs the result compares
    // equal to an empty string, which UnchangedFormSendsNothing relies on.
    return vnJsonValueText(vnJsonGet(vnDiffActions(before, after), "o"));
}

QString fillPlaceholders(const QString& APage)
{
    // Works on a copy. None of the inserted values contains a placeholder, so the order of the
    // replacements does not matter.
    QString text = APage;
    text.replace(QStringLiteral("[!caption!]"), QStringLiteral("Caption"));
    text.replace(QStringLiteral("[!classname!]"), QStringLiteral("TForm1"));
    text.replace(QStringLiteral("[!handle!]"), QStringLiteral("123456789"));
    text.replace(QStringLiteral("[!shuntflag!]"), QStringLiteral("0"));
    text.replace(QStringLiteral("[!resource!]"), QStringLiteral("dist"));
    return text;
}

QString inlineScripts(const QString& APage)
{
    // The lazy group ends each block at its first closing tag, as a browser does, so a raw closing
    // tag inside a string cuts the script short and makes the syntax check fail. Script tags with
    // attributes, such as src, do not match. The dot option lets a block span lines.
    static const QRegularExpression block(QStringLiteral("<script>(.*?)</script>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QString scripts;
    auto it = block.globalMatch(APage);
    // The newline keeps a line comment at the end of one block from swallowing the start of the
    // next.
    while (it.hasNext())
        scripts += it.next().captured(1) + QLatin1Char('\n');
    return scripts;
}

QString appTemplate(const QString& APage)
{
    const qsizetype begin = APage.indexOf(QLatin1String("<div id=\"app\""));
    const qsizetype end = APage.indexOf(QLatin1String("<!--[app_end]-->"));
    // A missing end marker gives -1, which is less than a valid begin, so the second test covers
    // both a missing marker and one that stands before the frame.
    if (begin < 0 || end < begin)
        return QString();
    return APage.mid(begin, end - begin);
}

namespace {

// Blocks the test until node has ended or a wait runs out. AError is written only when the result
// is false, so callers should read it only then.
bool runNode(const QStringList& AArgs, QString* AError)
{
    QProcess process;
    process.start(QStringLiteral("node"), AArgs);
    if (!process.waitForStarted(10000)) {
        *AError = QStringLiteral("node did not start");
        return false;
    }
    process.waitForFinished(60000);
    // The exit code means something only after a normal exit, so a crash is tested first. Standard
    // error comes first in the message because the Vue checker prints its warnings there.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *AError = QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput());
        return false;
    }
    return true;
}

// The file is closed when this returns, so its content is on disk before node starts. If it cannot
// be opened the path is still returned, and node then fails on the missing file.
QString writeTemp(const QTemporaryDir& ADir, const QString& AName, const QString& AText)
{
    const QString path = ADir.filePath(AName);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(AText.toUtf8());
    return path;
}

} // namespace

bool scriptParses(const QString& AScript, QString* AError)
{
    // The directory and its files are deleted when dir goes out of scope, so it has to be a local
    // that outlives the runNode call.
    QTemporaryDir dir;
    return runNode({QStringLiteral("--check"), writeTemp(dir, QStringLiteral("page.js"), AScript)}, AError);
}

// Vue reports template errors to its warning handler instead of throwing, so the checker collects
// the warnings and exits with 1 if there are any. runNode turns that into false with the warnings
// as AError. Callers must compare AError with "skip" before they treat false as a failure.
bool templateCompiles(const QString& ATemplate, QString* AError)
{
    const QString vue = QStringLiteral(VN_VUE_DEV_JS);
    if (!QFileInfo::exists(vue)) {
        *AError = QStringLiteral("skip");
        return false;
    }
    // Every warning of the compiler (syntax of expressions and directives, structure) fails.
    static const char* const checker = R"js(
const fs = require('fs');
// The compiler decodes entities through a DOM element; a text holder is enough here.
global.document = {createElement: () => ({set innerHTML(html) { this.text = html; }, get textContent() { return this.text; }})};
const Vue = require(process.argv[2]);
Vue.config.productionTip = false;
const warnings = [];
Vue.config.warnHandler = (message) => warnings.push(message);
Vue.compile(fs.readFileSync(process.argv[3], 'utf8'));
if (warnings.length) {
  console.error(warnings.join('\n'));
  process.exit(1);
}
)js";
    QTemporaryDir dir;
    // The order of the arguments is fixed by the script: argv[2] is the Vue file and argv[3] the
    // template.
    return runNode({writeTemp(dir, QStringLiteral("check.js"), QString::fromUtf8(checker)), vue,
                    writeTemp(dir, QStringLiteral("template.html"), ATemplate)},
                   AError);
}

// The returned functions outlive this call, so the lambdas capture the shared texts and helpers by
// value; a capture by reference would dangle.
std::vector<TVclsFormState> vclsFormStates()
{
    // Mixes characters that are special in JSON, JavaScript and HTML: quote, backslash, control
    // characters, a closing script tag and the line separator U+2028. It also holds the text of a
    // placeholder, an unpaired surrogate (0xD800), a valid pair (0xD83D 0xDE00), and a final "["
    // with nothing after it.
    const QString awkward = QStringLiteral("q\"b\\s\nn\tt\b\f\r </script> [!handle!] 中 ") + QChar(0xD800)
                            + QStringLiteral(" end") + QChar(0x2028) + QChar(0x01) + QChar(0x1F) + QChar(0x7F)
                            + QChar(0xD83D) + QChar(0xDE00) + QStringLiteral("[");
    const auto awkwardTexts = [=](TForm1* f) {
        f->Label1->SetCaption(awkward);
        f->Button1->SetCaption(awkward);
        f->Edit1->SetText(awkward);
        f->Edit1->SetTextHint(awkward);
        f->Memo1->Lines() << awkward;
        f->ComboBox1->Items() << awkward;
        f->ComboBox1->SetText(awkward);
        f->ListBox1->Items() << awkward << QString();
        f->Panel1->SetCaption(awkward);
        f->CheckBox1->SetCaption(awkward);
        f->Image1->SetPicture(awkward);
        f->Form2->SubEdit->SetText(awkward);
    };
    // Installs a whole new TFont, so styles have to be added after this call, as the "fonts" state
    // does.
    const auto setFont = [](TControl* c, const QString& name, int size, TColor colour) {
        TFont font;
        font.Name = name;
        font.Size = size;
        font.Color = colour;
        c->SetFont(font);
    };
    const auto forAll = [](TForm1* f, const std::function<void(TControl*)>& change) {
        for (TComponent* c : f->Components()) {
            if (auto* control = qobject_cast<TControl*>(c))
                change(control);
        }
        // SubEdit belongs to the embedded form and is passed explicitly, in addition to the
        // controls found in the list.
        change(f->Form2->SubEdit);
    };
    return {
        {"as created", [](TForm1*) {}},
        {"texts that need escaping", awkwardTexts},
        {"fonts", [=](TForm1* f) {
             setFont(f->Label1, QStringLiteral("Segoe UI"), 12, clRed);
             f->Label1->Font().Style << fsBold << fsItalic << fsUnderline << fsStrikeOut;
             // The name holds characters that can end a CSS value, a tag or a string, plus outer
             // spaces, and the size is negative. The fonts below add a zero size, an empty name
             // and unusual white space.
             setFont(f->Button1, QStringLiteral(" Fa'n\"cy;{<b>}\\ "), -15, clBlue);
             f->Button1->Font().Style << fsStrikeOut;
             setFont(f->Edit1, QStringLiteral("微软雅黑"), 0, clNone);
             setFont(f->Memo1, QString(), 7, clBtnFace);
             setFont(f->CheckBox1, QStringLiteral("';\""), 11, clWindowText);
             setFont(f->ComboBox1, QStringLiteral("Mono\tSpace") + QChar(0x3000), 10, vnRGB(1, 2, 3));
             setFont(f->Image1, QStringLiteral("[!x") + QChar(0x2028), 9, clDefault);
             setFont(f->ListBox1, QStringLiteral("O'Neil Sans"), 9, clGrayText);
             setFont(f->PanelLabel, QStringLiteral("Trailing "), 9, clGrayText);
         }},
        {"parent fonts", [=](TForm1* f) {
             f->Font().Size = 14;
             f->Font().Name = QStringLiteral("Arial");
             f->Font().Color = clMaroon;
             f->Panel1->Font().Style << fsItalic;  // changed in place: the panel's own font now
             f->PanelLabel->SetParentFont(true);
             f->Label1->SetParentFont(false);
         }},
        {"colours", [](TForm1* f) {
             f->Panel1->SetColor(clRed);
             f->Label1->SetColor(clInfoBk);
             f->Label1->SetTransparent(false);
             f->Edit1->SetColor(clYellow);
             f->Button1->SetColor(clBtnFace);
             f->CheckBox1->SetColor(vnRGB(0x12, 0x34, 0x56));
             f->Memo1->SetColor(clRed);
             // ParentColor is switched on after an own colour was set, so the state covers the way
             // back from one to the other.
             f->Memo1->SetParentColor(true);
             f->ListBox1->SetColor(clNone);
             f->ComboBox1->SetColor(clDefault);
             f->Image1->SetColor(clGreen);
             f->Image1->SetTransparent(false);
             f->PanelHost->SetColor(vnSystemColor(200));
         }},
        {"alignments", [](TForm1* f) {
             f->Panel1->SetAlign(alLeft);
             f->Panel1->SetAlignment(taLeftJustify);
             f->Panel1->SetBorderWidth(3);
             f->Panel1->SetBevelOuter(bvLowered);
             f->Panel1->SetBevelWidth(2);
             f->PanelHost->SetBevelOuter(bvSpace);
             f->PanelHost->SetAlignment(taRightJustify);
             f->Label1->SetAlign(alTop);
             f->Label1->SetAlignment(taCenter);
             f->Label1->SetWordWrap(true);
             f->Label1->SetAutoSize(false);
             f->Label1->SetLayout(tlCenter);
             f->PanelLabel->SetAlignment(taRightJustify);
             f->PanelLabel->SetAutoSize(false);
             f->PanelLabel->SetLayout(tlBottom);
             f->Edit1->SetAlign(alRight);
             f->Memo1->SetAlign(alBottom);
             f->ListBox1->SetAlign(alClient);
             f->CheckBox1->SetAlignment(taLeftJustify);
             f->Image1->SetAutoSize(true);
             f->Image1->SetProportional(true);
             f->Image1->SetCenter(true);
             // The arguments are left, top, width and height: a negative position, no width and a
             // very large height.
             f->Button1->SetBounds(-5, -7, 0, 100000);
             f->Button1->SetCursor(-21);
             f->Edit1->SetCursor(-4);
             f->Panel1->SetShowCaption(false);
             f->ComboBox1->SetItemIndex(1);
             f->ListBox1->SetItemIndex(2);
             f->Timer1->SetInterval(-5);
             f->Timer1->SetEnabled(false);
         }},
        {"disabled and hidden", [=](TForm1* f) {
             forAll(f, [](TControl* c) { c->SetEnabled(false); });
             f->Label1->SetVisible(false);
             f->CheckBox1->SetState(cbGrayed);
             f->Edit1->SetReadOnly(true);
         }},
        {"hint styles", [=](TForm1* f) {
             // Gives each control the same valid hint first; the calls below replace it for single
             // controls, so their order matters.
             forAll(f, [](TControl* c) { c->SetHint(QStringLiteral("{\"vnstyle\":\"color:red;\"}")); });
             f->Label1->SetHint(QStringLiteral("{\"VNSTYLE\":\"a\\\"b</script>[\",\"vnattr\":\"data-x=\\\"\\u0001\\t\\\"\"}"));
             f->Button1->SetHint(QStringLiteral("{\"vn\\u0073tyle\":\"escaped key;\"}"));
             f->Edit1->SetHint(QStringLiteral("plain hint, no document"));
             f->Memo1->SetHint(QStringLiteral("[{\"vnstyle\":\"in an array\"}]"));
             f->Panel1->SetHint(QStringLiteral("{\"vnstyle\":") + QStringLiteral("\"!x 中") + QChar(0x2029)
                                + QStringLiteral("\"}"));
             f->PanelLabel->SetHint(QStringLiteral("{broken"));
             f->CheckBox1->SetHint(QStringLiteral("{\"vnstyle\":12}"));
             f->ComboBox1->SetHint(QStringLiteral(" \r\n{\"vnstyle\":null}"));
             f->ListBox1->SetHint(QStringLiteral("{\"vnstyle\":{\"a\":1}}"));
             // The 3000 characters of padding put the vnstyle key far from the start of the hint.
             f->Image1->SetHint(QStringLiteral("{\"pad\":\"") + QString(3000, QLatin1Char('x'))
                                + QStringLiteral("\",\"vnstyle\":\"long hint;\"}"));
         }},
        {"handlers and markup switches", [](TForm1* f) {
             f->Button1->SetDefault(true);
             f->Button1->OnEnter = nullptr;
             f->Edit1->SetPasswordChar(QLatin1Char('*'));
             f->Edit1->SetMaxLength(5);
             f->Edit1->OnEnter = [](TObject*) {};
             f->Edit1->OnExit = [](TObject*) {};
             f->Memo1->SetWordWrap(false);
             f->Memo1->SetMaxLength(70);
             f->Label1->OnClick = nullptr;
             f->Panel1->OnDblClick = [](TObject*) {};
             f->Form2->OnClick = [](TObject*) {};
             f->ListBox1->SetItemHeight(0);
             f->ListBox1->OnDblClick = nullptr;
             f->ComboBox1->SetStyle(csDropDownList);
             f->Image1->OnClick = nullptr;
             f->Image1->OnDblClick = [](TObject*) {};
             f->CheckBox1->SetHint(QStringLiteral("{\"vnattr\":\" title=\\\"tip \u4e2d\\\"\"}"));
             f->Image1->SetHint(QStringLiteral("{\"vnattr\":\"data-a='1'\"}"));
             f->Form2->SetHint(QStringLiteral("{\"vnattr\":\"data-sub\"}"));
         }},
        {"sub-form and names", [](TForm1* f) {
             f->Form2->Show();
             f->Form2->VertScrollBar().Visible = true;
             f->Form2->SetBounds(5, 6, 70, 80);
             // Names end up in the keys in lower case, as Label1 does in label1__cap, so a capital
             // outside ASCII and an all-capitals prefix exercise that conversion.
             f->Form2->SubEdit->SetName(QStringLiteral("SubÉdit"));
             f->Label1->SetName(QStringLiteral("LABEL_Upper"));
             f->Form2->SetName(QStringLiteral("FormTwo"));
         }},
    };
}

void runStateCases(TForm1*& AForm, const std::vector<TVclsStateCase>& ACases)
{
    for (const TVclsStateCase& c : ACases) {
        SCOPED_TRACE(c.Name);
        // AForm is a reference to the caller's pointer, so the fixture deletes the last form in
        // TearDown. Pointers to controls of an earlier form are dead from here on.
        delete AForm;
        AForm = new TForm1(nullptr);
        const QString update = updateAfter(AForm, [&] { c.Change(AForm); });
        for (const QString& expected : c.Expected)
            EXPECT_TRUE(update.contains(expected)) << update.toStdString();
        for (const QString& absent : c.Absent)
            EXPECT_FALSE(update.contains(absent)) << update.toStdString();
    }
}

void runEventCases(TForm1*& AForm, const std::vector<TVclsEventCase>& ACases)
{
    for (const TVclsEventCase& c : ACases) {
        SCOPED_TRACE(c.Name);
        delete AForm;
        AForm = new TForm1(nullptr);
        TComponent* target = c.Target(AForm);
        // The pointer is used again after the event and the check, so neither may free the target.
        // It is null for a component that is not a control.
        auto* control = qobject_cast<TControl*>(target);
        sendEvent(target, QString::fromLatin1(c.Event), c.Value);
        c.Check(AForm);
        if (control) {
            // ParentCustomHint serves as the mark: false after the event means that the state is
            // to be sent again. A refused case therefore expects false and an accepted one true;
            // for targets that are not controls, Refused is not checked.
            EXPECT_EQ(control->ParentCustomHint(), !c.Refused);
            control->SetParentCustomHint(true);
        }
    }
}
