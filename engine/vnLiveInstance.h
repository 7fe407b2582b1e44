// A live instance: the form a browser client owns inside the server, seen through the named
// operations of its life. The view holds nothing but the form pointer; every fact lives in the
// form's own members (the property channel of vorna/vnPropertyChannel.h), which applications
// keep reading and writing, so the engine reads them only through this type.
//
// Life of an instance:
//
//   created  --(Create: hint written, parented, MarkLive)-->          live
//   live     --(an event message: SetBusy, or any host use: TVNInUse)--> busy
//   busy     --(the message ends: mark and use given back)-->          live
//   live     --(uptime passes ExpirySecond)-->                        expired
//   expired  --(Renew: a heart message)-->                            live
//   expired  --(ReleaseExpired / Release: form freed, module reference
//               given back)-->                                         released
//   any      --(ReleaseAll when the server shuts down)-->              released
//
// A busy instance is never released: its code may be on the stack below the release (a handler
// that pumps the event loop). A created instance is not yet marked live and so is not released
// either; a creation that fails frees its half-made form itself. An expired instance stays
// until a release runs (housekeeping frees only once the process holds many forms), and a heart
// message renews it until then.
//
// The same view serves any form a message can address (sub-forms have window handles too) and
// the forms around it: its host form, its owner, its main form.
#pragma once

#include "vnJson.h"
#include "vnLoadInstance.h"

#include "vnForms.h"

#include <QPointer>
#include <QString>

struct TVNRequest;

enum class TVNInstanceState { Created, Live, Busy, Expired, Released };

class TVNLiveInstance
{
public:
    TVNLiveInstance() = default;
    explicit TVNLiveInstance(TCustomForm* AForm) : FForm(AForm) {}

    // --- creation and lookup ---

    // Loads the application module and makes a new live instance (see LoadInstance).
    static TVNInstanceLoad Create(const QString& AName, const TJson& AFacts, TVNCreation AKind,
                                  const TVNRequest& ARequest, const TJson& AMessage = TJson());
    // The instance with this window handle (a hash lookup in the screen's index), or none.
    static TVNLiveInstance FindByHandle(qint64 AHandle);
    // The instance a message names with `i` (a number or a decimal text), or none.
    static TVNLiveInstance FindById(const TJson& AId);

    TCustomForm* Form() const { return FForm; }
    explicit operator bool() const { return FForm != nullptr; }

    // Where the instance stands now (AUptime: seconds since server start).
    TVNInstanceState State(double AUptime) const;

    // --- live mark and expiry ---

    bool IsLive() const;
    void MarkLive();
    int ExpirySecond() const;
    void SetExpirySecond(int ASecond);
    // Expiry = now + the configured lifetime (creation and every heart message).
    void Renew();
    bool IsExpired(double AUptime) const;

    // --- busy mark and in-use count ---

    // The busy mark of an event: an event arriving while it is set is turned away.
    bool IsBusy() const;
    void SetBusy(bool ABusy);
    // Uses by the host (any message, the creation, the page build) that are running now.
    int InUseCount() const;
    // Busy, in use, or a sub-form of it is: a release must leave it alone.
    bool IsHeld() const;

    // --- module ---

    // Inline: the module registry reads it without the rest of the engine.
    quint64 Module() const { return FForm ? quint64(FForm->HelpContext()) : 0; }
    void SetModule(quint64 AHandle);

    // --- queued script ---

    QString QueuedScript() const;
    // The queued script, emptied.
    QString TakeQueuedScript();
    void QueueScript(const QString& AScript);
    void ClearQueuedScript();

    // --- rendering ---

    // The page sends a heartbeat while this is on (new instances have it on).
    bool Heartbeat() const;
    void SetHeartbeat(bool AOn);
    // The rendering mode: the engine builds update answers only for "", "normal" and "embed".
    QString RenderMode() const;
    bool GetsUpdateAnswers() const;
    // The renderer module of events addressed to the form itself.
    QString FormRendererName() const;
    // Every answer re-renders the whole page.
    bool RendersFullAlways() const;
    // The next answer re-renders the whole page (the application asks; the engine clears).
    bool FullRenderRequested() const;
    void SetFullRenderRequest(bool ARequest);
    // The same request on the owner of an embedded form (false without a Parent or Owner).
    bool OwnerRequestsFullRender() const;
    void ClearOwnerFullRenderRequest();
    // The application asks for the state collection to start afresh: the next collection of
    // the form is skipped (the collector clears the request).
    bool ResendRequested() const;
    void RequestResend();

