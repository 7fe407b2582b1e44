/*
 * Turns an application name into a shown form that a client can talk to. LoadInstance first checks
 * for room, then loads the module and calls its vnLoad export, fills the form's hint document,
 * shows the form under the host's hidden parent and, for the two message kinds, runs its
 * OnMouseUp. The hint is the channel to the application: facts must be stored there before a
 * handler that reads them runs. A refused or unloadable application is answered with the error
 * page, while later failures throw and the guard object frees the form.
 */
#include "vnLoadInstance.h"

#include "vnEngineHost.h"
#include "vnHotUpdate.h"
#include "vnInstanceLimits.h"
#include "vnLiveInstance.h"
#include "vnMessages.h"
#include "vnModuleRegistry.h"
#include "vnProcessData.h"

#include "accounts/vnPools.h"
#include "vnGlobals.h"
#include "vnHint.h"
#include "vnLog.h"

#include "vnVcl.h"
#include "vorna/vnApp.h"
#include "vorna/vnHintKeys.h"

#include <QDir>
#include <QPointer>
#include <QRandomGenerator>

#include <cmath>
#include <optional>
#include <stdexcept>

// The pointer is not read and the height comes back as it was. LoadInstance publishes the address
// as decimal text, so the signature and C linkage must stay as callers through that address
// expect.
extern "C" int vnGetHtmlHeight(void*, int AHeight)
{
    return AHeight;
}

