/*
 * Loads the recording renderers for the tests, cuts generated pages into comparable parts and
 * checks pages and scripts with outside programs. The renderer table outlives a single test, and
 * gLoadedDir remembers which folder filled it. Both checkers go through runTool, so they need node
 * at /usr/bin/node and python3 on the search path, and they report a failure by returning false
 * with a text in *error.
 */
#include "renderTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
QString gLoadedDir;
}

QString renderTestVclsDir()
{
    return QStringLiteral(VN_TEST_VCLS_DIR);
}

void useRenderers(const QString& dir)
{
    // The folder alone is not enough: if the table has been emptied since, it is loaded again from
    // the same folder.
    if (gLoadedDir == dir && !gVclDlls.empty())
        return;
    vnLoadRenderers(dir);
    gLoadedDir = dir;
}

void setRecorder(TComponent* AComponent, const char* AJson)
{
    AComponent->setProperty("vnTest", QString::fromUtf8(AJson));
}

QStringList pageLines(const QString& page)
{
    // "a\r\nb\r\n" splits into "a", "b" and "", and the last one goes. Only one empty entry is
    // dropped, so a blank line at the end of the page still shows up.
    QStringList lines = page.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

int countOf(const QString& text, const QString& needle)
{
    // QString::count also counts overlapping matches: "aa" occurs twice in "aaa".
    return int(text.count(needle));
}

QString fillPlaceholders(const QString& page)
{
    QString text = page;
    text.replace(QStringLiteral("[!caption!]"), QStringLiteral("Caption"));
    text.replace(QStringLiteral("[!classname!]"), QStringLiteral("TForm1"));
    text.replace(QStringLiteral("[!handle!]"), QStringLiteral("123456789"));
    text.replace(QStringLiteral("[!shuntflag!]"), QStringLiteral("0"));
    text.replace(QStringLiteral("[!resource!]"), QStringLiteral("dist"));
    return text;
}

QString inlineScripts(const QString& page)
{
    // The lazy group stops at the first closing tag, so two blocks don't merge into one, and the
    // option lets a block span several lines.
    static const QRegularExpression block(QStringLiteral("<script>(.*?)</script>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QString scripts;
    auto it = block.globalMatch(page);
    // The added line end keeps a block that ends in a // comment from swallowing the start of the
    // next one.
    while (it.hasNext())
        scripts += it.next().captured(1) + QLatin1Char('\n');
    return scripts;
}

namespace {

bool runTool(const QString& program, const QStringList& args, const QByteArray& input, QString* error)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        *error = program + QStringLiteral(" did not start");
        return false;
    }
    process.write(input);
    // The page checker reads its input to the end, so without this close it would wait for more
    // until the timeout.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput());
        return false;
    }
    return true;
}

} // namespace

bool scriptParses(const QString& script, QString* error)
{
    // The folder is deleted when this function returns, which is after runTool has waited for
    // node.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.js"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write ") + path;
        return false;
    }
    file.write(script.toUtf8());
    file.close();
    return runTool(QStringLiteral("/usr/bin/node"), {QStringLiteral("--check"), path}, QByteArray(), error);
}

bool htmlWellFormed(const QString& page, QString* error)
{
    // Open tags are kept on a stack and an end tag must match the top. For <div><p></div> the
    // </div> is reported and nothing is popped, so div and p are also listed as unclosed.
    static const char* const checker = R"py(
import sys
from html.parser import HTMLParser
VOID = {"area","base","br","col","embed","hr","img","input","link","meta","source","track","wbr"}
class Check(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.errors = []
        self.doctype = False
    def handle_decl(self, decl):
        self.doctype = decl.lower() == "doctype html"
    def handle_starttag(self, tag, attrs):
        if tag not in VOID:
            self.stack.append((tag, self.getpos()))
    def handle_startendtag(self, tag, attrs):
        pass
    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack or self.stack[-1][0] != tag:
            self.errors.append("unexpected </%s> at %s, open: %s" % (tag, self.getpos(), self.stack[-3:]))
            return
        self.stack.pop()
c = Check()
c.feed(sys.stdin.read())
c.close()
if not c.doctype:
    c.errors.append("no <!DOCTYPE html>")
if c.stack:
    c.errors.append("unclosed: %s" % c.stack)
if c.errors:
    print("\n".join(c.errors), file=sys.stderr)
    sys.exit(1)
)py";
    return runTool(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(checker)}, page.toUtf8(), error);
}
