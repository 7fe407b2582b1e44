// Housekeeping every ten seconds (live count and uptime for the views, idle exit of a managed
// server, release of expired live instances, pruning of event channels) and the release of the
// live instances when the server ends. The releases themselves are the live instance's own
// operations (engine/vnLiveInstance.h); this file only decides when they run.
#include "vnHost.h"

#include "engine/vnLiveInstance.h"
#include "engine/vnModuleRegistry.h"
#include "engine/vnSnapshotStore.h"
#include "engine/vnSnapshots.h"
#include "http/vnHttpConnection.h"
#include "http/vnSse.h"
#include "vnComponents.h"
#include "vnLog.h"
#include "vnVars.h"
#include "vnVcl.h"

#include <QTimer>

#include <cmath>

namespace {

// Expired instances are freed only once the screen holds more forms than this. The server's own
// windows are Qt windows outside the screen's list, so every form counted here came from a module.
constexpr int kReleaseAbove = 23;

int liveInstanceCount(const TScreen* AScreen)
{
    int count = 0;
    for (const TCustomForm* form : AScreen->FormList())
        if (vnIsMainFormClass(form))
            ++count;
    return count;
}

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

void TVNHost::HousekeepingTick()
{
    if (FTickRunning || vnReleaseRunning())
        return;
    FTickRunning = true;
    struct TTick {
        bool& running;
        ~TTick() { running = false; }
    } tick{ FTickRunning };

    try {
        TScreen* screen = Screen();
        const int live = liveInstanceCount(screen);
        const qint64 uptime = qint64(std::floor(vnSecondsSinceStart()));
        emit housekeeping(live, uptime);

        if (uptime > qint64(gIdleHour) * 3600 && gManaged && live == 0) {
            emit quitRequested();
            return;
        }

        if (Screen()->FormCount() > kReleaseAbove)
            vnReleaseExpiredInstances();
        // Modules whose last instance went while objects of theirs still lived.
        vnUnloadReleasedModules();

        pruneSseClients();
        vnSseKeepAlive();

        if (FStarted)
            SendManagerStatus();
    } catch (...) {
        AddDebugMsg(QStringLiteral("Error when Timer_Manager!"));
    }
}

// The live instances go with the server; their modules stay loaded until the process ends.
void TVNHost::FreeLiveInstances()
{
    vnSnapshotWriteAll();  // a clean stop keeps what every page shows
    vnReleaseAllInstances();
    vnCloseSnapshotStore();
}