    // --- forms around it ---

    // Whose state the page shows for this form: for an embedded form (one with a Parent) its
    // Owner when its class is a "TForm..." class, else the Owner of its Parent; the form itself
    // when it is not embedded. When that Owner is missing or no form, the form itself: its own
    // state statements are the ones its page knows, and there is nothing else to collect.
    TVNLiveInstance HostForm() const;
    // The Owner when the form has one that is a form, else the form itself (same reason).
    TVNLiveInstance OwnerOrSelf() const;
    // The Owner when it is a main form (class TForm1), else the form itself.
    TVNLiveInstance MainFormOf() const;
    // The Owner when it is a form, else none.
    TVNLiveInstance OwnerForm() const;

    // --- release ---

    // Frees the form and gives its module reference back; false (nothing done) for a held or
    // non-live instance or no form.
    bool Release();
    // Every expired live instance that is not held, last to first (housekeeping); the number
    // freed. Does nothing while a release walk already runs.
    static int ReleaseExpired();
    // Every live instance, last to first, when the server shuts down. The forms are freed; their
    // modules stay loaded until the process ends.
    static int ReleaseAll();
    // True while a release walk runs (a freed form may run code that pumps the event loop).
    static bool ReleaseRunning();

private:
    TCustomForm* FForm = nullptr;
};

// Housekeeping's two calls: each tick (once the process holds many forms, and before a new
// instance is refused for the caps) and when the main window goes.
void vnReleaseExpiredInstances();
void vnReleaseAllInstances();
// True while one of them runs: a tick that comes in meanwhile (a freed form pumped the event
// loop) is skipped.
bool vnReleaseRunning();

// --- helpers of the message handlers ---

// The client id of a message (`i`: a number or a decimal text) as a window handle; -1 when it
// is neither.
qint64 vnClientId(const TJson& AId);
// The live form with that client id (a hash lookup), or nullptr.
TCustomForm* vnInstanceById(const TJson& AId);

// True when the component's class name, lower-cased, equals ALower.
bool vnClassIs(const TComponent* AComponent, const char* ALower);
// True when the first five letters of the class name, lower-cased, are "tform".
bool vnClassIsFormLike(const TComponent* AComponent);

// A form remembered with its window handle: Get() gives the form while the screen still
// indexes it under that handle, and nullptr once it is freed (a form leaves the index when it
// is destroyed, and handles are never given twice). Used instead of a QPointer where every
// message passes: a QPointer's shared counter lies apart from the form's other data, so with
// thousands of live forms it is one more cache miss per message.
class TVNFormHandle
{
public:
    explicit TVNFormHandle(TCustomForm* AForm);
    TCustomForm* Get() const;

private:
    TCustomForm* FForm;
    qint64 FHandle;
};

// The busy mark of an event: sets TipMode to tipOpen and gives tipDontCare back on every exit,
// an exception included (and not at all when the form is gone by then).
class TVNBusyMark
{
public:
    explicit TVNBusyMark(TCustomForm* AForm);
    ~TVNBusyMark();
    TVNBusyMark(const TVNBusyMark&) = delete;
    TVNBusyMark& operator=(const TVNBusyMark&) = delete;

private:
    TVNFormHandle FForm;
};

// While an instance is in use by the host (any message kind, its creation, its page build) it
// is not freed by housekeeping. Unlike the busy mark of an event (TipMode) this has no meaning
// for the protocol, so no answer changes. Nested uses count.
bool vnInstanceInUse(const TCustomForm* AForm);
// The uses running now (0 for none or no form).
int vnInstanceUses(const TCustomForm* AForm);
class TVNInUse
{
public:
    explicit TVNInUse(TCustomForm* AForm);
    ~TVNInUse();
    TVNInUse(const TVNInUse&) = delete;
    TVNInUse& operator=(const TVNInUse&) = delete;

private:
    const TCustomForm* FKey;
};
