/*
 * Reads and writes an instance's life facts in ordinary form properties, so each view of the same
 * form sees the same state. Messages find the form by id, the scope objects TVNInUse and
 * TVNBusyMark hold it while work runs, and the expiry walk frees what is live, expired and not
 * held. The readers also accept an empty view; the plain setters dereference the form and need
 * one. Views keep a raw pointer, so after code that may free the form it has to be looked up
 * again.
 */
#include "vnLiveInstance.h"

#include "vnInstanceLimits.h"
#include "vnModuleRegistry.h"
#include "vnSnapshots.h"

#include "vnComponents.h"
#include "vorna/vnRenderer.h"
#include "vnGlobals.h"
#include "vnLog.h"

#include "vnForms.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <cmath>
#include <limits>

namespace {

// Host uses running now, per form.
QHash<const TCustomForm*, int>& inUse()
{
    static QHash<const TCustomForm*, int> uses;
    return uses;
}


// Set while a release walk runs.
bool gReleaseRunning = false;

// Restores the earlier value rather than clearing the flag: ReleaseAll may start inside a running
// ReleaseExpired, and its end must not make the outer walk look finished.
class TReleaseWalk
{
public:
    TReleaseWalk() : FOuter(gReleaseRunning) { gReleaseRunning = true; }
    ~TReleaseWalk() { gReleaseRunning = FOuter; }

private:
    bool FOuter;
};

bool heldItself(const TCustomForm* AForm)
{
    return AForm->TipMode() == tipOpen || vnInstanceInUse(AForm);
}

TVNLiveInstance asForm(TComponent* AComponent)
{
    return TVNLiveInstance(qobject_cast<TCustomForm*>(AComponent));
}

// The live instances, last to first, taken before any is freed: freeing a form may free others
// it owns (and run code that changes the list), so each is checked again before it goes.
QList<QPointer<TCustomForm>> liveForms(double AUptime, bool AExpiredOnly)
{
    QList<QPointer<TCustomForm>> forms;
    const QList<TCustomForm*> list = Screen()->FormList();
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        const TVNLiveInstance instance(list.at(i));
        if (instance.IsLive() && (!AExpiredOnly || instance.IsExpired(AUptime)))
            forms.append(instance.Form());
    }
    return forms;
}

} // namespace

// --- creation and lookup ---

TVNInstanceLoad TVNLiveInstance::Create(const QString& AName, const TJson& AFacts, TVNCreation AKind,
                                        const TVNRequest& ARequest, const TJson& AMessage)
{
    TVNInstanceLoad load = LoadInstance(AName, AFacts, AKind, ARequest, AMessage);
    if (load.Form)
        vnSnapshotTrack(load.Form, AName);
    return load;
}

TVNLiveInstance TVNLiveInstance::FindByHandle(qint64 AHandle)
{
    return TVNLiveInstance(vnFindForm(AHandle));
}

TVNLiveInstance TVNLiveInstance::FindById(const TJson& AId)
{
    return FindByHandle(vnClientId(AId));
}

// The first match wins, so an instance past its expiry whose handler still runs is Busy, not
// Expired, which agrees with Release refusing it.
TVNInstanceState TVNLiveInstance::State(double AUptime) const
{
    if (!FForm)
        return TVNInstanceState::Released;
    if (!IsLive())
        return TVNInstanceState::Created;
    if (IsHeld())
        return TVNInstanceState::Busy;
    return IsExpired(AUptime) ? TVNInstanceState::Expired : TVNInstanceState::Live;
}

// --- live mark and expiry ---

bool TVNLiveInstance::IsLive() const
{
    return FForm && FForm->ScreenSnap();
}

void TVNLiveInstance::MarkLive()
{
    FForm->SetScreenSnap(true);
}

int TVNLiveInstance::ExpirySecond() const
{
    return FForm ? FForm->SnapBuffer() : 0;
}

void TVNLiveInstance::SetExpirySecond(int ASecond)
{
    FForm->SetSnapBuffer(ASecond);
}

void TVNLiveInstance::Renew()
{
    FForm->SetSnapBuffer(vnExpirySecond());
}

bool TVNLiveInstance::IsExpired(double AUptime) const
{
    // Strictly later: with expiry second 100, uptime 100.0 is still in time and 100.5 is expired.
    return FForm && AUptime > double(FForm->SnapBuffer());
}

// --- busy mark and in-use count ---

bool TVNLiveInstance::IsBusy() const
{
    return FForm && FForm->TipMode() == tipOpen;
}

void TVNLiveInstance::SetBusy(bool ABusy)
{
    FForm->SetTipMode(ABusy ? tipOpen : tipDontCare);
}

int TVNLiveInstance::InUseCount() const
{
    return vnInstanceUses(FForm);
}

