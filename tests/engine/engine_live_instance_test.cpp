// The life of a live instance as its own operations move it: created, live, busy, expired,
// released; what a release gives back; which form's state an embedded form's answers use; and
// what an application's page requests do to the next answer.
#include "engineFixture.h"

#include "engine/vnInstanceLimits.h"
#include "engine/vnLiveInstance.h"
#include "engine/vnModuleRegistry.h"
#include "engine/vnPage.h"
#include "vnBase.h"
#include "vnGlobals.h"
#include "vnVcl.h"
#include "vorna/vnPageRequests.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace {

constexpr double kNow = 1.0e6;  // far past every expiry second the cases set

// Lets the cases compare states as words, so that a failure prints "busy" and "expired" instead of
// bare enum values.
const char* stateName(TVNInstanceState AState)
{
    // There is no default branch, so a compiler can warn when a new state lacks its name; the "?"
    // below is reached only by a value outside the listed ones.
    switch (AState) {
    case TVNInstanceState::Created: return "created";
    case TVNInstanceState::Live: return "live";
    case TVNInstanceState::Busy: return "busy";
    case TVNInstanceState::Expired: return "expired";
    case TVNInstanceState::Released: return "released";
    }
    return "?";
}

} // namespace

TEST_F(EngineTest, ANewInstanceIsLiveWithItsModuleAndARenewedExpiry)
{
    const qint64 h = NewInstance();
    const TVNLiveInstance instance = TVNLiveInstance::FindByHandle(h);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance.Form(), Form(h));
    // State takes the current second from its caller. Second 0 lies before the expiry, so the
    // clock cannot turn this result into "expired".
    EXPECT_STREQ(stateName(instance.State(0)), "live");
    EXPECT_TRUE(instance.Heartbeat());
    EXPECT_FALSE(instance.IsBusy());
    EXPECT_EQ(instance.InUseCount(), 0);
    // At least one, not exactly one: instances left by earlier tests may hold references to the
    // same module.
    EXPECT_GE(vnModuleReferences(instance.Module()), 1);
    EXPECT_EQ(instance.ExpirySecond(), vnExpirySecond());
    // An id is accepted as decimal text; -1 belongs to no instance, and the result then tests as
    // false.
    EXPECT_EQ(TVNLiveInstance::FindById(TJson(QString::number(h).toStdString())).Form(), Form(h));
    EXPECT_FALSE(TVNLiveInstance::FindById(TJson(-1)));

    // A form that vnLoad made but the creation has not marked yet.
    TForm unmarked(nullptr);
    // Even at kNow the state is "created": a form that is not marked yet does not count as
    // expired, however late it is.
    EXPECT_STREQ(stateName(TVNLiveInstance(&unmarked).State(kNow)), "created");
    // An object without a form reports "released", the same state as one whose form has been
    // freed.
    EXPECT_STREQ(stateName(TVNLiveInstance().State(0)), "released");
}

