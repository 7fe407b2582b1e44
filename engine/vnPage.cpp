#include "vnPage.h"

#include "vnEngineHost.h"
#include "vnFormRecord.h"
#include "vnLiveInstance.h"

#include "vnActions.h"
#include "vnFormToHtml.h"
#include "vnGlobals.h"
#include "vnJson.h"
#include "vnComponents.h"
#include "vnLog.h"

#include "vnForms.h"
#include "vorna/vnPropertyChannel.h"
#include "vorna/vnProtocol.h"

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Each form's statements as its last update answer left them (settled marks), kept in its record,
// so that the next event need not collect the form before its handler runs: the page already
// shows that state. Whenever anything but an event may have run code on the form they are only
// marked as not to be trusted.
void rememberSnapshot(TCustomForm* AForm, TVNActionMarks AMarks)
{
    TVNFormRecord& record = vnMakeFormRecord(AForm);
    record.MarksTrusted = true;
    record.Marks = std::move(AMarks);
}

// UTF-8 with a byte-order mark; the generator already ends every line with CR LF, and the copy
// holds exactly the page sent (a line break inside a line stays as it is).
void saveTempPage(const QByteArray& APage)
{
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + APage;
    QSaveFile file(gAppDir + QLatin1String(kVnTempPage));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        vnDebugMsg(QStringLiteral(" -> cannot save ") + QLatin1String(kVnTempPage));
}

// The page markup as the text of a JavaScript template literal: a back slash, a back quote or
// "${" in a control's markup (a caption a user typed, say) must not end or run the literal.
QString templateLiteralText(const QString& AMarkup)
{
    QString text = AMarkup;
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('`'), QLatin1String("\\`"));
    text.replace(QLatin1String("${"), QLatin1String("\\${"));
    return text;
}

// Gives the form its OnMouseUp back on every exit of the full re-render.
class TMouseUpAside
{
public:
    explicit TMouseUpAside(TCustomForm* AForm) : FForm(AForm), FHandler(std::move(AForm->OnMouseUp))
    {
        AForm->OnMouseUp = nullptr;
    }
    ~TMouseUpAside()
    {
        if (FForm)
            FForm->OnMouseUp = std::move(FHandler);
    }

private:
    QPointer<TCustomForm> FForm;
    TMouseEvent FHandler;
};

QString fullRerender(TCustomForm* F)
{
    TMouseUpAside aside(F);
    TVNLiveInstance instance(F);
    instance.SetFullRenderRequest(false);
    instance.ClearOwnerFullRenderRequest();

    TCustomForm* G = qstrcmp(F->metaObject()->className(), kVnMainFormClass) == 0 ? F : instance.OwnerOrSelf().Form();

    const QString page = vnFillPageMarkers(vnFormToHtml(G), G, gShuntFlag);
    const QString app = vnPageSection(page, QStringLiteral("<!--[app_start]-->"), QStringLiteral("<!--[app_end]-->"));
    const QString data = vnPageSection(page, QStringLiteral("/*[data_start]*/"), QStringLiteral("/*[data_end]*/"));
    const QString methods = vnPageSection(page, QStringLiteral("/*[methods_start]*/"), QStringLiteral("/*[methods_end]*/"));
    const QString mounted = vnPageSection(page, QStringLiteral("/*[mounted_start]*/"), QStringLiteral("/*[mounted_end]*/"));
    const QString head = vnPageSection(page, QStringLiteral("<!--[style_start]-->"), QStringLiteral("<!--[style_end]-->"));

    QString script = HeadToScript(head)
        + QLatin1String("\rfor (let i = 1; i < 10000; i++) {") + QLatin1String("\rclearInterval(i);")
        + QLatin1String("\r}") + QLatin1String("\rvar Profile = Vue.extend({")
        + QLatin1String("\rtemplate : `") + templateLiteralText(app) + QLatin1String("`,") + QLatin1String("\r") + data
        + QLatin1String("\r") + mounted + QLatin1String("\r") + methods + QLatin1String("\r})")
        + QLatin1String("\rnew Profile().$mount(\"#app\");");

    // The forms G owns, in ownership order (their creation order, as in the screen's list);
    // walking G's own components keeps this independent of the number of live instances.
    for (TComponent* component : G->Components()) {
        auto* H = qobject_cast<TCustomForm*>(component);
        if (H && H->OnMouseDown)
            script += QLatin1String("\raxios.post('/vorna/post','{\"m\":\"mounted\",\"i\":")
                + QString::number(H->Handle()) + QLatin1String("}')")
                + QLatin1String(".then(resp =>{window._this.procResp(resp.data);});");
    }
    TVNLiveInstance(G).ClearQueuedScript();
    return vnAnswerText(QLatin1String(vnProtocol::AnswerUpdate), script);
}

QString quotedAfter(const QString& ALine, const QString& ALower, const QString& AKey)
{
    const int key = ALower.indexOf(AKey);
    if (key < 0)
        return QString();
    const int open = ALine.indexOf(QLatin1Char('"'), key + AKey.size());
    if (open < 0)
        return QString();
    const int close = ALine.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        return QString();
    return ALine.mid(open + 1, close - open - 1);
}

} // namespace

