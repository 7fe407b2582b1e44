// Discovery: with an empty vcls folder the real server says so and still serves; in-process on
// the real main window, the renderer table, progress bar, application list and public modules,
// and the release of instances and renderers when the window goes.
#include "e2eServer.h"

#include "MainForm.h"
#include "engine/vnProcessData.h"
#include "vnGlobals.h"
#include "vnVcl.h"
#include "vnComponents.h"
#include "vnRenderers.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QProgressBar>
#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

TEST(E2EEmptyVcls, MessageIsLoggedAndTheServerStillStarts)
{
    TE2EFolder folder;
    folder.WriteFile(QStringLiteral("readme.txt"), "read me");
    TE2EServer server(folder.Path());
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    const QString log = server.Log();
    EXPECT_EQ(log.count(QStringLiteral("no Vorna Component! Please compile all .dpr in Source\\vnVcls!")), 1)
        << log.toStdString();
    EXPECT_EQ(server.Get("/readme.txt").Body, "read me");
}

namespace {

QStringList listedApplications(const TMainForm& AWindow)
{
    QStringList names;
    for (int i = 0; i < AWindow.ListView_Apps->count(); ++i)
        names.append(AWindow.ListView_Apps->item(i)->text());
    return names;
}

// The lines the test's public module wrote, one per vnLoad call.
QStringList publicLoads(const TE2EFolder& AFolder)
{
    QFile file(AFolder.Path() + QLatin1String("public_loaded.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

TEST(E2EDiscovery, RenderersApplicationsPublicsAndRelease)
{
    TE2EFolder folder;
    folder.AddModule(QStringLiteral("vcls/vntform.dll"), QStringLiteral("vcls/vntform.dll"));
    folder.AddModule(QStringLiteral("vcls/vntbutton.dll"), QStringLiteral("vcls/vntbutton.dll"));
    folder.AddModule(QStringLiteral("vcls/vntlabel.dll"), QStringLiteral("vcls/VnTLabel.dll"));
    folder.AddModule(QStringLiteral("apps/e2eapp_base.dll"), QStringLiteral("apps/myapp.dll"));
    folder.AddModule(QStringLiteral("apps/e2eapp_v3.dll"), QStringLiteral("apps/myapp__3.dll"));
    folder.AddModule(QStringLiteral("apps/e2eapi.dll"), QStringLiteral("apps/api.dll"));
    folder.AddModule(QStringLiteral("publics/e2epublic.dll"), QStringLiteral("publics/e2epublic.dll"));
    folder.AddModule(QStringLiteral("publics/e2epublic.dll"), QStringLiteral("publics/libmysqld51.dll"));
    folder.AddModule(QStringLiteral("apps/e2eapi.dll"), QStringLiteral("publics/novnload.dll"));

    QStringList progress;
    {
        TMainForm window(folder.Path(), {});
        window.OnConfirm = [](const QString&) { return false; };
        window.OnTerminate = [] {};
        // Every step of the bar, as the window draws it.
        QObject::connect(window.ProgressBar, &QProgressBar::valueChanged, [&](int AValue) {
            progress.append(QStringLiteral("%1/%2").arg(AValue).arg(window.ProgressBar->maximum()));
        });
        window.PageControl->setCurrentWidget(window.TabSheet_Debug);  // keeps the log lines
        window.SpinEdit_Port->setValue(vnE2EFreePort());
        window.Timer_InitTimer();

        EXPECT_FALSE(window.Timer_Init->isActive());
        EXPECT_EQ(window.Panel_Title->text(), QStringLiteral("Component Loading ......"));
        EXPECT_TRUE(window.Panel_Progress->isHidden());
        ASSERT_EQ(gVclDlls.size(), 3u);
        ASSERT_TRUE(gVclIndex.has_value());
        EXPECT_EQ(gVclIndex->value(QStringLiteral("vntlabel.dll"), -1), 2);
        EXPECT_EQ(window.ProgressBar->maximum(), 2);
        EXPECT_EQ(window.ProgressBar->value(), 2);
        EXPECT_EQ(listedApplications(window), QStringList({QStringLiteral("api"), QStringLiteral("myapp")}));
        EXPECT_FALSE(window.SpeedButton_Start->isEnabled());  // Start was clicked: listening

        // One public module ran vnLoad; the MySQL client library was not even loaded, and the
        // module without vnLoad was left alone.
        EXPECT_EQ(publicLoads(folder),
                  QStringList({QStringLiteral("public module loaded: {\"db\":[]} connection=null screen=host")}));
        EXPECT_FALSE(window.Memo_msg->toPlainText().contains(QStringLiteral("no Vorna Component!")));

        // A live instance, freed with the window.
        const QString page = GetResponse(static_cast<TVNHttpConnection*>(nullptr), QStringLiteral("myapp"));
        const QRegularExpressionMatch id = QRegularExpression(QStringLiteral("clientid:(\\d+),")).match(page);
        ASSERT_TRUE(id.hasMatch()) << page.left(300).toStdString();
        EXPECT_NE(vnFindForm(id.captured(1).toLongLong()), nullptr);
        window.FormDestroy();
        EXPECT_EQ(vnFindForm(id.captured(1).toLongLong()), nullptr);
        EXPECT_TRUE(gVclDlls.empty());
        EXPECT_FALSE(gVclIndex.has_value());
    }
    EXPECT_EQ(progress, QStringList({QStringLiteral("0/2"), QStringLiteral("1/2"), QStringLiteral("2/2")}));
}
