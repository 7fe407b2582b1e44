// Handlers of the page's life: init, heart, popstate, mounted, interaction and onmouseup.
#include "vnMessages.h"

#include "vnInstanceLimits.h"
#include "vnLiveInstance.h"
#include "vnLoadInstance.h"
#include "vnPage.h"
#include "vnProcessData.h"
#include "vnSnapshots.h"

#include "vnGlobals.h"
#include "vnHint.h"
#include "vnLog.h"

#include "vnForms.h"
#include "vorna/vnHintKeys.h"
#include "vorna/vnProtocol.h"

#include <QPointer>

#include <cmath>
#include <stdexcept>

namespace {


// Every entry of a snapshot replaced by the empty text, so every non-empty action counts as
// changed; a snapshot that is no list stays as it is.
TVNActionMarks blankSnapshot(TVNActionMarks ASnapshot)
{
    for (std::uint64_t& entry : ASnapshot.Marks)
        entry = vnActionMark("");
    // MakeUpdateResponse hands the before's parts to the new collection so that unchanged controls
    // keep their marks. Once the marks are blanked, parts that still described the old ones would
    // no longer match them.
    ASnapshot.Parts = TVNCollectedParts();  // its marks are no one's statements now
    return ASnapshot;
}

// Works on one copy of the form's hint document: it is read once, each fact is put into it, and it
// is written back once at the end. Nothing reaches the form before vnStoreHintDoc.
void writeScreenFacts(TControl* AForm, const TJson& P, int ADevice, const TVNRequest& ARequest)
{
    TJson doc = vnHintDoc(AForm);
    auto put = [&doc](const char* key, const TJson& value) { vnHintPut(doc, key, value); };
    put(vnHint::Os, ADevice);
    put(vnHint::CanvasId, vnU8(vnMsgText(P, vnHint::CanvasId)));
    put(vnHint::Ua, vnU8(vnMsgText(P, vnHint::Ua)));
    put(vnHint::FullUrl, vnU8(vnUrlDecodeOrKeep(vnMsgText(P, vnHint::FullUrl))));
    // Taken from the request, not from the message, so the page does not choose this value.
    put(vnHint::Ip, vnU8(ARequest.PeerAddr));
    for (const char* key : {vnHint::ScreenWidth, vnHint::ScreenHeight, vnHint::InnerWidth,
                            vnHint::InnerHeight, vnHint::ClientWidth, vnHint::ClientHeight,
                            vnHint::AvailWidth, vnHint::AvailHeight, vnHint::BodyWidth,
                            vnHint::BodyHeight})
        put(key, vnMsgInt(P, key));
    put(vnHint::Orientation, vnU8(vnMsgText(P, vnHint::Orientation)));
    put(vnHint::DevicePixelRatio, vnJsonGet(P, vnHint::DevicePixelRatio));
    put(vnHint::ShuntFlag, vnU8(QString::number(gShuntFlag)));
    // The reported screen size times the pixel ratio: a width of 1280 at ratio 1.5 gives 1920.
    put(vnHint::TrueWidth, vnMsgProduct(P, vnHint::ScreenWidth, vnHint::DevicePixelRatio));
    put(vnHint::TrueHeight, vnMsgProduct(P, vnHint::ScreenHeight, vnHint::DevicePixelRatio));
    vnStoreHintDoc(AForm, doc);
}

// A message value an instance keeps: texts cut as request headers are, other values as sent.
TJson keptValue(const TJson& AValue)
{
    // The size is in UTF-8 bytes, which is never less than the number of QString characters. A
    // text that passes this test is thus within the limit in characters too and skips the
    // conversion.
    if (AValue.is_string() && AValue.get_ref<const std::string&>().size() > size_t(kVnKeptHeaderChars))
        return vnU8(vnKeptText(vnQ(AValue.get<std::string>())));
    return AValue;
}

// The application named by the page address of a gone instance: the last path part with its
// extension changed to ".vn" (which also drops a query after a dotted name).
QString recreationPath(const QString& AFullUrl)
{
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole text. "/shop/cart.html?id=3"
    // leaves "cart.html?id=3", which the cut at the last dot turns into "cart" and the return into
    // "cart.vn".
    QString path = AFullUrl.mid(AFullUrl.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot with a back slash or a colon after it does not start an extension, so the name is then
    // left uncut.
    if (dot >= 0 && path.indexOf(QLatin1Char('\\'), dot) < 0 && path.indexOf(QLatin1Char(':'), dot) < 0)
        path.truncate(dot);
    // The site root is the application "default", as for a document request.
    if (path.isEmpty())
        path = QStringLiteral("default");
    return path + QLatin1String(".vn");
}

} // namespace

// Creates an instance for the application named by "url" and answers with its whole page. When the
// load gives no form, the load's own HTML is sent in the same kind of answer.
void vnMsgInit(TVNMessage& M)
{
    vnDebugMsg(" -> Enter Init");
    const TVNRequest request = vnInstanceRequest(M.Request);
    const QString url = vnMsgText(M.P, "url");
    // Drops the three characters of the extension: "shop.vn" gives "shop". qMin keeps the count
    // within the text, as chopped() must not be asked for more than there is; a shorter url gives
    // an empty name.
    const QString name = url.chopped(qMin(3, int(url.size())));

    TJson facts = TJson::object();
    facts["m"] = "init";
    facts["params"] = vnU8(vnKeptText(vnUrlDecodeOrKeep(vnMsgText(M.P, "params"))));
    facts["vnclass"] = vnU8(name);
    facts["ip"] = vnU8(request.PeerAddr);
    facts["os"] = vnJsonGet(M.P, "os");
    facts["ua"] = keptValue(vnJsonGet(M.P, "ua"));
    facts["url"] = keptValue(vnJsonGet(M.P, "fullurl"));
    for (const char* key : {"screenwidth", "screenheight", "innerwidth", "innerheight", "clientwidth",
                            "clientheight", "orientation", "bodywidth", "bodyheight", "devicepixelratio"})
        facts[key] = keptValue(vnJsonGet(M.P, key));
    facts["shuntflag"] = gShuntFlag;
    facts["requestuseragent"] = vnU8(request.UserAgent);
    facts["requesthost"] = vnU8(request.Host);
    facts["requesthostname"] = vnU8(request.HostName);
    facts["requesthostport"] = vnU8(request.HostPort);

    vnDebugMsg(" -> Start Load Apps dll");
    const TVNInstanceLoad load = TVNLiveInstance::Create(name, facts, TVNCreation::Init, request, M.P);
    // Held until the handler returns, so it spans both the snapshot restore and the page build.
    const TVNInUse inUse(load.Form);
    // Has to come before BuildPage, or the page would be generated from the form's state without
    // the restored one.
    if (load.Form)
        vnSnapshotRestore(load.Form, vnClientId(vnJsonGet(M.P, "i")), name);
    const QString page = load.Form ? BuildPage(load.Form, gShuntFlag) : load.Html;
    vnDebugMsg("11 Before joPara.");
    M.R = vnAnswerText(QLatin1String(vnProtocol::AnswerHtml), page);
    vnDebugMsg("12 Before SendResp.");
    vnDebugMsg("13 After SendResp.");
}

// Renews the instance the page belongs to. An unknown id gets the plain answer passed through
// vnGoneAnswer instead.
void vnMsgHeart(TVNMessage& M)
{
    if (TVNLiveInstance instance = TVNLiveInstance::FindById(vnJsonGet(M.P, "i"))) {
        instance.Renew();
        M.R = vnOkAnswer();
        return;
    }
    vnDebugMsg(" -> No Form");
    M.R = vnGoneAnswer(vnOkAnswer());
    vnDebugMsg(" -> Response vnreload");
}

// Runs the form's OnUnDock as its popstate handler. The changes are measured on the main form,
// which need not be the form the message names.
void vnMsgPopState(TVNMessage& M)
{
    TCustomForm* F = vnInstanceById(vnJsonGet(M.P, "i"));
    if (!F) {
        vnDebugMsg(" -> No Form");
        M.R = vnAnswerText(QLatin1String(vnProtocol::AnswerUpdate), QLatin1String(vnProtocol::ReloadScript));
        vnDebugMsg(" -> Response vnreload");
        return;
    }
    TCustomForm* H = TVNLiveInstance(F).MainFormOf().Form();
    if (!F->OnUnDock) {
        M.R = vnOkAnswer();
        return;
    }
    // The handler may free forms; the guarded pointer turns null then, where H would dangle.
    QPointer<TCustomForm> host(H);
    const TVNInUse inUse(F), hostInUse(H);
    const TVNActionMarks before = vnActionSnapshot(H);
    // A copy, so that a handler which replaces OnUnDock or frees F does not destroy the callable
    // while it runs.
    const TUnDockEvent handler = F->OnUnDock;
    // Only fills the event's parameter; what the handler leaves in it is not read.
    bool allow = true;
    handler(F, nullptr, nullptr, allow);
    if (!host)
        throw std::runtime_error("the form was freed by its handler");
    M.R = MakeUpdateResponse(host, before);
}

void vnMsgMounted(TVNMessage& M)
{
    vnDebugMsg(" -> Enter mounted");
    QPointer<TCustomForm> F = vnInstanceById(vnJsonGet(M.P, "i"));
    if (!F) {
        vnDebugMsg(" -> No event's Form ");
        M.R = vnGoneAnswer(vnNoFormAnswer());
        M.Early = true;
        return;
    }
    vnDebugMsg(" -> Get Form");
    const TVNInUse inUse(F);
    // Emptied before the handler runs, so that what the handler puts there is not wiped, and also
    // for a form without a handler.
    vnSetHintProp(F, vnHint::Javascript, "");
    if (!F->OnMouseDown) {
        M.R = vnOkAnswer();
        return;
    }
    const TVNActionMarks before = vnActionSnapshot(F);
    // Taken off before it runs: it runs once per instance, even when it fails.
    const TMouseEvent handler = std::move(F->OnMouseDown);
    // A moved-from handler need not be empty, so it is cleared explicitly. The test above relies
    // on that, and so does the full re-render, which posts "mounted" only for owned forms that
    // still have an OnMouseDown.
    F->OnMouseDown = nullptr;
    handler(F.data(), mbLeft, TShiftState(), 0, 0);
    if (!F)
        throw std::runtime_error("the form was freed by its handler");
    M.R = MakeUpdateResponse(F, before);
}

void vnMsgInteraction(TVNMessage& M)
{
    QPointer<TCustomForm> F = vnInstanceById(vnJsonGet(M.P, "i"));
    if (!F) {
        M.Early = true;
        return;
    }
    const TVNInUse inUse(F);
    // MakeUpdateResponse collects the host form's statements, so the state before is taken from
    // the host as well, not from F.
    const TVNActionMarks before = vnActionSnapshot(TVNLiveInstance(F).HostForm().Form());
    TJson doc = vnHintDoc(F);
    vnJsonErase(doc, vnHint::InteractionMethod);
    doc[vnHint::InteractionMethod] = vnJsonGet(M.P, "t");
    vnJsonErase(doc, vnHint::InteractionValue);
    doc[vnHint::InteractionValue] = vnJsonGet(M.P, "v");
    // Stored before OnStartDock is called, so the handler finds this interaction's method and
    // value in the form's hint.
    vnStoreHintDoc(F, doc);
    if (F->OnStartDock) {
        const TStartDockEvent handler = F->OnStartDock;
        TDragDockObject* scratch = nullptr;
        handler(nullptr, scratch);
        if (!F)
            throw std::runtime_error("the form was freed by its handler");
    }
    M.R = MakeUpdateResponse(F, before);
}

// A live form gets the screen facts, runs OnMouseUp and answers with an update. When the form is
// gone, the application is created again from the page's address and the answer carries a whole
// new page.
void vnMsgMouseUp(TVNMessage& M)
{
    vnDebugMsg(" -> Enter onmouseup");
    QPointer<TCustomForm> F = vnInstanceById(vnJsonGet(M.P, "i"));
    vnDebugMsg(" -> Form geted");
    if (F) {
        const TVNInUse inUse(F);
        const int device = vnMsgDevice(M.P);
        const int x = vnMsgInt(M.P, vnHint::ScreenWidth);
        const int y = vnMsgInt(M.P, vnHint::ScreenHeight);
        vnDebugMsg(" -> params processed");
        // Written before the snapshot and the handler, so OnMouseUp already sees the new sizes.
        writeScreenFacts(F, M.P, device, M.Request);
        vnDebugMsg(" -> Params saved");
        TVNActionMarks before = vnActionSnapshot(F);
        vnDebugMsg(" -> jaBefore geted");
        if (F->OnMouseUp) {
            vnInvokeMouseUp(F, vnMsgText(M.P, vnHint::Orientation), device, x, y);
            if (!F)
                throw std::runtime_error("the form was freed by its handler");
            vnDebugMsg(" -> run onmouseup");
        }
        // With the marks blanked, an update carries the form's full state and not just what the
        // handler changed: of the statements "a", "" and "b", both "a" and "b" are sent even if
        // neither changed.
        M.R = MakeUpdateResponse(F, blankSnapshot(std::move(before)));
        vnDebugMsg(" -> ProcessAfter success");
        return;
    }

    const QString path = recreationPath(vnMsgText(M.P, vnHint::FullUrl));
    vnDebugMsg(" -> Enter Create SEO HTML");
    // recreationPath ends every result in ".vn", so three characters are there to drop and no
    // length check is needed.
    const QString name = path.chopped(3);
    vnDebugMsg(" -> Start Load Apps dll");
    const TVNRequest request = vnInstanceRequest(M.Request);
    const TVNInstanceLoad load = TVNLiveInstance::Create(name, vnDocumentFacts(request, name), TVNCreation::Recreation,
                                              request, M.P);
    const TVNInUse inUse(load.Form);
    // The id is still the one of the gone instance, as the page sent it; the snapshot found under
    // it goes into the new form before the page is built.
    if (load.Form)
        vnSnapshotRestore(load.Form, vnClientId(vnJsonGet(M.P, "i")), name);
    const QString page = load.Form ? BuildPage(load.Form, gShuntFlag) : load.Html;
    vnDebugMsg("11 Before joPara.");
    M.R = vnAnswerText(QLatin1String(vnProtocol::AnswerRecreate), page);
    vnDebugMsg("12 After SendResp.");
}
