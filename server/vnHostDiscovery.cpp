// Discovery half a second after start: the renderer table from vcls/, the application list from
// apps/, the public modules of publics/ (loaded once, never unloaded), then listening.
#include "vnHost.h"

#include "engine/vnModuleFiles.h"
#include "engine/vnModuleRegistry.h"
#include "vnFileListBox.h"
#include "vnGlobals.h"
#include "vnLog.h"
#include "vnVcl.h"
#include "vnRenderers.h"
#include "vorna/vnApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {

QString noRendererText()
{
    return QStringLiteral("no Vorna Component! Please compile all .dpr in Source\\vnVcls!");
}

// A public module initialises itself through vnLoad; the form it may return is not used.
void loadPublicModule(const QString& AFileName)
{
    const QString lower = AFileName.toLower();
    if (lower == QLatin1String("libmysqld51.dll") || lower == QLatin1String("libmysql.dll"))
        return;
    const QString path = vnFindModuleFile(gAppDir + QStringLiteral("publics"), lower);
    const quint64 module = path.isEmpty() ? 0 : vnLoadModule(path);
    if (!module)
        return;
    const auto load = reinterpret_cast<TVNLoad>(vnModuleExport(module, "vnLoad"));
    if (!load)
        return;
    try {
        load(vnJsonToText(gDbHandles), nullptr, Application(), Screen());
    } catch (const std::exception& e) {
        vnDebugMsg(QStringLiteral(" -> public module %1 failed: %2").arg(AFileName, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        vnDebugMsg(QStringLiteral(" -> public module %1 failed").arg(AFileName));
    }
}

} // namespace

void TVNHost::Discover()
{
    QDir().mkpath(gAppDir + QStringLiteral("apps"));
    QDir().mkpath(gAppDir + QStringLiteral("publics"));
    QDir().mkpath(gAppDir + QStringLiteral("vcls"));
    Timer_Init->stop();
    emit discoveryStarted();

    // After each renderer the loop turns once, so a window stays alive while many modules load.
    const int count = vnLoadRenderers(gAppDir + QStringLiteral("vcls"), [this](int AIndex, int ACount) {
        emit discoveryProgress(AIndex, ACount);
        QCoreApplication::processEvents();
    });
    if (count == 0)
        Inform(noRendererText());

    FAppNames.clear();
    for (const QString& file : FAppFiles->Items) {
        const QString name = QFileInfo(file).completeBaseName();
        if (!name.contains(QLatin1String("__")))
            FAppNames << name;
    }

    for (const QString& file : FPublicFiles->Items)
        loadPublicModule(file);

    emit discoveryFinished(FAppNames);
    Listen();
}
