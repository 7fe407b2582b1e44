/*
 * Keeps the number of live instances, in all and per client address, and refuses new ones at the
 * caps. vnInstanceRoomFor reserves nothing: it reads the counts, which rise only when the finished
 * form is passed to vnTrackInstance and drop again on the form's destroyed signal. A refusal
 * leaves a shared flag that stays set until it is taken or forgotten. The last functions bound the
 * request texts an instance keeps.
 */
#include "vnInstanceLimits.h"

#include "vnLiveInstance.h"
#include "vnProcessData.h"

#include "vnGlobals.h"
#include "vnLog.h"

#include "vnForms.h"

#include <QElapsedTimer>
#include <QHash>

namespace {

// The two tables change together: when a form is gone only its pointer is left, and PeerOf turns
// that into the address whose count drops.
struct TCounts
{
    QHash<const QObject*, QString> PeerOf;  // live instance -> client address
    QHash<QString, int> PerClient;
};

TCounts& counts()
{
    static TCounts c;
    return c;
}

bool gRefused = false;

// Both tests are strict, as the new instance is not counted yet: with a cap of 3, two live ones
// leave room and three do not.
bool fits(const QString& APeer)
{
    return vnLiveInstanceCount() < gSettings.MaxInstances && vnClientInstanceCount(APeer) < gSettings.MaxInstancesPerClient;
}

// The early release walks every form: once a second at most.
bool earlyReleaseDue()
{
    static QElapsedTimer last;
    if (last.isValid() && last.elapsed() < 1000)
        return false;
    last.start();
    return true;
}

// Runs from the form's destroyed signal, when the form part of the object is already gone, so the
// pointer serves as a key and is not dereferenced.
void forget(const QObject* AForm)
{
    TCounts& c = counts();
    const auto found = c.PeerOf.find(AForm);
    if (found == c.PeerOf.end())
        return;
    const auto client = c.PerClient.find(found.value());
    if (client != c.PerClient.end() && --client.value() <= 0)
        c.PerClient.erase(client);
    c.PeerOf.erase(found);
}

} // namespace

bool vnInstanceRoomFor(const QString& APeer)
{
    if (fits(APeer))
        return true;
    if (earlyReleaseDue()) {
        vnReleaseExpiredInstances();
        if (fits(APeer))
            return true;
    }
    gRefused = true;
    vnDebugMsg(QStringLiteral(" -> no new instance for %1: %2 live in all (max_instances %3), %4 of this client "
                              "(max_instances_per_client %5)")
                   .arg(APeer).arg(vnLiveInstanceCount()).arg(gSettings.MaxInstances).arg(vnClientInstanceCount(APeer))
                   .arg(gSettings.MaxInstancesPerClient));
    return false;
}

void vnTrackInstance(TCustomForm* AForm, const QString& APeer)
{
    // A second call would count the client twice for one form.
    if (!AForm || counts().PeerOf.contains(AForm))
        return;
    counts().PeerOf.insert(AForm, APeer);
    ++counts().PerClient[APeer];
    QObject::connect(AForm, &QObject::destroyed, [](QObject* AGone) { forget(AGone); });
}

int vnLiveInstanceCount()
{
    return int(counts().PeerOf.size());
}

int vnClientInstanceCount(const QString& APeer)
{
    return counts().PerClient.value(APeer);
}

bool vnTakeInstanceRefusal()
{
    const bool refused = gRefused;
    gRefused = false;
    return refused;
}

void vnForgetInstanceRefusal()
{
    gRefused = false;
}

QString vnKeptText(const QString& AText)
{
    return AText.size() > kVnKeptHeaderChars ? AText.left(kVnKeptHeaderChars) : AText;
}

TVNRequest vnInstanceRequest(const TVNRequest& ARequest)
{
    TVNRequest kept = ARequest;
    kept.Params = vnKeptText(ARequest.Params);
    // Browsers send a few hundred characters at most here.
    kept.UserAgent = ARequest.UserAgent.left(kVnKeptShortHeaderChars);
    kept.Host = ARequest.Host.left(kVnKeptShortHeaderChars);
    kept.HostName = ARequest.HostName.left(kVnKeptShortHeaderChars);
    kept.HostPort = ARequest.HostPort.left(kVnKeptShortHeaderChars);
    if (ARequest.Cookies.size() > kVnKeptHeaderChars) {
        // Whole pairs only: up to the last ";" inside the bound.
        const int semi = int(ARequest.Cookies.lastIndexOf(QLatin1Char(';'), kVnKeptHeaderChars - 1));
        // With the last ";" at 8000 this keeps 8001 characters; with none inside the bound an
        // empty text is kept rather than half a pair.
        kept.Cookies = semi > 0 ? ARequest.Cookies.left(semi + 1) : QString();
    }
    return kept;
}