bool TVNLiveInstance::IsHeld() const
{
    if (!FForm)
        return false;
    if (heldItself(FForm))
        return true;
    // A sub-form's handler runs on the instance's code too.
    const QList<TCustomForm*> owned = FForm->findChildren<TCustomForm*>();
    // findChildren searches the whole tree below the form, so a form nested inside a sub-form
    // holds the instance too.
    for (const TCustomForm* sub : owned)
        if (heldItself(sub))
            return true;
    return false;
}

// --- module ---

void TVNLiveInstance::SetModule(quint64 AHandle)
{
    // HelpContext is signed; Module casts the value back, so all 64 bits of the handle survive.
    FForm->SetHelpContext(qint64(AHandle));
}

// --- queued script ---

QString TVNLiveInstance::QueuedScript() const
{
    return FForm ? FForm->HelpFile() : QString();
}

QString TVNLiveInstance::TakeQueuedScript()
{
    if (!FForm)
        return QString();
    const QString script = FForm->HelpFile();
    FForm->SetHelpFile(QString());
    return script;
}

void TVNLiveInstance::QueueScript(const QString& AScript)
{
    FForm->SetHelpFile(FForm->HelpFile() + AScript);
}

void TVNLiveInstance::ClearQueuedScript()
{
    FForm->SetHelpFile(QString());
}

// --- rendering ---

bool TVNLiveInstance::Heartbeat() const
{
    // Stored inverted: AlphaBlend off means the heartbeat is on.
    return FForm && !FForm->AlphaBlend();
}

void TVNLiveInstance::SetHeartbeat(bool AOn)
{
    FForm->SetAlphaBlend(!AOn);
}

QString TVNLiveInstance::RenderMode() const
{
    return FForm ? FForm->HelpKeyword() : QString();
}

bool TVNLiveInstance::GetsUpdateAnswers() const
{
    const QString mode = RenderMode();
    // Compared with case, so "Normal" gets no update answers; an empty view reads as the empty
    // mode and does.
    return mode.isEmpty() || mode == QLatin1String("normal") || mode == QLatin1String("embed");
}

// For example, mode "embed" gives "vntform__embed.dll", while the empty mode gives
// kVnFormRenderer.
QString TVNLiveInstance::FormRendererName() const
{
    const QString mode = RenderMode();
    // Used as built: the renderer table holds lower-case names, so a mode with capitals finds none.
    return mode.isEmpty() ? QLatin1String(kVnFormRenderer) : QLatin1String("vntform__") + mode + QLatin1String(".dll");
}

bool TVNLiveInstance::RendersFullAlways() const
{
    return FForm && FForm->ParentFont();
}

bool TVNLiveInstance::FullRenderRequested() const
{
    return FForm && FForm->DockSite();
}

void TVNLiveInstance::SetFullRenderRequest(bool ARequest)
{
    FForm->SetDockSite(ARequest);
}

namespace {

// The owner of an embedded form, as a control that can carry the request.
TWinControl* embeddingOwner(const TCustomForm* AForm)
{
    // A form with an Owner but no Parent is not embedded, so its Owner's request is not consulted.
    if (!AForm || !AForm->Parent())
        return nullptr;
    return qobject_cast<TWinControl*>(AForm->Owner());
}

} // namespace

bool TVNLiveInstance::OwnerRequestsFullRender() const
{
    const TWinControl* owner = embeddingOwner(FForm);
    return owner && owner->DockSite();
}

void TVNLiveInstance::ClearOwnerFullRenderRequest()
{
    if (TWinControl* owner = embeddingOwner(FForm); owner && owner->DockSite())
        owner->SetDockSite(false);
}

bool TVNLiveInstance::ResendRequested() const
{
    // Stored inverted: ParentCustomHint switched off is the pending request.
    return FForm && !FForm->ParentCustomHint();
}

void TVNLiveInstance::RequestResend()
{
    FForm->SetParentCustomHint(false);
}

// --- forms around it ---

TVNLiveInstance TVNLiveInstance::HostForm() const
{
    if (!FForm || !FForm->Parent())
        return *this;
    // A "TForm..." class belongs to its own Owner even when it sits in a panel of another form;
    // for other class names the Parent's Owner decides. asForm yields an empty view for a null or
    // non-form Owner, and the form then stands for itself.
    const TVNLiveInstance host = asForm(vnClassIsFormLike(FForm) ? FForm->Owner() : FForm->Parent()->Owner());
    return host ? host : *this;
}

TVNLiveInstance TVNLiveInstance::OwnerOrSelf() const
{
    const TVNLiveInstance owner = OwnerForm();
    return owner ? owner : *this;
}

TVNLiveInstance TVNLiveInstance::MainFormOf() const
{
    if (FForm && vnIsMainFormClass(FForm->Owner()))
        if (const TVNLiveInstance owner = asForm(FForm->Owner()))
            return owner;
    return *this;
}

TVNLiveInstance TVNLiveInstance::OwnerForm() const
{
    return FForm ? asForm(FForm->Owner()) : TVNLiveInstance();
}

// --- release ---