namespace {

struct TKindTexts
{
    const char* NoModule;
    const char* NoLoad;
};

// Document leaves the switch and shares the final return, so the function gives texts for whatever
// value comes in. The trailing number, 1, 2 or 3, tells in the log which kind of creation failed.
TKindTexts kindTexts(TVNCreation AKind)
{
    switch (AKind) {
    case TVNCreation::Init:
        return {" -> error at : hInst = 0. (1)", " -> error at : not Assigned( fLoad). (1) "};
    case TVNCreation::Recreation:
        return {" -> error at : hInst = 0. (2)", " -> error at : not Assigned( fLoad). (2)"};
    case TVNCreation::Document:
        break;
    }
    return {" -> error at : hInst = 0. (3) ", " -> error at : not Assigned( fLoad). (3)"};
}

// The native handle of a random connection of the first account's pool. Applications that need
// no database must run on a server without one: a missing or unusable account gives null.
void* pooledConnection()
{
    // bounded(5) gives 0 to 4, the index of the connection within the pool of account 0.
    const int n = int(QRandomGenerator::global()->bounded(5));
    try {
        return reinterpret_cast<void*>(quintptr(vnPoolHandle(0, n)));
    } catch (const std::exception& e) {
        vnDebugMsg(QStringLiteral(" -> no database connection for the instance: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        vnDebugMsg(QStringLiteral(" -> no database connection for the instance"));
    }
    return nullptr;
}

// gDbHandles becomes text at the moment of the call, so changes to it must be made before. Each
// call draws its own connection, so a second try may run on another one.
TForm* callLoad(TVNLoad ALoad)
{
    void* connection = pooledConnection();
    return ALoad(vnJsonToText(gDbHandles), connection, Application(), Screen());
}

// Writes the members one after another, as vnSetHintProp would, with one parse and one store.
class THintWriter
{
public:
    // The hint is parsed here, once. Store writes the whole document back, so a change made to the
    // form's hint between construction and Store would be lost.
    explicit THintWriter(TControl* AForm) : FForm(AForm), FDoc(vnHintDoc(AForm)) {}
    void Put(const char* AKey, const TJson& AValue) { vnHintPut(FDoc, AKey, AValue); }
    void Store() { FForm->SetHint(vnJsonToText(FDoc)); }

private:
    TControl* FForm;
    TJson FDoc;
};

// writeInitFacts reads these with vnMsgInt, so an init message that lacks one of them fails the
// creation.
const char* const kSizeKeys[] = {vnHint::ScreenWidth, vnHint::ScreenHeight, vnHint::InnerWidth,
                                 vnHint::InnerHeight, vnHint::ClientWidth, vnHint::ClientHeight,
                                 vnHint::AvailWidth,  vnHint::AvailHeight,  vnHint::BodyWidth,
                                 vnHint::BodyHeight};

// The true size of an init message is written as an integer.
TJson wholeProduct(const TJson& AMessage, const char* A, const char* B)
{
    // A screen width of 412 at a pixel ratio of 2.625 gives 1081.5, which is stored as 1082 under
    // the default rounding, halves to even. A null product, from a missing factor, passes through
    // as null.
    const TJson product = vnMsgProduct(AMessage, A, B);
    if (!product.is_number())
        return product;
    return qint64(std::nearbyint(product.get<double>()));
}

// The screen facts of an init message.
void writeInitFacts(THintWriter& AHint, const TJson& AMessage, const TVNRequest& ARequest)
{
    AHint.Put(vnHint::Os, vnMsgDevice(AMessage));
    // The address comes from the request, not from the message the page wrote.
    AHint.Put(vnHint::Ip, vnU8(ARequest.PeerAddr));
    AHint.Put(vnHint::Ua, vnU8(vnKeptText(vnMsgText(AMessage, vnHint::Ua))));
    AHint.Put(vnHint::Orientation, vnU8(vnKeptText(vnMsgText(AMessage, vnHint::Orientation))));
    for (const char* key : kSizeKeys)
        AHint.Put(key, vnMsgInt(AMessage, key));
    AHint.Put(vnHint::DevicePixelRatio, vnJsonGet(AMessage, vnHint::DevicePixelRatio));
    AHint.Put(vnHint::TrueWidth, wholeProduct(AMessage, vnHint::ScreenWidth, vnHint::DevicePixelRatio));
    AHint.Put(vnHint::TrueHeight, wholeProduct(AMessage, vnHint::ScreenHeight, vnHint::DevicePixelRatio));
}

// Frees the form when the creation fails after vnLoad made it: nobody could ever reach or
// expire it otherwise. The module stays loaded.
class THalfMadeForm
{
public:
    void Set(TCustomForm* AForm) { FForm = AForm; }
    void Done() { FForm = nullptr; }
    ~THalfMadeForm()
    {
        if (FForm)
            FForm->Free();
    }

private:
    // A QPointer turns null when the form is destroyed elsewhere, so the destructor cannot free it
    // a second time.
    QPointer<TCustomForm> FForm;
};

} // namespace

TVNInstanceLoad LoadInstance(const QString& AName, const TJson& AFacts, TVNCreation AKind,
                             const TVNRequest& ARequest, const TJson& AMessage)
{
    TVNInstanceLoad result;
    const TKindTexts texts = kindTexts(AKind);

    // Past the caps no module is loaded: the answer is the error page (a page request is
    // answered 503 by the front end).
    if (!vnInstanceRoomFor(ARequest.PeerAddr)) {
        result.Html = gErrorHtml;
        return result;
    }

    const TVNAppModule module = vnLoadAppModule(AName);
    const auto load = module.handle
        ? reinterpret_cast<TVNLoad>(vnModuleExport(module.handle, "vnLoad")) : nullptr;
    // The error page is the default for the two early returns below; it is cleared only once the
    // instance is complete.
    result.Html = gErrorHtml;
    if (!module.handle) {
        vnDebugMsg(QLatin1String(texts.NoModule) + QString::number(vnLastModuleErrorCode()));
        return result;
    }
    if (!load) {
        vnDebugMsg(QLatin1String(texts.NoLoad));
        return result;
    }
    vnDebugMsg(QStringLiteral("0 Assigned fLoad."));

    if (AKind == TVNCreation::Document) {
        TJson& app = vnJsonMember(gDbHandles, "app");
        // Indexing by name needs an object; on an array or a string it would throw. Name and
        // params are set before vnLoad is called, because callLoad hands gDbHandles over as text.
        if (!app.is_object())
            app = TJson::object();
        vnJsonErase(app, "name");
        app["name"] = vnU8(AName);
        vnJsonErase(app, "params");
        app["params"] = vnU8(ARequest.Params);
        vnDebugMsg(QStringLiteral("0 fLoad before."));
    }

    // Declared before inUse, so on a failure the in-use mark is released first and the form is
    // freed after it.
    THalfMadeForm halfMade;
    std::optional<TVNInUse> inUse;
    // From the moment the form exists it is in use and unexpired: anything below may pump the
    // event loop, and housekeeping must not take the form away meanwhile.
    auto adopt = [&](TForm* AForm) {
        // The guard takes the form first, so a throw in one of the steps below still frees it. A
        // null form only empties the guard.
        halfMade.Set(AForm);
        if (!AForm)
            return;
        TVNLiveInstance(AForm).Renew();
        inUse.reset();
        inUse.emplace(AForm);
        vnTrackInstance(AForm, ARequest.PeerAddr);
        vnNoteModuleMadeForm(module.handle);
    };
    const int formsBefore = Screen()->FormCount();
    TForm* form = callLoad(load);
    adopt(form);
    vnDebugMsg(QStringLiteral("0 fLoad Success."));
    // The test is the number of forms, not the returned pointer: with 4 forms before and still 4
    // after, vnLoad is called again, with 5 it is not. The second result replaces the first, even
    // when it is null. An Init gets one try.
    if (AKind != TVNCreation::Init && Screen()->FormCount() == formsBefore) {
        form = callLoad(load);
        adopt(form);
        vnDebugMsg(QStringLiteral("0 fLoad 2 times."));
    }
    if (!form)
        throw std::runtime_error("vnLoad returned no form");

    // Merged with the hint the module gave its form, and done before THintWriter parses that hint.
    form->SetHint(vnCombineJson(form->Hint(), vnJsonToText(AFacts)));
    TVNLiveInstance(form).SetHeartbeat(true);
    vnDebugMsg(QStringLiteral("1 vnCombineJson Success."));

    {
        THintWriter hint(form);
        hint.Put(vnHint::DllHandle, vnU8(QString::number(module.handle)));
        if (AKind == TVNCreation::Recreation) {
            // The writer keeps its document after Store, so the second Store below writes this
            // member again with the others.
            hint.Store();
            vnDebugMsg(QStringLiteral("2 vnSetProp Success."));
        }
        // An init message carries its own query text; the others use the request's.
        const QString params = AKind == TVNCreation::Init ? vnMsgText(AMessage, vnHint::Params) : ARequest.Params;
        hint.Put(vnHint::Params, vnU8(vnUrlDecodeOrKeep(params)));
        hint.Put(vnHint::ShuntFlag, vnU8(QString::number(gShuntFlag)));
        hint.Put(vnHint::GetHtmlHeight,
                 vnU8(QString::number(quintptr(reinterpret_cast<void*>(&vnGetHtmlHeight)))));
        // A missing size throws here, before Store, so none of the screen facts reach the hint.
        if (AKind == TVNCreation::Init)
            writeInitFacts(hint, AMessage, ARequest);
        hint.Store();
    }
    vnDebugMsg(AKind == TVNCreation::Document ? QStringLiteral("2 vnSetProp Success.")
                                              : QStringLiteral("3 vnSetProp Success."));

    // Done before Show, so the window first appears inside the hidden parent. Without a parent the
    // form is shown as it is.
    if (TWinControl* parent = vnEngineHost().InstanceParent)
        form->SetParentWindow(parent->Handle());
    vnDebugMsg(AKind == TVNCreation::Document ? QStringLiteral("3 Hide Form Success.")
                                              : QStringLiteral("4 Hide Form Success."));

    TVNLiveInstance(form).MarkLive();
    vnDebugMsg(AKind == TVNCreation::Document ? QStringLiteral("4 vnSetProp Success.")
                                              : QStringLiteral("5 vnSetProp Success."));

    vnSetCookies(form, ARequest.Cookies);
    // Show runs the application's own handlers, which may free the form, so it is checked before
    // it is touched again.
    QPointer<TForm> alive(form);
    if (AKind == TVNCreation::Document) {
        // The request for a full render is read before Show and put back after it, so whatever the
        // handlers do to it meanwhile does not count.
        const bool fullRender = TVNLiveInstance(form).FullRenderRequested();
        form->Show();
        if (!alive)
            throw std::runtime_error("the form was freed while it was shown");
        TVNLiveInstance(form).SetFullRenderRequest(fullRender);
    } else {
        form->Show();
    }
    if (!alive)
        throw std::runtime_error("the form was freed while it was shown");
    vnDebugMsg(AKind == TVNCreation::Document ? QStringLiteral("5 oForm.Showed .")
                                              : QStringLiteral("6 oForm.Showed ."));

    // A document request has no message and so no screen facts to pass. Without a handler the
    // sizes are not even read, so a recreation then succeeds without them.
    if (AKind != TVNCreation::Document && form->OnMouseUp) {
        if (AKind == TVNCreation::Recreation) {
            // An Init stored these facts before Show; a recreation stores them here, before its
            // handler runs. The new writer parses the hint again, which keeps what the handlers of
            // Show wrote.
            THintWriter hint(form);
            hint.Put(vnHint::Orientation, vnU8(vnKeptText(vnMsgText(AMessage, vnHint::Orientation))));
            hint.Put(vnHint::ScreenWidth, vnMsgInt(AMessage, vnHint::ScreenWidth));
            hint.Put(vnHint::ScreenHeight, vnMsgInt(AMessage, vnHint::ScreenHeight));
            hint.Put(vnHint::ClientWidth, vnMsgInt(AMessage, vnHint::ClientWidth));
            hint.Put(vnHint::ClientHeight, vnMsgInt(AMessage, vnHint::ClientHeight));
            hint.Store();
        }
        vnInvokeMouseUp(form, vnMsgText(AMessage, vnHint::Orientation), vnMsgDevice(AMessage),
                        vnMsgInt(AMessage, vnHint::ScreenWidth), vnMsgInt(AMessage, vnHint::ScreenHeight));
        if (!alive)
            throw std::runtime_error("the form was freed by its OnMouseUp");
    }

    TVNLiveInstance instance(form);
    // Renewed once more, so the time spent in Show and OnMouseUp does not count against the
    // lifetime.
    instance.Renew();
    instance.SetModule(module.handle);

    // From here on the form outlives this call; the in-use mark ends with the return.
    halfMade.Done();
    result.Html.clear();
    result.Form = form;
    result.Module = module.handle;
    return result;
}
