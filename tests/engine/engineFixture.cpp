/*
 * Sets up one engine for the whole test run in a temporary program folder, and gives the tests
 * helpers that request pages, look into the forms behind them and search the debug lines. SetUp
 * copies the modules, applies the configuration and then loads the renderers from the copy;
 * TearDown takes this down in an order that matters. The folder, the parent panel and the captured
 * lines are shared by the tests, so a test may find forms left by earlier ones. NewInstance is the
 * usual way in: it reads from the page the handle that the other helpers take.
 */
#include "engineFixture.h"

#include "engine/vnEngineHost.h"
#include "vnConfig.h"
#include "vnBasePrivate.h"
#include "vnVcl.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QTemporaryDir* gDir = nullptr;
TPanel* gInstanceParent = nullptr;
QStringList gLines;

void captureSink(const QString& AMsg)
{
    gLines.append(AMsg);
}

void copyModules(const QString& AFrom, const QString& ATo)
{
    // QFile::copy does not create missing folders, so the target must exist before the loop.
    QDir().mkpath(ATo);
    const QDir from(AFrom);
    for (const QString& name : from.entryList({QStringLiteral("*.dll")}, QDir::Files))
        QFile::copy(from.filePath(name), ATo + QLatin1Char('/') + name);
}

} // namespace

void TEngineEnvironment::SetUp()
{
    gDir = new QTemporaryDir;
    // The trailing slash is part of gAppDir: tests append file names straight to vnTestDir().
    const QString dir = gDir->path() + QLatin1Char('/');
    copyModules(QStringLiteral(VN_ENGINE_MODULES_DIR "/apps"), dir + QLatin1String("apps"));
    copyModules(QStringLiteral(VN_ENGINE_MODULES_DIR "/vcls"), dir + QLatin1String("vcls"));
    QDir().mkpath(dir + QLatin1String("dist"));

    // The engine alone: no window, no host; it learns its parent of instances as a host tells it.
    gAppDir = dir;
    vnApplyConfig();
    gStartTime = QDateTime::currentDateTime();
    gInstanceParent = new TPanel(nullptr);
    vnEngineHost().InstanceParent = gInstanceParent;
    QDir::setCurrent(dir);
    gErrorHtml = QStringLiteral("<html>error page</html>");
    gUploadDir = QStringLiteral("upload/");
    gShuntFlag = 7;
    vnLoadRenderers(dir + QLatin1String("vcls"));
    vnSetDebugSink(&captureSink);
    vnSetDebugOn(true);
}

void TEngineEnvironment::TearDown()
{
    vnSetDebugSink(nullptr);
    // The host record still points to the panel, so it is replaced before the panel is deleted.
    vnEngineHost() = TVNEngineHost();
    delete gInstanceParent;
    gInstanceParent = nullptr;
    // Windows does not delete a DLL that is still loaded, so the renderers go before the folder's
    // destructor removes their files.
    vnUnloadRenderers();
    delete gDir;
    gDir = nullptr;
}

QString vnTestDir()
{
    return gAppDir;
}

QStringList& vnTestLog()
{
    return gLines;
}

void vnTestClearLog()
{
    gLines.clear();
    // Sink and switch are set again too, so a test that changed them does not silence the next
    // one.
    vnSetDebugSink(&captureSink);
    vnSetDebugOn(true);
}

bool vnTestLogHasInOrder(const QStringList& AExpected)
{
    // Index of the next expected line. A log line moves it by one at most, so {"a","a"} needs two
    // "a" lines; an empty list matches at once.
    int at = 0;
    for (const QString& line : gLines)
        if (at < AExpected.size() && line == AExpected[at])
            ++at;
    return at == AExpected.size();
}

bool vnTestLogHas(const QString& ALine)
{
    return gLines.contains(ALine);
}

int vnTestLogCount(const QString& APrefix)
{
    int n = 0;
    for (const QString& line : gLines)
        n += line.startsWith(APrefix) ? 1 : 0;
    return n;
}

TVNRequest vnTestRequest(const QString& AParams)
{
    TVNRequest r;
    r.Params = AParams;
    r.UserAgent = QStringLiteral("EngineTest/1.0");
    r.Host = QStringLiteral("127.0.0.1:8123");
    r.HostName = QStringLiteral("127.0.0.1");
    r.HostPort = QStringLiteral("8123");
    // The second value contains "=" itself, to show that a cookie splits at its first one.
    r.Cookies = QStringLiteral("a=1; b=x=y");
    r.PeerAddr = QStringLiteral("127.0.0.1");
    return r;
}

qint64 EngineTest::NewInstance(const QString& AParams)
{
    const QString page = Get(QStringLiteral("engineapp"), vnTestRequest(AParams));
    static const QRegularExpression id(QStringLiteral("clientid:(\\d+),"));
    const QRegularExpressionMatch match = id.match(page);
    EXPECT_TRUE(match.hasMatch()) << page.left(300).toStdString();
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

TCustomForm* EngineTest::Form(qint64 AHandle)
{
    return vnFindForm(AHandle);
}

QString EngineTest::Caption(qint64 AHandle, const char* AControl)
{
    TCustomForm* form = Form(AHandle);
    auto* control = form ? qobject_cast<TControl*>(form->FindComponent(QLatin1String(AControl))) : nullptr;
    return control ? control->Caption() : QStringLiteral("<none>");
}

TJson EngineTest::Hint(qint64 AHandle)
{
    TCustomForm* form = Form(AHandle);
    return form ? vnTextToJson(form->Hint()) : TJson();
}

TJson EngineTest::Event(qint64 AHandle, const QString& AControl, const QString& AValue, const QString& AEvent)
{
    TJson m = TJson::object();
    m["m"] = "event";
    m["i"] = AHandle;
    m["c"] = vnU8(AControl);
    m["v"] = vnU8(AValue);
    m["e"] = vnU8(AEvent);
    return m;
}

TJson EngineTest::Message(const char* AKind, qint64 AHandle)
{
    TJson m = TJson::object();
    m["m"] = AKind;
    m["i"] = AHandle;
    return m;
}

QString vnTestUpdate(const QString& AScript)
{
    TJson answer = TJson::object();
    answer["m"] = "update";
    answer["o"] = vnU8(AScript);
    return vnJsonToText(answer);
}

TPanel* vnTestInstanceParent()
{
    return gInstanceParent;
}
