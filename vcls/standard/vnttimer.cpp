// TTimer: the page runs the clock. A method restarts the browser's interval whenever Enabled or
// Interval change (a watcher in the mounted hook), and each tick posts "ontimer", which runs
// OnTimer on the server. A tick is skipped while the previous one is still unanswered.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

TTimer* timer(TComponent* ACtrl)
{
    auto* component = qobject_cast<TTimer*>(ACtrl);
    if (!component)
        throw std::invalid_argument("vnttimer: not a TTimer");
    return component;
}

template <class TWriter>
void describe(const TTimer* ATimer, TWriter& AOut)
{
    AOut.Bool("ena", ATimer->Enabled());
    // A negative interval goes out as 0, and __start sets no clock for 0.
    AOut.Int("int", qMax(0, ATimer->Interval()));
}

} // namespace

static QStringList headLines(TComponent* ACtrl)
{
    // Called only for its type check: a timer adds nothing to the markup, but a wrong control
    // should still throw here.
    timer(ACtrl);
    return QStringList();
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    return vnLinesText(headLines(ACtrl));
}

// Shared by vnGetData and vnAppendLines so that both give the same entries; it adds behind
// whatever the vector already holds.
static void appendData(TComponent* ACtrl, std::vector<std::string>& lines)
{
    const TTimer* control = timer(ACtrl);
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    std::vector<std::string> lines;
    appendData(ACtrl, lines);
    return vnLinesText(lines);
}

static QStringList mountedLines(TComponent* ACtrl)
{
    const QString name = vnFullName(timer(ACtrl));
    // The direct call is needed because $watch runs its callback on changes only, not at the
    // start. The watched value joins both settings, as in "true/1000", so changing the two
    // together restarts the clock once.
    return QStringList({QLatin1String("this.") + name + QLatin1String("__start();"),
                        QLatin1String("this.$watch(function () {return String(this.") + name
                            + QLatin1String("__ena) + '/' + this.") + name + QLatin1String("__int;}, function () {this.")
                            + name + QLatin1String("__start();});")});
}

VORNA_EXPORT QString vnGetMounted(TComponent* ACtrl)
{
    return vnLinesText(mountedLines(ACtrl));
}

static QStringList methodsLines(TComponent* ACtrl)
{
    TTimer* component = timer(ACtrl);
    const QString name = vnFullName(component);
    // The old interval is cleared first, so calling this again never leaves two clocks running; on
    // the first call there is none yet, and clearInterval ignores that. The callback goes through
    // me because this is not the page object inside a plain function.
    const QString start = name + QLatin1String("__start() {let me = this;clearInterval(this.") + name
                          + QLatin1String("__clock);this.") + name + QLatin1String("__clock = 0;if (this.") + name
                          + QLatin1String("__ena && this.") + name + QLatin1String("__int > 0) {this.") + name
                          + QLatin1String("__clock = setInterval(function () {me.") + name
                          + QLatin1String("__tick();}, this.") + name + QLatin1String("__int);}},");
    // __waiting is set before the post and cleared on success and on failure alike; if a failed
    // post left it set, every later tick would return at once. Neither it nor __clock is among the
    // entries of describe, so Vue does not track them and changing them redraws nothing.
    const QString tick = name + QLatin1String("__tick() {let me = this;if (this.") + name
                         + QLatin1String("__waiting) {return;}this.") + name
                         + QLatin1String("__waiting = true;axios.post('/vorna/post',escape(JSON.stringify({m:\"event\", i: ")
                         + vnEventHandle(component) + QLatin1String(", c: '") + name
                         + QLatin1String("', v: String(this.") + name
                         + QLatin1String("__int), e: 'ontimer'})),{headers:{shuntflag:[!shuntflag!]}}).then(resp =>{me.") + name
                         + QLatin1String("__waiting = false;me.procResp(resp.data);}).catch((error) =>{me.") + name
                         + QLatin1String("__waiting = false;console.log(error);});},");
    return QStringList({start, tick});
}

VORNA_EXPORT QString vnGetMethods(TComponent* ACtrl)
{
    return vnLinesText(methodsLines(ACtrl));
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TTimer* control = timer(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TTimer* control = timer(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TTimer* component = timer(ACtrl);
    // Other events are dropped silently, and the interval the page sends as value is not read.
    if (vnReadEvent(AData).Event == QLatin1String("ontimer"))
        component->Timer();  // fires OnTimer while enabled
    return QString();
}

// Gives the same lines as the single exports, but adds them straight to the caller's vector. True
// means the part was dealt with, even if it is empty, as Head is; for a part not listed the result
// is false and the vector stays as it was.
VORNA_EXPORT bool vnAppendLines(TComponent* ACtrl, TVNLinesPart APart, std::vector<std::string>& ALines)
{
    switch (APart) {
    case TVNLinesPart::Head:
        vnAppendUtf8Lines(ALines, headLines(ACtrl));
        return true;
    case TVNLinesPart::Data:
        appendData(ACtrl, ALines);
        return true;
    case TVNLinesPart::Mounted:
        vnAppendUtf8Lines(ALines, mountedLines(ACtrl));
        return true;
    case TVNLinesPart::Methods:
        vnAppendUtf8Lines(ALines, methodsLines(ACtrl));
        return true;
    default:
        return false;
    }
}