// Each case holds the expired instance in one way; the release walk must leave it, and take it
// once the hold is gone, giving its module reference back.
TEST_F(EngineTest, AHeldInstanceIsNotReleasedUntilItsHoldEnds)
{
    struct TCase
    {
        const char* Name;
        // Holds the instance; the returned object ends the hold when it is destroyed.
        std::function<std::shared_ptr<void>(TCustomForm*)> Hold;
        const char* HeldState;
    };
    // The first case is the control: without a hold the expired instance reads "expired" from the
    // start.
    const TCase cases[] = {
        {"no hold", [](TCustomForm*) { return std::shared_ptr<void>(); }, "expired"},
        {"busy mark of an event",
         [](TCustomForm* F) {
             TVNLiveInstance(F).SetBusy(true);
             // A QPointer turns null when its form is deleted, so ending the hold cannot touch a
             // freed form.
             QPointer<TCustomForm> form(F);
             // The pointer is null, but a shared_ptr made with a deleter runs it on reset all the
             // same; the deleter is what takes the busy mark off.
             return std::shared_ptr<void>(nullptr, [form](void*) {
                 if (form)
                     TVNLiveInstance(form).SetBusy(false);
             });
         },
         "busy"},
        {"in use by the host", [](TCustomForm* F) { return std::shared_ptr<void>(std::make_shared<TVNInUse>(F)); },
         "busy"},
        {"a sub-form's event runs",
         [](TCustomForm* F) {
             // Only this sub-form gets the busy mark, yet the state asked for below is that of F,
             // its Owner. Freeing F alone would pull the sub-form away under its running event. F
             // owns it, so the test does not delete it.
             auto* sub = new TForm(F);
             TVNLiveInstance(sub).SetBusy(true);
             QPointer<TCustomForm> form(sub);
             return std::shared_ptr<void>(nullptr, [form](void*) {
                 if (form)
                     TVNLiveInstance(form).SetBusy(false);
             });
         },
         "busy"},
    };
    for (const TCase& c : cases) {
        const qint64 h = NewInstance();
        TVNLiveInstance instance = TVNLiveInstance::FindByHandle(h);
        ASSERT_TRUE(instance) << c.Name;
        // Read now, because the module number and its count are still needed when the instance is
        // gone.
        const quint64 module = instance.Module();
        const int references = vnModuleReferences(module);
        // -100 lies before the start of the clock, so the release walk, which reads the time
        // itself, also finds the instance expired; kNow serves only the State calls.
        instance.SetExpirySecond(-100);

        std::shared_ptr<void> hold = c.Hold(instance.Form());
        // The expiry has passed in each case, so "busy" here shows that a hold outranks expiry.
        EXPECT_STREQ(stateName(instance.State(kNow)), c.HeldState) << c.Name;
        if (hold) {
            EXPECT_FALSE(instance.Release()) << c.Name;
            vnReleaseExpiredInstances();
            ASSERT_NE(Form(h), nullptr) << c.Name << ": released while held";
            EXPECT_EQ(vnModuleReferences(module), references) << c.Name;
        }

        hold.reset();
        EXPECT_STREQ(stateName(instance.State(kNow)), "expired") << c.Name;
        // Cleared so that the count below sees the release of this one instance and not that of an
        // earlier case.
        vnTestClearLog();
        vnReleaseExpiredInstances();
        EXPECT_EQ(Form(h), nullptr) << c.Name;
        // The release gives back exactly the one reference the instance held; other instances may
        // keep the module loaded.
        EXPECT_EQ(vnModuleReferences(module), references - 1) << c.Name;
        EXPECT_EQ(vnTestLogCount(QStringLiteral("[FreeLibrary for release app] : ")), 1) << c.Name;
        // The old handle finds no form any more, which gives an empty object and so "released".
        EXPECT_STREQ(stateName(TVNLiveInstance::FindByHandle(h).State(kNow)), "released") << c.Name;
    }
}

TEST_F(EngineTest, AHeartMessageRenewsAnExpiredInstance)
{
    const qint64 h = NewInstance();
    TVNLiveInstance instance = TVNLiveInstance::FindByHandle(h);
    instance.SetExpirySecond(-100);
    // Makes sure that the instance really is expired, or the heartbeat would have nothing to
    // rescue.
    ASSERT_TRUE(instance.IsExpired(vnSecondsSinceStart()));

    EXPECT_EQ(Post(Message("heart", h)), QStringLiteral("{\"m\":\"ok\"}"));
    EXPECT_EQ(instance.ExpirySecond(), vnExpirySecond());
    EXPECT_STREQ(stateName(instance.State(vnSecondsSinceStart())), "live");
    // The walk runs after the renewal and must now pass the instance over.
    vnReleaseExpiredInstances();
    EXPECT_NE(Form(h), nullptr);
}

TEST_F(EngineTest, ReleaseAllFreesEveryLiveInstanceAndNoOtherForm)
{
    const qint64 a = NewInstance();
    const qint64 b = NewInstance();
    // Watched by a QPointer, so that a wrong deletion by ReleaseAll shows as null instead of
    // leaving a dangling pointer.
    QPointer<TForm> other = new TForm(nullptr);  // not a live instance
    // The two made here are the least it can free; instances left by earlier tests are counted
    // too.
    EXPECT_GE(TVNLiveInstance::ReleaseAll(), 2);
    EXPECT_EQ(Form(a), nullptr);
    EXPECT_EQ(Form(b), nullptr);
    ASSERT_FALSE(other.isNull());
    delete other.data();
}

TEST_F(EngineTest, QueuedScriptIsTakenOnce)
{
    const qint64 h = NewInstance();
    TVNLiveInstance instance = TVNLiveInstance::FindByHandle(h);
    // The creation may have queued a script of its own, and the comparisons below are exact.
    instance.ClearQueuedScript();
    // The free function and the method add to the same queue, and the scripts are joined in the
    // order of the calls.
    vnQueueScript(instance.Form(), QStringLiteral("a();"));
    instance.QueueScript(QStringLiteral("b();"));
    EXPECT_EQ(instance.QueuedScript(), QStringLiteral("a();b();"));
    // QueuedScript only looks, so the text is still there for the first take; the second take
    // finds nothing.
    EXPECT_EQ(instance.TakeQueuedScript(), QStringLiteral("a();b();"));
    EXPECT_EQ(instance.TakeQueuedScript(), QString());
}

