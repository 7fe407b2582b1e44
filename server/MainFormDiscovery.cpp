// Discovery half a second after the first show: the renderer table from vcls/, the application
// list from apps/, the public modules of publics/ (loaded once, never unloaded), then Start.
#include "MainForm.h"

#include "engine/vnModuleFiles.h"
#include "engine/vnModuleRegistry.h"
#include "vnFileListBox.h"
#include "vnGlobals.h"
#include "vnLog.h"
#include "vnVcl.h"
#include "vnVclDll.h"
#include "vorna/vnApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QStyle>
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
    QDir::setCurrent(gAppDir);
    try {
        load(vnJsonToText(gDbHandles), nullptr, Application(), Screen());
    } catch (const std::exception& e) {
        vnDebugMsg(QStringLiteral(" -> public module %1 failed: %2").arg(AFileName, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        vnDebugMsg(QStringLiteral(" -> public module %1 failed").arg(AFileName));
    }
}

} // namespace

void TMainForm::Timer_InitTimer()
{
    QDir::setCurrent(gAppDir);
    QDir().mkpath(gAppDir + QStringLiteral("apps"));
    QDir().mkpath(gAppDir + QStringLiteral("publics"));
    QDir::setCurrent(gAppDir);
    QDir().mkpath(gAppDir + QStringLiteral("vcls"));
    Timer_Init->stop();

    Panel_Title->setText(QStringLiteral("Component Loading ......"));
    Panel_Progress->show();
    Panel_Progress->raise();

    // Each renderer is drawn on the bar and the loop turns once, so the window stays alive
    // while many modules load.
    const int count = vnLoadRenderers(gAppDir + QStringLiteral("vcls"), [this](int AIndex, int ACount) {
        ProgressBar->setRange(0, qMax(0, ACount - 1));
        ProgressBar->setValue(AIndex);
        QCoreApplication::processEvents();
    });
    if (count == 0)
        ShowInfoMessage(noRendererText());

    QDir::setCurrent(gAppDir);
    ListView_Apps->clear();
    for (const QString& file : FileListBox_Apps->Items) {
        const QString name = QFileInfo(file).completeBaseName();
        if (!name.contains(QLatin1String("__")))
            new QListWidgetItem(style()->standardIcon(QStyle::SP_FileIcon), name, ListView_Apps);
    }

    for (const QString& file : FileListBox_publics->Items)
        loadPublicModule(file);

    QDir::setCurrent(gAppDir);
    Panel_Progress->hide();
    SpeedButton_StartClick();
}

void TMainForm::UnloadRenderers()
{
    vnUnloadRenderers();
}
