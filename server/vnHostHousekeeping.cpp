// Housekeeping every ten seconds (live count and uptime for the views, idle exit of a managed
// server, release of expired live instances, pruning of event channels) and the release of the
// live instances when the server ends.
#include "vnHost.h"

#include "engine/vnInstanceLimits.h"
#include "engine/vnModuleRegistry.h"
#include "http/vnHttpConnection.h"
#include "http/vnSse.h"
#include "vnLog.h"
#include "vnVars.h"
#include "vnVcl.h"

#include <QList>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace {

// Expired instances are freed only once the screen holds more forms than this. The server's own
// windows are Qt windows outside the screen's list, so every form counted here came from a module.
constexpr int kReleaseAbove = 23;

// Set while the release walk runs: a form freed there may run code that pumps the event loop.
bool gHousekeepingRunning = false;
int liveInstanceCount(const TScreen* AScreen)
{
    int count = 0;
    for (const TCustomForm* form : AScreen->FormList())
        if (qstricmp(form->metaObject()->className(), "tform1") == 0)
            ++count;
    return count;
}

// A form whose own handler is running, or that the host is working on for any message (or one
// of whose sub-forms is), must stay: its code is on the stack below this tick.
bool isBusy(const TCustomForm* AForm)
{
    if (AForm->TipMode() == tipOpen || vnInstanceInUse(AForm))
        return true;
    const QList<TCustomForm*> owned = AForm->findChildren<TCustomForm*>();
    for (const TCustomForm* sub : owned)
        if (sub->TipMode() == tipOpen || vnInstanceInUse(sub))
            return true;
    return false;
}

} // namespace

// Expired live instances, last to first, each releasing one reference of its module. Freeing a
// form may free others it owns (and run code that changes the list), so the expired ones are
// taken first and each is checked again before it goes. Uptime is read once: a tick is short.
// The engine calls this too, before it refuses a new instance for the caps.
void vnReleaseExpiredInstances()
{
    if (gHousekeepingRunning)
        return;
    gHousekeepingRunning = true;
    struct TRunning {
        ~TRunning() { gHousekeepingRunning = false; }
    } running;

    const double uptime = vnSecondsSinceStart();
    QList<QPointer<TCustomForm>> expired;
    const QList<TCustomForm*>& list = Screen()->FormList();
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        TCustomForm* form = list.at(i);
        if (form->ScreenSnap() && uptime > double(form->SnapBuffer()))
            expired.append(form);
    }
    for (const QPointer<TCustomForm>& form : expired) {
        try {
            if (!form || !form->ScreenSnap() || isBusy(form))
                continue;
            const quint64 module = quint64(form->HelpContext());
            form->Free();
            if (module != 0) {
                vnDebugMsg(QStringLiteral("[FreeLibrary for release app] : %1 ").arg(module));
                vnReleaseModule(module);
            }
        } catch (...) {
            // This one stays; the next tick tries again.
        }
    }
}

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

void TVNHost::HousekeepingTick()
{
    if (FTickRunning || gHousekeepingRunning)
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

        if (FStarted)
            SendManagerStatus();
    } catch (...) {
        AddDebugMsg(QStringLiteral("Error when Timer_Manager!"));
    }
}

// Every live instance (a form marked ScreenSnap), from the last form to the first. Freeing a
// form may free others it owns, so the list is taken first and each entry checked again.
void TVNHost::FreeLiveInstances()
{
    QList<QPointer<TCustomForm>> instances;
    TScreen* screen = Screen();
    for (int i = screen->FormCount() - 1; i >= 0; --i) {
        TCustomForm* form = screen->Forms(i);
        if (form && form->ScreenSnap())
            instances.append(form);
    }
    for (const QPointer<TCustomForm>& form : instances) {
        try {
            if (form)
                form->Free();
        } catch (...) {
        }
    }
}