// Whose state an answer compares: the host form of an embedded form follows its Owner (a
// "TForm..." class) or its Parent's Owner (any other class); a form that is not embedded, or
// whose Owner is no form, is its own host.
TEST_F(EngineTest, HostFormOfEmbeddedForms)
{
    TForm main(nullptr);
    main.SetName(QStringLiteral("Main"));
    auto* panel = vnCreate<TPanel>(&main, &main, QStringLiteral("Panel1"));
    TForm other(nullptr);
    other.SetName(QStringLiteral("Other"));

    struct TCase
    {
        const char* Name;
        std::function<TCustomForm*()> Make;
        // As with the next member, nullptr stands for the form itself.
        const TCustomForm* Host;
        const TCustomForm* OwnerOrSelf;  // nullptr: the form itself
    };
    const TCase cases[] = {
        {"main form", [&] { return &main; }, &main, nullptr},
        {"TForm class embedded, owned by the main form",
         [&] {
             // Owner and the Owner of its Parent are the same form here, so the host is main
             // either way.
             auto* f = new TForm(&main);
             f->SetParent(panel);
             return f;
         },
         &main, &main},
        {"other class embedded: its Parent's Owner, not its own",
         [&] {
             // Owner and Parent lead to different forms: its Owner is other, but the panel belongs
             // to main. The host is therefore main, while OwnerOrSelf still gives other.
             auto* f = new TCustomForm(&other);
             f->SetParent(panel);
             return f;
         },
         &main, &other},
        {"owned but not embedded", [&] { return new TForm(&main); }, nullptr, &main},
        {"embedded without an Owner",
         [&] {
             // Without an Owner there is nothing to follow for a TForm class, although its Parent
             // belongs to main.
             auto* f = new TForm(nullptr);
             f->SetParent(panel);
             return f;
         },
         nullptr, nullptr},
        {"embedded, owned by a panel",
         [&] {
             // The Owner exists but is a panel, not a form, so both lookups fall back to the form
             // itself.
             auto* f = new TForm(panel);
             f->SetParent(panel);
             return f;
         },
         nullptr, nullptr},
    };
    for (const TCase& c : cases) {
        TCustomForm* form = c.Make();
        const TVNLiveInstance instance(form);
        EXPECT_EQ(instance.HostForm().Form(), c.Host ? c.Host : form) << c.Name;
        EXPECT_EQ(instance.OwnerOrSelf().Form(), c.OwnerOrSelf ? c.OwnerOrSelf : form) << c.Name;
        // The forms with an Owner are left to it, and main lives on the stack; only the ownerless
        // one has to be deleted here.
        if (form != &main && !form->Owner())
            delete form;
    }
}

// What an application asks of its page through vorna/vnPageRequests.h reaches the next answer.
TEST_F(EngineTest, PageRequestsReachTheNextAnswer)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TCustomForm*)> Ask;
        std::function<bool(const QString&)> Answered;
    };
    // An empty answer and a queued script are compared whole. A resend and a full render are
    // recognised by one typical statement, since the rest of their script is not the point.
    const TCase cases[] = {
        {"nothing asked", [](TCustomForm*) {}, [](const QString& o) { return o == vnTestUpdate(QString()); }},
        {"a control's state again",
         [](TCustomForm* F) { vnResendState(qobject_cast<TControl*>(F->FindComponent(QStringLiteral("Label1")))); },
         [](const QString& o) { return o.contains(QLatin1String(" this.label1__cap=")); }},
        {"a script", [](TCustomForm* F) { vnQueueScript(F, QStringLiteral("queued();")); },
         [](const QString& o) { return o == vnTestUpdate(QStringLiteral("queued();")); }},
        {"a full render", [](TCustomForm* F) { vnRequestFullRender(F); },
         [](const QString& o) { return o.contains(QLatin1String("new Profile().$mount(")); }},
    };
    for (const TCase& c : cases) {
        const qint64 h = NewInstance();
        TCustomForm* F = Form(h);
        ASSERT_NE(F, nullptr) << c.Name;
        // The first case expects an empty update, which a script left over from the creation would
        // spoil.
        TVNLiveInstance(F).ClearQueuedScript();
        // Taken before the request is made: the answer is built from what differs between these
        // marks and the form's state afterwards.
        const TVNActionMarks before = vnActionSnapshot(F);
        c.Ask(F);
        const QString answer = MakeUpdateResponse(F, before);
        EXPECT_TRUE(c.Answered(answer)) << c.Name << ": " << answer.left(300).toStdString();
    }
}
