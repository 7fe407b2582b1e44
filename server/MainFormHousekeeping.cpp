// Housekeeping every ten seconds (live count in the caption, uptime, idle exit of a managed
// server, release of expired live instances, pruning of event channels) and the release of the
// live instances when the main window goes. The releases themselves are the live instance's own
// operations (engine/vnLiveInstance.h); this file only decides when they run.
#include "MainForm.h"

#include "engine/vnLiveInstance.h"
#include "engine/vnModuleRegistry.h"
#include "http/vnHttpConnection.h"
#include "http/vnSse.h"
#include "vnLog.h"
#include "vnVars.h"
#include "vnVcl.h"

#include <QLabel>
#include <QTimer>

#include <cmath>

namespace {

// Expired instances are freed only once the screen holds more forms than this. The server's own
// windows are Qt windows outside the screen's list, so every form counted here came from a module.
constexpr int kReleaseAbove = 23;

// Set while a whole tick runs.
bool gTickRunning = false;

int liveInstanceCount(const TScreen* AScreen)
{
    int count = 0;
    for (const TCustomForm* form : AScreen->FormList())
        if (qstricmp(form->metaObject()->className(), "tform1") == 0)
            ++count;
    return count;
}

QString uptimeText(qint64 ASeconds)
{
    if (ASeconds < 60)
        return QStringLiteral("last %1 secs").arg(ASeconds);
    if (ASeconds < 3600)
        return QStringLiteral("last %1 mins").arg(ASeconds / 60);
    return QStringLiteral("last ") + QString::asprintf("%.1f", double(ASeconds) / 3600.0) + QStringLiteral(" hours");
}

QString countCaption(int AWindowWidth, int ALiveCount)
{
    if (AWindowWidth <= 400)
        return QStringLiteral("Count : %1").arg(ALiveCount);
    return gTitle + QStringLiteral(" --- Count : %1").arg(ALiveCount);
}

} // namespace

namespace {

// Channels whose form is gone leave the list; their connections stay open.
void pruneSseClients()
{
    const TScreen* screen = Screen();
    for (qsizetype i = gSseClients.size() - 1; i >= 0; --i) {
        const TVNHttpConnection* cnx = gSseClients.at(i);
        if (!cnx || !screen->FindFormByHandle(cnx->SseHandle))
            gSseClients.removeAt(i);
    }
}

} // namespace

void TMainForm::Timer_ManagerTimer()
{
    if (gTickRunning || vnReleaseRunning())
        return;
    gTickRunning = true;
    struct TTick {
        ~TTick() { gTickRunning = false; }
    } tick;

    try {
        TScreen* screen = Screen();
        const int live = liveInstanceCount(screen);
        setWindowTitle(countCaption(width(), live));

        const qint64 uptime = qint64(std::floor(vnSecondsSinceStart()));
        Label_Hours->setText(uptimeText(uptime));

        if (uptime > qint64(gIdleHour) * 3600 && gManaged && live == 0) {
            SetTag(999);
            FormClose();
            if (FTerminate)
                FTerminate();
            return;
        }

        if (Screen()->FormCount() > kReleaseAbove)
            vnReleaseExpiredInstances();
        // Modules whose last instance went while objects of theirs still lived.
        vnUnloadReleasedModules();

        pruneSseClients();

        if (FInitialized)
            SendManagerStatus();
    } catch (...) {
        AddDebugMsg(QStringLiteral("Error when Timer_Manager!"));
    }
}

// The live instances go with the main window; their modules stay loaded until the process ends.
void TMainForm::FreeLiveInstances()
{
    vnReleaseAllInstances();
}
