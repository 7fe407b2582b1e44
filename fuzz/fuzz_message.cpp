// The interaction messages and request texts of the application engine, dispatched in-process
// the way the HTTP front end hands them over: the real host without a window, a real test
// application with its renderer modules loaded from disk, and one live instance that messages
// address. "$I" in an input stands for that instance's client id, so the corpus can reach every
// handler. Instances an input creates are freed afterwards, so memory stays flat.
#include "vnHost.h"
#include "engine/vnLiveInstance.h"
#include "engine/vnProcessData.h"
#include "vnBasePrivate.h"
#include "vnVcl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* gDir = nullptr;
QString gKeptId;

void dropLine(const QString&) {}

void copyModules(const QString& AFrom, const QString& ATo)
{
    QDir().mkpath(ATo);
    const QDir from(AFrom);
    for (const QString& name : from.entryList({QStringLiteral("*.dll")}, QDir::Files))
        QFile::copy(from.filePath(name), ATo + QLatin1Char('/') + name);
}

TVNRequest request()
{
    TVNRequest r;
    r.UserAgent = QStringLiteral("Fuzz/1.0");
    r.Host = QStringLiteral("127.0.0.1:8123");
    r.HostName = QStringLiteral("127.0.0.1");
    r.HostPort = QStringLiteral("8123");
    r.Cookies = QStringLiteral("a=1; b=x=y");
    r.PeerAddr = QStringLiteral("127.0.0.1");
    return r;
}

// A new instance of the test application; its client id, or "" when none came.
QString newInstance()
{
    const QString page = GetResponse(request(), QStringLiteral("engineapp"));
    static const QRegularExpression id(QStringLiteral("clientid:(\\d+),"));
    const QRegularExpressionMatch match = id.match(page);
    return match.hasMatch() ? match.captured(1) : QString();
}

// Frees every live instance but the kept one, releasing its module as housekeeping does.
void freeOthers()
{
    QList<QPointer<TCustomForm>> others;
    const QList<TCustomForm*> forms = Screen()->FormList();
    for (qsizetype i = forms.size() - 1; i >= 0; --i)
        if (TVNLiveInstance(forms.at(i)).IsLive() && QString::number(qint64(forms.at(i)->Handle())) != gKeptId)
            others.append(forms.at(i));
    for (const QPointer<TCustomForm>& form : others)
        TVNLiveInstance(form).Release();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_NO_GLIB", "1");
    static int argc = 1;
    static char name[] = "fuzz_message";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);

    gDir = new QTemporaryDir;
    const QString dir = gDir->path() + QLatin1Char('/');
    copyModules(QStringLiteral(VN_FUZZ_MODULES_DIR "/apps"), dir + QLatin1String("apps"));
    copyModules(QStringLiteral(VN_FUZZ_MODULES_DIR "/vcls"), dir + QLatin1String("vcls"));
    QDir().mkpath(dir + QLatin1String("dist"));
    // The host without a window gives the engine its settings and the parent of live instances.
    (new TVNHost(dir, {}))->Open();
    gAppDir = dir;
    gErrorHtml = QStringLiteral("<html>error page</html>");
    gUploadDir = QStringLiteral("upload/");
    vnLoadRenderers(dir + QLatin1String("vcls"));
    vnSetDebugSink(&dropLine);
    vnSetDebugOn(true);  // the log lines are built as with the Debug tab open
    gKeptId = newInstance();
    if (gKeptId.isEmpty())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (!gDir)
        LLVMFuzzerInitialize(nullptr, nullptr);
    if (!vnInstanceById(TJson(gKeptId.toLongLong())))
        gKeptId = newInstance();  // an input freed it
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    text.replace(QLatin1String("$I"), gKeptId);
    (void)GetResponse(request(), text);
    freeOthers();
    return 0;
}