bool TVNLiveInstance::Release()
{
    if (!IsLive() || IsHeld())
        return false;
    // Read before Free, as the handle is stored in the form itself. The reference is given back
    // only after Free, because the form's destructor may run code of that module, which must still
    // be loaded.
    const quint64 module = Module();
    FForm->Free();
    FForm = nullptr;
    if (module != 0) {
        vnDebugMsg(QStringLiteral("[FreeLibrary for release app] : %1 ").arg(module));
        vnReleaseModule(module);
    }
    return true;
}

int TVNLiveInstance::ReleaseExpired()
{
    // A freed form may pump the event loop and lead back here; the nested call leaves the work to
    // the walk already running.
    if (gReleaseRunning)
        return 0;
    const TReleaseWalk walk;
    int freed = 0;
    // Uptime is read once: a walk is short.
    const double uptime = vnSecondsSinceStart();
    for (const QPointer<TCustomForm>& form : liveForms(uptime, true)) {
        try {
            // An earlier free in this walk may have taken this form too; the QPointer is then null
            // and Release returns false.
            TVNLiveInstance instance(form);
            if (instance.Release())
                ++freed;
        } catch (...) {
            // This one stays; the next walk tries again.
        }
    }
    return freed;
}

int TVNLiveInstance::ReleaseAll()
{
    const TReleaseWalk walk;
    int freed = 0;
    // Held instances are freed too, and the uptime of 0 is unused because expired ones are not
    // singled out.
    for (const QPointer<TCustomForm>& form : liveForms(0, false)) {
        try {
            if (form) {
                form->Free();
                ++freed;
            }
        } catch (...) {
        }
    }
    return freed;
}

bool TVNLiveInstance::ReleaseRunning()
{
    return gReleaseRunning;
}

void vnReleaseExpiredInstances()
{
    TVNLiveInstance::ReleaseExpired();
}

void vnReleaseAllInstances()
{
    TVNLiveInstance::ReleaseAll();
}

bool vnReleaseRunning()
{
    return TVNLiveInstance::ReleaseRunning();
}

qint64 vnClientId(const TJson& AId)
{
    if (AId.is_number_integer())
        return AId.get<qint64>();
    if (AId.is_number_unsigned()) {
        const auto v = AId.get<quint64>();
        return v > quint64(std::numeric_limits<qint64>::max()) ? -1 : qint64(v);
    }
    if (AId.is_number_float()) {
        const double v = AId.get<double>();
        // NaN, infinities and fractions give -1: 12.0 becomes 12, 12.5 does not. The bound stays
        // below 2^53, where doubles still hold every whole number exactly and the cast cannot
        // overflow.
        return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15 ? qint64(v) : -1;
    }
    if (AId.is_string()) {
        bool ok = false;
        // The whole trimmed text must be a decimal number: " 42 " gives 42, "42a" gives -1.
        const qint64 v = vnQ(AId.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? v : -1;
    }
    return -1;
}

TCustomForm* vnInstanceById(const TJson& AId)
{
    return TVNLiveInstance::FindById(AId).Form();
}

bool vnClassIs(const TComponent* AComponent, const char* ALower)
{
    return AComponent && qstricmp(AComponent->metaObject()->className(), ALower) == 0;
}

bool vnClassIsFormLike(const TComponent* AComponent)
{
    return AComponent && qstrnicmp(AComponent->metaObject()->className(), "tform", 5) == 0;
}


TVNFormHandle::TVNFormHandle(TCustomForm* AForm) : FForm(AForm), FHandle(AForm ? AForm->Handle() : 0) {}

// Compares pointers without dereferencing FForm, which may dangle once the form is destroyed; a
// null form never reaches the lookup.
TCustomForm* TVNFormHandle::Get() const
{
    return FForm && vnFindForm(FHandle) == FForm ? FForm : nullptr;
}

TVNBusyMark::TVNBusyMark(TCustomForm* AForm) : FForm(AForm)
{
    if (AForm)
        TVNLiveInstance(AForm).SetBusy(true);
}

TVNBusyMark::~TVNBusyMark()
{
    if (TCustomForm* form = FForm.Get())
        TVNLiveInstance(form).SetBusy(false);
}

bool vnInstanceInUse(const TCustomForm* AForm)
{
    return vnInstanceUses(AForm) > 0;
}

int vnInstanceUses(const TCustomForm* AForm)
{
    return AForm ? inUse().value(AForm) : 0;
}

TVNInUse::TVNInUse(TCustomForm* AForm) : FKey(AForm)
{
    if (FKey)
        ++inUse()[FKey];
}

// Two nested uses count 1, 2, 1, and the last one removes the entry, so the table holds only forms
// in use. FKey is just a key here: the form may already be destroyed.
TVNInUse::~TVNInUse()
{
    if (!FKey)
        return;
    const auto found = inUse().find(FKey);
    if (found != inUse().end() && --found.value() <= 0)
        inUse().erase(found);
}