QString vnFillPageMarkers(const QString& APage, const TCustomForm* AForm, int AShuntFlag)
{
    // One pass over the page: a value put in (the caption) is never searched for markers again.
    // The caption stands in the page's <title>, so it is HTML text.
    const std::pair<QLatin1String, QString> markers[] = {
        {QLatin1String("[!caption!]"), AForm->Caption().toHtmlEscaped()},
        {QLatin1String("[!classname!]"), QLatin1String(AForm->metaObject()->className())},
        {QLatin1String("[!handle!]"), QString::number(AForm->Handle())},
        {QLatin1String("[!shuntflag!]"), QString::number(AShuntFlag)},
        {QLatin1String("[!resource!]"), QLatin1String(kVnResourceBase)},
    };
    QString page;
    page.reserve(APage.size() + 64);
    qsizetype from = 0;
    for (qsizetype at = APage.indexOf(QLatin1String("[!")); at >= 0; at = APage.indexOf(QLatin1String("[!"), at)) {
        const QStringView rest = QStringView(APage).mid(at);
        const auto found = std::find_if(std::begin(markers), std::end(markers),
                                        [&rest](const auto& AMarker) { return rest.startsWith(AMarker.first); });
        if (found == std::end(markers)) {
            at += 2;
            continue;
        }
        page += QStringView(APage).mid(from, at - from);
        page += found->second;
        at += found->first.size();
        from = at;
    }
    page += QStringView(APage).mid(from);
    return page;
}

QString vnPageSection(const QString& APage, const QString& AStart, const QString& AEnd)
{
    const int start = APage.indexOf(AStart);
    if (start < 0)
        return QString();
    const int from = start + AStart.size();
    const int end = APage.indexOf(AEnd, from);
    if (end < 0)
        return QString();
    return APage.mid(from, end - from);
}

QString vnAnswerText(const QString& AKind, const QString& AText)
{
    TJson answer = TJson::object();
    answer["m"] = vnU8(AKind);
    answer["o"] = vnU8(AText);
    return vnJsonToText(answer);
}

QByteArray vnFillPageMarkersUtf8(std::string_view APage, const TCustomForm* AForm, int AShuntFlag)
{
    // As vnFillPageMarkers, on the bytes: markers are ASCII, and no byte of a longer UTF-8
    // sequence is "[" or "!".
    const std::string caption = vnU8(AForm->Caption().toHtmlEscaped());
    const std::string handle = std::to_string(AForm->Handle());
    const std::string shuntFlag = std::to_string(AShuntFlag);
    const std::pair<std::string_view, std::string_view> markers[] = {
        {"[!caption!]", caption},
        {"[!classname!]", AForm->metaObject()->className()},
        {"[!handle!]", handle},
        {"[!shuntflag!]", shuntFlag},
        {"[!resource!]", kVnResourceBase},
    };
    // One kept buffer: the answer that shares it is normally written and gone before the next
    // page is built, so its storage is taken again instead of fresh heap pages every time; a
    // page still held elsewhere makes this one a copy of its own (implicit sharing).
    static QByteArray kept;
    kept.resize(0);
    QByteArray& page = kept;
    page.reserve(qsizetype(APage.size() + APage.size() / 16 + caption.size()));
    size_t from = 0;
    for (size_t at = APage.find("[!"); at != std::string_view::npos; at = APage.find("[!", at)) {
        const std::string_view rest = APage.substr(at);
        const auto found = std::find_if(std::begin(markers), std::end(markers), [&rest](const auto& AMarker) {
            return rest.substr(0, AMarker.first.size()) == AMarker.first;
        });
        if (found == std::end(markers)) {
            at += 2;
            continue;
        }
        page.append(APage.data() + from, qsizetype(at - from));
        page.append(found->second.data(), qsizetype(found->second.size()));
        at += found->first.size();
        from = at;
    }
    page.append(APage.data() + from, qsizetype(APage.size() - from));
    if (kept.capacity() > (1 << 20)) {
        QByteArray large = std::move(kept);  // a large page does not pin its size for good
        kept = QByteArray();
        return large;
    }
    return page;
}

QByteArray vnBuildPageUtf8(TCustomForm* AForm, int AShuntFlag)
{
    // The page before its markers are filled goes into one kept buffer: a fresh one per page
    // costs a large allocation each time. A page built while another one is (module code that
    // lets the event loop run) gets a buffer of its own.
    static std::string kept;
    static bool keptInUse = false;
    std::string own;
    const bool useKept = !keptInUse;
    std::string& raw = useKept ? kept : own;
    struct TRelease
    {
        bool Active;
        ~TRelease()
        {
            if (Active)
                keptInUse = false;
        }
    } release{useKept};
    keptInUse = true;

    vnDebugMsg(QStringLiteral("7 Before vnFormToHtml."));
    vnFormToHtmlUtf8(AForm, raw);
    vnDebugMsg(QStringLiteral("8 After vnFormToHtml."));
    QByteArray page = vnFillPageMarkersUtf8(raw, AForm, AShuntFlag);
    vnDebugMsg(QStringLiteral("9 After StringReplace."));
    if (vnEngineHost().SaveDebugPages) {
        saveTempPage(page);
        vnDebugMsg(QStringLiteral("10 After SaveToFile."));
    }
    return page;
}

