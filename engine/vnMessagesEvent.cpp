// The "event" message: pseudo-targets (_screen, _cookie, _scroll) and component events applied
// through the control's renderer module, under the instance's busy mark.
#include "vnMessages.h"

#include "vnInstanceLimits.h"
#include "vnLiveInstance.h"
#include "vnPage.h"
#include "vnPrefetch.h"
#include "vnProcessData.h"
#include "vnSnapshots.h"

#include "vnActions.h"
#include "vnComponents.h"
#include "vnEncode.h"
#include "vnHint.h"
#include "vnLog.h"
#include "vnRenderers.h"

#include "vnForms.h"
#include "vorna/vnHintKeys.h"
#include "vorna/vnProtocol.h"

#include <cmath>
#include <stdexcept>

namespace {


// Called after application code has run and before the form is used again, so no answer is built
// from a freed form.
void requireAlive(const TVNFormHandle& AForm)
{
    if (!AForm.Get())
        throw std::runtime_error("the form was freed by its handler");
}

void onScreen(TVNMessage& M, TCustomForm* F, const TVNFormHandle& AAlive)
{
    // Without a handler the new sizes are neither read nor stored; the page just gets its ok.
    if (!F->OnMouseUp) {
        M.R = vnOkAnswer();
        return;
    }
    const int device = vnMsgDevice(M.P);
    const int x = vnMsgInt(M.P, "width");
    const int y = vnMsgInt(M.P, "height");
    // The changes gather in one copy that is stored once. A missing size throws before that, so
    // the hint takes either all the new facts or none.
    TJson doc = vnHintDoc(F);
    auto put = [&doc](const char* key, const TJson& value) { vnHintPut(doc, key, value); };
    put(vnHint::Os, device);
    for (const char* key : {vnHint::InnerWidth, vnHint::InnerHeight, vnHint::ClientWidth,
                            vnHint::ClientHeight, vnHint::AvailWidth, vnHint::AvailHeight,
                            vnHint::BodyWidth, vnHint::BodyHeight})
        put(key, vnMsgInt(M.P, key));
    put(vnHint::Orientation, vnU8(vnMsgText(M.P, vnHint::Orientation)));
    put(vnHint::DevicePixelRatio, vnJsonGet(M.P, vnHint::DevicePixelRatio));
    // Not rounded, unlike in an init message: 412 × 2.625 is stored as 1081.5 here and as 1082
    // there.
    put(vnHint::TrueWidth, vnMsgProduct(M.P, vnHint::ScreenWidth, vnHint::DevicePixelRatio));
    put(vnHint::TrueHeight, vnMsgProduct(M.P, vnHint::ScreenHeight, vnHint::DevicePixelRatio));
    // Stored before OnMouseUp runs, so the handler already finds the new sizes in the hint.
    vnStoreHintDoc(F, doc);

    // Taken before the handler, since MakeUpdateResponse needs the state from before the event.
    const TVNActionMarks before = vnActionSnapshot(TVNLiveInstance(F).HostForm().Form());
    vnInvokeMouseUp(F, vnMsgText(M.P, vnHint::Orientation), device, x, y);
    requireAlive(AAlive);
    M.R = MakeUpdateResponse(F, before);
}

void onCookie(TVNMessage& M, TCustomForm* F)
{
    TJson doc = vnHintDoc(F);
    TJson* cookies = vnJsonFind(doc, vnHint::Cookies);
    if (!cookies || !cookies->is_array()) {
        // A member that is no array is dropped and replaced by an empty one, and the pointer is
        // taken anew because the old one no longer holds.
        vnJsonErase(doc, vnHint::Cookies);
        doc[vnHint::Cookies] = TJson::array();
        cookies = &doc[vnHint::Cookies];
    }
    TJson entry = TJson::object();
    entry["name"] = vnU8(vnMsgText(M.P, "name"));
    entry["value"] = vnU8(vnMsgText(M.P, "v"));
    // Appended without a search for the name: setting the same cookie twice leaves two entries,
    // the later one last.
    cookies->push_back(std::move(entry));
    vnStoreHintDoc(F, doc);  // past max_hint_kb the old hint stays
    M.R = vnOkAnswer();
}

// The scroll position: a decimal number (0 when it is none), halves to the even neighbour.
qint64 scrollData(const TJson& AValue)
{
    double v = 0;
    if (AValue.is_number()) {
        v = AValue.get<double>();
    } else {
        bool ok = false;
        v = vnJsonValueText(AValue).trimmed().toDouble(&ok);
        if (!ok)
            v = 0;
    }
    // Infinity, NaN and values too large for the cast below become 0. Of the rest, 120.5 gives 120
    // and 121.5 gives 122.
    if (!std::isfinite(v) || std::fabs(v) > 9.0e15)
        return 0;
    return qint64(std::nearbyint(v));
}

void onScroll(TVNMessage& M, TCustomForm* F, const TVNFormHandle& AAlive)
{
    if (!F->OnHelp) {
        M.R = vnOkAnswer();
        return;
    }
    const TVNActionMarks before = vnActionSnapshot(TVNLiveInstance(F).HostForm().Form());
    // A copy, so the handler may replace or clear OnHelp while it runs.
    const THelpEvent handler = F->OnHelp;
    bool callHelp = false;
    // The help event carries the scroll position as its data, with command 0. What the handler
    // leaves in callHelp is not used.
    handler(0, scrollData(vnJsonGet(M.P, "v")), callHelp);
    requireAlive(AAlive);
    M.R = MakeUpdateResponse(F, before);
}

void resetUploadLists(TCustomForm* F)
{
    // A hint that is not JSON is replaced as a whole by the two empty lists; a JSON hint keeps its
    // other members.
    if (!vnIsJson(F->Hint())) {
        F->SetHint(QStringLiteral("{\"__uploadsources\":[],\"__uploadfiles\":[]}"));
        return;
    }
    TJson doc = vnHintDoc(F);
    vnJsonErase(doc, vnHint::UploadSources);
    vnJsonErase(doc, vnHint::UploadFiles);
    doc[vnHint::UploadSources] = TJson::array();
    doc[vnHint::UploadFiles] = TJson::array();
    vnStoreHintDoc(F, doc);
}

bool captionOnUpdate(const TComponent* ATarget)
{
    // The exact class name is compared, so a derived class with its own meta object does not
    // match.
    const char* cls = ATarget->metaObject()->className();
    return qstrcmp(cls, "TLabel") == 0 || qstrcmp(cls, "TPanel") == 0 || qstrcmp(cls, "TButton") == 0;
}

// A control takes events only while it and every container up to its form are enabled, as on
// the desktop; the page of a disabled control may still send them (an old page, a crafted post).
bool takesEvents(const TComponent* ATarget)
{
    // A button on a disabled panel is refused although it is enabled itself. A component that is
    // no TControl has no enabled state here, so the loop does not run and it takes events.
    for (auto* control = qobject_cast<const TControl*>(ATarget); control; control = control->Parent())
        if (!control->Enabled())
            return false;
    return true;
}

void onComponent(TVNMessage& M, TCustomForm* F, const TVNFormHandle& AAlive)
{
    const QString c = vnMsgText(M.P, "c");
    const QString v = vnMsgText(M.P, "v");
    TComponent* target = nullptr;
    QString module;  // the renderer by name, for the form's own cases
    const TVNVclDLL* dll = nullptr;

    if (c.compare(F->Name(), Qt::CaseInsensitive) == 0) {
        vnDebugMsg(QStringLiteral(" -> Component is Form"));
        target = F;
        module = TVNLiveInstance(F).FormRendererName();
        if (v == QLatin1String(vnProtocol::ValueUploadStart))
            resetUploadLists(F);
    } else if (v == QLatin1String(vnProtocol::ValueUploadSuccess)) {
        vnDebugMsg(QStringLiteral(" -> Component is Upload Form"));
        target = F;
        module = QLatin1String(kVnFormRenderer);
    } else if (v == QLatin1String(vnProtocol::ValueUploadBegin)) {
        vnDebugMsg(QStringLiteral(" -> Start Upload... "));
        target = F;
        module = QLatin1String(kVnFormRenderer);
    } else if (v == QLatin1String(vnProtocol::ValueUploadEnd)) {
        // the upload is over; nothing to apply
    } else {
        vnDebugMsg(QStringLiteral(" -> Component is not Form"));
        target = F->FindComponent(c);
        const QString prefix = F->Name().toLower() + QLatin1String("__");
        if (!target && c.contains(prefix)) {
            vnDebugMsg(QStringLiteral(" -> Component in sub Form"));
            target = F->FindComponent(c.mid(F->Name().size() + 2));
        }
        if (target) {
            vnDebugMsg(QStringLiteral(" -> Component is not nil"));
            dll = vnFindRenderer(target);  // by class, without building the module name
            if (!dll)
                module = vnRendererName(target);
            vnSetHintProp(F, vnHint::EventComponent, vnU8(vnFullName(target)));
        }
    }

    if (!target)
        return;
    vnDebugMsg(QStringLiteral(" -> Get Component"));
    if (!dll)
        dll = vnFindRendererByName(module);
    if (!dll) {
        vnDebugMsg(QStringLiteral(" -> TryGetValues false : ") + module);
        return;
    }
    TCustomForm* const host = TVNLiveInstance(F).HostForm().Form();
    const TVNActionMarks before = vnActionSnapshot(host);
    vnPrefetchRenderedState(host, before);

    auto answer = [&] {
        if (v == QLatin1String(vnProtocol::ValueUploadStart) || v == QLatin1String(vnProtocol::ValueUploadSuccess))
            M.R = MakeUpdateResponse(TVNLiveInstance(F).OwnerOrSelf().Form(), before);
        else
            M.R = MakeUpdateResponse(F, before);
    };
    if (!takesEvents(target)) {
        // Refused: the answer of an event that changed nothing.
        vnDebugMsg(QStringLiteral(" -> Component is disabled : ") + c);
        answer();
        return;
    }

    if (vnDebugOn())
        vnDebugMsg(QStringLiteral(" -> Enter Process : ") + dll->DllName);
    if (vnMsgText(M.P, "e") == QLatin1String(vnProtocol::EventUpdate) && captionOnUpdate(target)) {
        static_cast<TControl*>(target)->SetCaption(vnUnescape(v));
        vnJsonMember(M.P, "e") = "onclick";
    }
    if (target == F && v == QLatin1String(vnProtocol::ValueUploadStart))
        vnSetHintProp(F, vnHint::InteractionMethod, "__upload_start");
    vnCallEvent(*dll, target, vnJsonToText(M.P));
    if (vnDebugOn())
        vnDebugMsg(QStringLiteral(" -> After GetEvent : ") + dll->DllName);
    requireAlive(AAlive);

    answer();
    if (vnDebugOn())
        vnDebugMsg(QStringLiteral(" -> Get ProcessAfter : ") + dll->DllName);
}

} // namespace

