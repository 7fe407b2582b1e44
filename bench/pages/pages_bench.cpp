// What a GET of an application page costs in process: the classification of the path, the new
// live instance (module lookup with hot update, vnLoad, hint, parent, show) and its page, as the
// GET road runs them, for the click benchmark's form of 20 standard controls; and the page of a
// live instance built alone. No HTTP: bench/click measures the same through real sockets.
//
//   vorna_bench_pages [pages per round=500] [rounds=5]
//
// Times are the best of the rounds: the machine's noise only ever adds time.
#include "vnHost.h"
#include "engine/vnPage.h"
#include "engine/vnProcessData.h"
#include "vnBasePrivate.h"
#include "vnLog.h"
#include "vnVars.h"
#include "vnVcl.h"
#include "../common/benchProgram.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/time.h>

namespace {

TVNRequest browserRequest()
{
    return benchBrowserRequest(QStringLiteral("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0"));
}

// Microseconds per document request of "/click"; false when one made no instance.
bool documentRound(int APages, double& AMicros)
{
    const TVNRequest request = browserRequest();
    const QString path = QStringLiteral("click");
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < APages; ++i) {
        const int before = Screen()->FormCount();
        TVNClassified classified = vnClassifyRequest(request, path);
        const TVNAnswer answer = vnAnswerRequest(request, classified);
        if (Screen()->FormCount() != before + 1 || (answer.Text.isEmpty() && answer.Utf8.isEmpty()))
            return false;
    }
    AMicros = clock.nsecsElapsed() / 1000.0 / APages;
    return true;
}

double pageRound(TCustomForm* AForm, int APages, size_t& ASize)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < APages; ++i)
        ASize = size_t(vnBuildPageUtf8(AForm, 0).size());
    return clock.nsecsElapsed() / 1000.0 / APages;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    const int pages = argc > 1 ? qMax(10, atoi(argv[1])) : 500;
    const int rounds = argc > 2 ? qMax(1, atoi(argv[2])) : 5;

    QTemporaryDir dir;
    const QString root = dir.path() + QLatin1Char('/');
    QDir().mkpath(root + QLatin1String("apps"));
    QFile::copy(QStringLiteral(VN_PAGES_APP), root + QLatin1String("apps/click.dll"));
    benchCopyModules(QStringLiteral(VN_PAGES_VCLS), root + QLatin1String("vcls"));
    // A module folder that changed a moment ago is listed again on every lookup until the change
    // is old enough to trust its listing; a server's apps/ has stood unchanged for long.
    const qint64 minuteAgo = QDateTime::currentSecsSinceEpoch() - 60;
    const timeval times[2] = {{time_t(minuteAgo), 0}, {time_t(minuteAgo), 0}};
    ::utimes(QFile::encodeName(root + QLatin1String("apps")).constData(), times);
    QDir().mkpath(root + QLatin1String("dist"));
    auto* host = new TVNHost(root, {});
    host->Open();
    gAppDir = root;
    vnLoadRenderers(root + QLatin1String("vcls"));
    vnSetDebugOn(false);
    gSettings.MaxInstances = gSettings.MaxInstancesPerClient = (rounds + 1) * pages + 100;

    double warm = 0;
    if (!documentRound(qMin(pages, 50), warm)) {
        std::printf("cannot create instances\n");
        return 1;
    }
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        double micros = 0;
        if (!documentRound(pages, micros)) {
            std::printf("cannot create instances\n");
            return 1;
        }
        best = qMin(best, micros);
    }
    auto* form = qobject_cast<TCustomForm*>(Screen()->Forms(Screen()->FormCount() - 1));
    size_t size = 0;
    double page = 1e300;
    for (int round = 0; round < rounds; ++round)
        page = qMin(page, pageRound(form, pages, size));

    std::printf("document request (new instance and its page): %.1f us = %.0f/s\n", best, 1e6 / best);
    std::printf("page of a live instance alone (%zu bytes)     : %.1f us = %.0f/s\n", size, page, 1e6 / page);
    std::printf("so the instance itself about                  : %.1f us\n", best - page);
    delete host;
    return 0;
}
