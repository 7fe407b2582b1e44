// What live instances cost: resident memory per instance and the time of one `event` message
// with few and with many live instances. Runs the real host (no window), a small real
// application module and renderer modules, all in one process on one thread.
//
//   vorna_bench_instances [instances=1000] [events per round=2000]
//
// Event times are the best of five rounds.
#include "vnHost.h"
#include "engine/vnModuleRegistry.h"
#include "engine/vnProcessData.h"
#include "vnBasePrivate.h"
#include "vnLog.h"
#include "vnVars.h"
#include "vnVcl.h"
#include "../common/benchProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {

// Resident set size in bytes (second field of /proc/self/statm, in pages).
qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

TVNRequest browserRequest()
{
    return benchBrowserRequest(QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) InstanceBench/1.0"));
}

// Live instances made by document requests, as browsers opening the page do.
bool addInstances(int ACount, QList<qint64>& AHandles)
{
    for (int i = 0; i < ACount; ++i) {
        const int before = Screen()->FormCount();
        if (GetResponse(browserRequest(), QStringLiteral("hkapp")).isEmpty() || Screen()->FormCount() != before + 1)
            return false;
        AHandles << Screen()->Forms(Screen()->FormCount() - 1)->Handle();
    }
    return true;
}

// Microseconds per `event` message (a button click that changes a label), spread over the
// given instances.
double eventMicros(const QList<qint64>& AHandles, int AEvents)
{
    QList<QString> messages;
    for (qint64 h : AHandles) {
        TJson event = TJson::object();
        event["m"] = "event";
        event["i"] = h;
        event["c"] = "Button1";
        event["v"] = "";
        event["e"] = "onclick";
        messages << vnJsonToText(event);
    }
    const TVNRequest request = browserRequest();
    QElapsedTimer clock;
    clock.start();
    int answered = 0;
    for (int i = 0; i < AEvents; ++i)
        answered += GetResponse(request, messages[i % messages.size()]).isEmpty() ? 0 : 1;
    const double micros = clock.nsecsElapsed() / 1000.0 / AEvents;
    if (answered != AEvents)
        std::printf("warning: %d of %d events answered\n", answered, AEvents);
    return micros;
}

// The best of five rounds: the machine's noise only ever adds time.
double bestEventMicros(const QList<qint64>& AHandles, int AEvents)
{
    double best = 1e300;
    for (int round = 0; round < 5; ++round)
        best = qMin(best, eventMicros(AHandles, AEvents));
    return best;
}

// The same ten instances are addressed in both runs, so only the number of others differs.
QList<qint64> firstTen(const QList<qint64>& AHandles)
{
    return AHandles.mid(0, 10);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    const int instances = argc > 1 ? qMax(20, atoi(argv[1])) : 1000;
    const int events = argc > 2 ? qMax(100, atoi(argv[2])) : 2000;

    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    benchCopyModules(QStringLiteral(VN_INST_MODULES_DIR "/apps"), root + QLatin1String("apps"));
    benchCopyModules(QStringLiteral(VN_INST_MODULES_DIR "/vcls"), root + QLatin1String("vcls"));
    QDir().mkpath(root + QLatin1String("dist"));
    auto* host = new TVNHost(root, {});
    host->Open();
    gAppDir = root;
    vnLoadRenderers(root + QLatin1String("vcls"));
    vnSetDebugOn(false);
    // All instances come from one address: the caps must not stop the measurement.
    gSettings.MaxInstances = gSettings.MaxInstancesPerClient = instances + 100;

    QList<qint64> handles;
    // Warm-up: the module is loaded and the first pages built before anything is measured.
    if (!addInstances(10, handles)) {
        std::printf("cannot create instances\n");
        return 1;
    }
    eventMicros(firstTen(handles), events / 4);
    const double eventsFew = bestEventMicros(firstTen(handles), events);
    const qint64 rssFew = residentBytes();

    QElapsedTimer clock;
    clock.start();
    if (!addInstances(instances - 10, handles)) {
        std::printf("cannot create instances\n");
        return 1;
    }
    const double createMicros = clock.nsecsElapsed() / 1000.0 / (instances - 10);
    const qint64 rssMany = residentBytes();
    const double eventsMany = bestEventMicros(firstTen(handles), events);
    const double eventsNewest = bestEventMicros(handles.mid(handles.size() - 10), events);

    // A housekeeping tick that finds nothing to free, then one that frees everything.
    clock.restart();
    host->HousekeepingTick();
    const double tickMicros = clock.nsecsElapsed() / 1000.0;
    for (qint64 h : handles)
        vnFindForm(h)->SetSnapBuffer(-1);
    clock.restart();
    host->HousekeepingTick();
    const double freeMicros = clock.nsecsElapsed() / 1000.0;
    const qint64 rssFreed = residentBytes();

    std::printf("live instances              : 10 -> %d\n", instances);
    std::printf("resident memory             : %.1f MiB -> %.1f MiB (after freeing all: %.1f MiB)\n",
                rssFew / 1048576.0, rssMany / 1048576.0, rssFreed / 1048576.0);
    std::printf("memory per live instance    : %.1f KiB\n", (rssMany - rssFew) / 1024.0 / (instances - 10));
    std::printf("creation (document request) : %.0f us per instance\n", createMicros);
    std::printf("event message, 10 live      : %.1f us\n", eventsFew);
    std::printf("event message, %d live    : %.1f us (oldest ten), %.1f us (newest ten)\n", instances,
                eventsMany, eventsNewest);
    std::printf("housekeeping tick, %d live: %.0f us; freeing all %d: %.0f us (%d forms left)\n", instances,
                tickMicros, instances, freeMicros, Screen()->FormCount());

    delete host;
    return 0;
}