void vnMsgEvent(TVNMessage& M)
{
    vnDebugMsg(QStringLiteral(" -> Enter event"));
    TCustomForm* const F = vnInstanceById(vnJsonGet(M.P, "i"));
    if (!F) {
        vnDebugMsg(QStringLiteral(" -> No event's Form "));
        M.R = vnGoneAnswer(vnAnswerText(QLatin1String(vnProtocol::AnswerUpdate), QString()));
        vnDebugMsg(QStringLiteral(" -> Response vnreload"));
        M.Early = true;
        return;
    }
    vnPrefetchInstance(F);
    vnDebugMsg(QStringLiteral(" -> Get Form"));
    if (TVNLiveInstance(F).IsBusy()) {
        vnDebugMsg(QStringLiteral(" -> oForm is busy "));
        M.R = vnAnswerText(QLatin1String(vnProtocol::AnswerNone), QString());
        vnDebugMsg(QStringLiteral(" -> oForm is busy"));
        M.Early = true;
        return;
    }

    const TVNFormHandle alive(F);
    TVNBusyMark busy(F);
    const TVNInUse inUse(F);
    TVNLiveInstance(F).ClearQueuedScript();
    const QString c = vnMsgText(M.P, "c");
    if (c == QLatin1String(vnProtocol::TargetScreen))
        onScreen(M, F, alive);
    else if (c == QLatin1String(vnProtocol::TargetCookie))
        onCookie(M, F);
    else if (c == QLatin1String(vnProtocol::TargetScroll))
        onScroll(M, F, alive);
    else
        onComponent(M, F, alive);
    if (alive.Get())
        vnSnapshotAnswered(F);
}
