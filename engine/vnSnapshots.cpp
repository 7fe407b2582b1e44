#include "vnSnapshots.h"

#include "vnFormRecord.h"
#include "vnLiveInstance.h"
#include "vnSnapshotState.h"
#include "vnSnapshotStore.h"

#include "vnLog.h"
#include "vnSettings.h"
#include "vnSnapshotMembers.h"

#include "vnForms.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

namespace {

// The application of every tracked instance, by form.
QHash<const QObject*, QString>& apps()
{
    static QHash<const QObject*, QString> all;
    return all;
}

// Handles answered since the last write: the interval writes only these, so a quiet instance
// costs nothing (a walk over thousands of them would hold up every page for its duration).
QSet<qint64>& pending()
{
    static QSet<qint64> handles;
    return handles;
}

// Counts the times pending() was taken or emptied: a form whose record holds the present round is
// in it, which the next answer learns from the form alone.
quint64 gPendingRound = 1;

// The handles a write has taken from pending() and not reached yet (a write goes in slices).
QList<qint64>& writing()
{
    static QList<qint64> handles;
    return handles;
}

bool wanted(const TCustomForm* AForm)
{
    return gSettings.Snapshots != 0 && AForm && !vnSnapshotOptedOut(AForm) && apps().contains(AForm);
}

void write(TCustomForm* AForm)
{
    if (!wanted(AForm) || !TVNLiveInstance(AForm).IsLive())
        return;
    try {
        vnStoreSnapshot(AForm->Handle(), apps().value(AForm), vnCaptureFormState(AForm));
    } catch (const std::exception& e) {
        // An application member that throws costs its instance's snapshot, nothing else.
        vnDebugMsg(QStringLiteral(" -> snapshot of %1 not written: %2").arg(AForm->Handle()).arg(QString::fromUtf8(e.what())));
    } catch (...) {
        vnDebugMsg(QStringLiteral(" -> snapshot of %1 not written: the application threw").arg(AForm->Handle()));
    }
}

// One turn of the event loop writes for at most this long; the rest waits for the next turn, so
// pages and events between the slices are not held up by thousands of writes.
constexpr qint64 kSliceNs = 2 * 1000 * 1000;

void writePending()
{
    // The set is taken whole: taking its first entry one at a time would walk the emptied
    // buckets again for every entry. What is answered meanwhile waits for the next write.
    if (writing().isEmpty()) {
        if (pending().isEmpty())
            return;
        writing() = pending().values();
        pending().clear();
        ++gPendingRound;
    }
    QElapsedTimer clock;
    clock.start();
    {
        const TVNSnapshotBatch batch;
        while (!writing().isEmpty() && clock.nsecsElapsed() < kSliceNs) {
            const qint64 handle = writing().takeLast();
            if (TVNLiveInstance instance = TVNLiveInstance::FindByHandle(handle))
                write(instance.Form());
        }
    }
    // Writing after every answer, an answer that came while this write had its slices is due now.
    if (!writing().isEmpty() || (gSettings.SnapshotInterval == 0 && !pending().isEmpty()))
        QTimer::singleShot(0, [] { writePending(); });
}

} // namespace

void vnSnapshotsStart()
{
    if (gSettings.Snapshots == 0)
        return;
    // Connected before a gone page comes back, so its recreation does not wait for the connect.
    QTimer::singleShot(0, [] { vnOpenSnapshotStore(); });
    if (gSettings.SnapshotInterval <= 0)
        return;
    static QTimer* timer = nullptr;
    if (timer)
        return;
    timer = new QTimer();
    timer->setInterval(gSettings.SnapshotInterval * 1000);
    QObject::connect(timer, &QTimer::timeout, [] {
        writePending();
        vnDropOldSnapshots(gSettings.SnapshotKeepHours);
    });
    timer->start();
}

void vnSnapshotTrack(TCustomForm* AForm, const QString& AApp)
{
    if (!AForm || apps().contains(AForm))
        return;
    apps().insert(AForm, AApp);
    QObject::connect(AForm, &QObject::destroyed, [](QObject* AGone) { apps().remove(AGone); });
}

void vnSnapshotAnswered(TCustomForm* AForm)
{
    // Already noted since the last write: the common case, told by the form's record (write()
    // asks wanted() again, so an opt-out in between still holds).
    if (gSettings.Snapshots == 0 || !AForm)
        return;
    TVNFormRecord& record = vnMakeFormRecord(AForm);
    if (record.AnsweredRound == gPendingRound || !wanted(AForm))
        return;
    const bool first = pending().isEmpty();
    pending().insert(AForm->Handle());
    record.AnsweredRound = gPendingRound;
    if (first && gSettings.SnapshotInterval == 0)
        QTimer::singleShot(0, [] { writePending(); });
}

void vnSnapshotWriteAll()
{
    if (gSettings.Snapshots == 0)
        return;
    pending().clear();
    ++gPendingRound;
    writing().clear();
    const TVNSnapshotBatch batch;
    QList<QPointer<TCustomForm>> forms;
    for (auto it = apps().cbegin(); it != apps().cend(); ++it)
        forms.append(qobject_cast<TCustomForm*>(const_cast<QObject*>(it.key())));
    for (const QPointer<TCustomForm>& form : forms) {
        if (form)
            write(form);
    }
    vnDropOldSnapshots(gSettings.SnapshotKeepHours);
}

bool vnSnapshotRestore(TCustomForm* ANew, qint64 AOldHandle, const QString& AApp)
{
    if (gSettings.Snapshots == 0 || !ANew || AOldHandle <= 0 || vnSnapshotOptedOut(ANew))
        return false;
    const std::optional<TJson> state = vnTakeSnapshot(AOldHandle, AApp);
    if (!state)
        return false;
    try {
        vnRestoreFormState(ANew, *state);
    } catch (...) {
        // A member the application cannot take back leaves the rest as restored so far.
        vnDebugMsg(QStringLiteral(" -> the snapshot of %1 was restored in part: the application threw").arg(AOldHandle));
        return false;
    }
    vnDebugMsg(QStringLiteral(" -> restored the snapshot of %1 into %2").arg(AOldHandle).arg(ANew->Handle()));
    return true;
}
