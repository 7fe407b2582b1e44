#include "vclsTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

void useStandardRenderers()
{
    static bool loaded = false;
    if (loaded)
        return;
    vnLoadRenderers(QStringLiteral(VN_VCLS_DIR));
    loaded = true;
}

QString eventMessage(TComponent* AComponent, const QString& AEvent, const QString& AValue)
{
    TJson message = TJson::object();
    message["m"] = "event";
    message["i"] = 1;
    message["c"] = vnU8(vnFullName(AComponent));
    message["v"] = vnU8(vnEscape(AValue));
    message["e"] = vnU8(AEvent);
    return vnJsonToText(message);
}

void sendEvent(TComponent* AComponent, const QString& AEvent, const QString& AValue)
{
    const TVNVclDLL* dll = vnFindRenderer(AComponent);
    ASSERT_NE(dll, nullptr) << vnRendererName(AComponent).toStdString();
    vnCallEvent(*dll, AComponent, eventMessage(AComponent, AEvent, AValue));
}

QStringList actionsOf(TComponent* AComponent)
{
    const TVNVclDLL* dll = vnFindRenderer(AComponent);
    if (!dll)
        return {};
    QStringList lines;
    for (const TJson& line : vnCallLines(*dll, TVNLinesExport::Action, AComponent))
        lines << vnLineText(line);
    return lines;
}

QString updateAfter(TCustomForm* AForm, const std::function<void()>& AChange)
{
    const TJson before = vnTextToJson(vnFormToActions(AForm));
    AChange();
    const TJson after = vnTextToJson(vnFormToActions(AForm));
    EXPECT_EQ(before.size(), after.size()) << "the number of statements must not change";
    return vnJsonValueText(vnJsonGet(vnDiffActions(before, after), "o"));
}

QString fillPlaceholders(const QString& APage)
{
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
    static const QRegularExpression block(QStringLiteral("<script>(.*?)</script>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QString scripts;
    auto it = block.globalMatch(APage);
    while (it.hasNext())
        scripts += it.next().captured(1) + QLatin1Char('\n');
    return scripts;
}

QString appTemplate(const QString& APage)
{
    const qsizetype begin = APage.indexOf(QLatin1String("<div id=\"app\""));
    const qsizetype end = APage.indexOf(QLatin1String("<!--[app_end]-->"));
    if (begin < 0 || end < begin)
        return QString();
    return APage.mid(begin, end - begin);
}

namespace {

bool runNode(const QStringList& AArgs, QString* AError)
{
    QProcess process;
    process.start(QStringLiteral("node"), AArgs);
    if (!process.waitForStarted(10000)) {
        *AError = QStringLiteral("node did not start");
        return false;
    }
    process.waitForFinished(60000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *AError = QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput());
        return false;
    }
    return true;
}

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
    QTemporaryDir dir;
    return runNode({QStringLiteral("--check"), writeTemp(dir, QStringLiteral("page.js"), AScript)}, AError);
}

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
    return runNode({writeTemp(dir, QStringLiteral("check.js"), QString::fromUtf8(checker)), vue,
                    writeTemp(dir, QStringLiteral("template.html"), ATemplate)},
                   AError);
}
