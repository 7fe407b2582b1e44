// Discovery half a second after the first show. For now it prepares the folders, lists the
// applications and starts the listener; loading renderer and public modules comes with the engine.
#include "MainForm.h"

#include "vnFileListBox.h"
#include "vnGlobals.h"

#include <QDir>
#include <QListWidget>
#include <QStyle>
#include <QTimer>

void TMainForm::Timer_InitTimer()
{
    QDir::setCurrent(gAppDir);
    QDir().mkpath(gAppDir + QStringLiteral("apps"));
    QDir().mkpath(gAppDir + QStringLiteral("publics"));
    QDir::setCurrent(gAppDir);
    QDir().mkpath(gAppDir + QStringLiteral("vcls"));
    Timer_Init->stop();

    ListView_Apps->clear();
    for (const QString& file : FileListBox_Apps->Items) {
        const QString name = QFileInfo(file).completeBaseName();
        if (!name.contains(QLatin1String("__")))
            new QListWidgetItem(style()->standardIcon(QStyle::SP_FileIcon), name, ListView_Apps);
    }

    QDir::setCurrent(gAppDir);
    SpeedButton_StartClick();
}

void TMainForm::UnloadRenderers()
{
}