QString BuildPage(TCustomForm* AForm, int AShuntFlag)
{
    return QString::fromUtf8(vnBuildPageUtf8(AForm, AShuntFlag));
}

QString MakeUpdateResponse(TCustomForm* F, const TVNActionMarks& ABefore)
{
    if (!F)
        return QString();
    TVNLiveInstance instance(F);
    TCustomForm* host = instance.HostForm().Form();
    const TVNActionListLease lease;
    TVNActionList& after = *lease;
    // The before's parts let controls that did not change keep their marks.
    vnCollectActionsInto(host, after, &ABefore);

    if (!instance.GetsUpdateAnswers() || instance.RendersFullAlways() || instance.FullRenderRequested()
        || instance.OwnerRequestsFullRender()) {
        vnForgetActionSnapshot(host);
        if (!instance.GetsUpdateAnswers())
            return QString();
        return fullRerender(F);
    }

    if (after.Collected)
        rememberSnapshot(host, vnSettledActionMarks(after));
    else
        vnForgetActionSnapshot(host);
    std::string o = vnDiffScript(ABefore, after);
    // The queued script follows the changed statements, appended in place.
    o += vnU8(instance.QueuedScript());
    if (vnIsMainFormClass(F->Owner()))
        if (TVNLiveInstance owner = instance.OwnerForm())
            o += vnU8(owner.TakeQueuedScript());
    instance.ClearQueuedScript();
    TJson answer = TJson::object();
    answer["m"] = vnProtocol::AnswerUpdate;
    answer["o"] = std::move(o);
    return vnJsonToText(answer);
}

QString HeadToScript(const QString& AText)
{
    try {
        static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
        const QStringList lines = AText.split(breaks);
        QString script;
        for (int k = 0; k < lines.size(); ++k) {
            const QString line = lines[k].trimmed();
            const QString lower = line.toLower();
            const QString n = QString::number(k);
            if (lower.startsWith(QLatin1String("<script "))) {
                const QString src = quotedAfter(line, lower, QStringLiteral("src="));
                script += QLatin1String("var oScript") + n + QLatin1String(" = document.createElement(\"script\");")
                    + QLatin1String("oScript") + n + QLatin1String(".type = \"text/javascript\";")
                    + QLatin1String("oScript") + n + QLatin1String(".src = \"") + src + QLatin1String("\";")
                    + QLatin1String("document.getElementsByTagName(\"head\")[0].appendChild(oScript") + n
                    + QLatin1String(");");
            } else if (lower.startsWith(QLatin1String("<style>"))) {
                const int open = lower.indexOf(QLatin1String("<style>")) + 7;
                const int close = lower.indexOf(QLatin1String("</style>"), open);
                const QString css = close < 0 ? line.mid(open) : line.mid(open, close - open);
                script += QLatin1String("var styleNode") + n + QLatin1String(" = document.createElement(\"style\");")
                    + QLatin1String("styleNode") + n + QLatin1String(".innerHTML=\"") + css + QLatin1String("\";")
                    + QLatin1String("document.head.appendChild(styleNode") + n + QLatin1String(");");
            } else if (lower.startsWith(QLatin1String("<link "))) {
                const QString href = quotedAfter(line, lower, QStringLiteral("href="));
                script += QLatin1String("var oScript") + n + QLatin1String(" = document.createElement(\"link\");")
                    + QLatin1String("oScript") + n + QLatin1String(".type = \"text/css\";")
                    + QLatin1String("oScript") + n + QLatin1String(".rel  = \"stylesheet\";")
                    + QLatin1String("oScript") + n + QLatin1String(".href = \"") + href + QLatin1String("\";")
                    + QLatin1String("document.getElementsByTagName(\"head\")[0].appendChild(oScript") + n
                    + QLatin1String(");");
            }
        }
        return script;
    } catch (...) {
        return QString();
    }
}

TVNActionMarks vnActionSnapshot(TCustomForm* AForm)
{
    if (AForm) {
        // Taken, not copied: the answer of this update leaves the next ones (until then the
        // entry is not trusted, so a nested update collects the form itself).
        TVNFormRecord* record = vnFormRecord(AForm);
        if (record && record->MarksTrusted && !vnActionRequestPending(AForm, &record->Marks)) {
            record->MarksTrusted = false;
            return std::move(record->Marks);
        }
    }
    return vnActionMarks(vnCollectActions(AForm));
}

void vnForgetActionSnapshot(const TCustomForm* AForm)
{
    if (!AForm)
        return;
    if (TVNFormRecord* record = vnFormRecord(AForm))
        record->MarksTrusted = false;
}
