// Lifetimes of live instances against housekeeping: no message kind lets the release walk free
// the instance its handler is working on (the walk runs inside the handler while it pumps the
// event loop), a new instance is not expired during its own creation, and a module stays loaded
// while a form it made still lives.
#include "engineFixture.h"

#include "engine/vnInstanceLimits.h"
#include "engine/vnLiveInstance.h"
#include "engine/vnModuleRegistry.h"
#include "vnBasePrivate.h"
#include "vnVcl.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace {

TJson sizes(TJson AMessage)
{
    for (const char* key : {"screenwidth", "screenheight", "innerwidth", "innerheight", "clientwidth", "clientheight",
                            "availwidth", "availheight", "bodywidth", "bodyheight", "width", "height"})
        AMessage[key] = 100;
    AMessage["orientation"] = "0";
    AMessage["devicepixelratio"] = 1;
    return AMessage;
}

// Queues housekeeping's release walk; it runs when the handler pumps the event loop.
class TQueuedRelease
{
public:
    TQueuedRelease()
    {
        QTimer::singleShot(0, [this] {
            FRan = true;
            vnReleaseExpiredInstances();
        });
    }
    bool Ran() const { return FRan; }

private:
    bool FRan = false;
};

} // namespace

TEST_F(EngineTest, NoMessageKindLetsHousekeepingFreeItsInstance)
{
    struct TCase
    {
        const char* Name;
        TJson (*Make)(qint64);
    };
    const TCase cases[] = {
        {"mounted", [](qint64 h) { return Message("mounted", h); }},
        {"popstate", [](qint64 h) { return Message("popstate", h); }},
        {"interaction",
         [](qint64 h) {
             TJson m = Message("interaction", h);
             m["t"] = "ask";
             m["v"] = "yes";
             return m;
         }},
        {"onmouseup", [](qint64 h) { return sizes(Message("onmouseup", h)); }},
        {"event _screen", [](qint64 h) { return sizes(Event(h, QStringLiteral("_screen"), QString(), QString())); }},
        {"event _scroll", [](qint64 h) { return Event(h, QStringLiteral("_scroll"), QStringLiteral("12"), QString()); }},
        {"event component", [](qint64 h) { return Event(h, QStringLiteral("ButtonPump"), QString(), QStringLiteral("onclick")); }},
    };
    for (const TCase& c : cases) {
        const qint64 h = NewInstance();
        ASSERT_NE(Form(h), nullptr) << c.Name;
        vnSetHintProp(Form(h), "pump", "1");
        Form(h)->SetSnapBuffer(-100);  // long expired

        const TQueuedRelease release;
        const QString answer = Post(c.Make(h));
        EXPECT_TRUE(release.Ran()) << c.Name;
        EXPECT_NE(Form(h), nullptr) << c.Name << ": freed while its handler ran";
        EXPECT_TRUE(answer.startsWith(QLatin1String("{\"m\":\"update\""))) << c.Name << ": " << answer.toStdString();
        EXPECT_FALSE(vnInstanceInUse(Form(h))) << c.Name;

        // Once the message is done the walk takes it.
        vnReleaseExpiredInstances();
        EXPECT_EQ(Form(h), nullptr) << c.Name;
    }
}

TEST_F(EngineTest, ANewInstanceIsNotExpiredDuringItsCreation)
{
    TJson init = sizes(TJson::object());
    init["m"] = "init";
    init["url"] = "engineapp.vn";
    init["params"] = "pump=1";
    const TQueuedRelease release;
    const QString answer = Post(init);  // OnMouseUp pumps inside the creation
    EXPECT_TRUE(release.Ran());
    ASSERT_TRUE(answer.startsWith(QLatin1String("{\"m\":\"html\""))) << answer.left(200).toStdString();
    EXPECT_TRUE(answer.contains(QLatin1String("clientid:")));
    EXPECT_TRUE(vnTestLogHas(QStringLiteral("6 oForm.Showed .")));
}

TEST_F(EngineTest, AModuleStaysLoadedWhileAFormItMadeLives)
{
    const QString file = vnTestDir() + QLatin1String("apps/engineorphan.dll");
    ASSERT_TRUE(QFile::exists(file) || QFile::copy(vnTestDir() + QLatin1String("apps/engineapp.dll"), file));

    enum class TEnd { Delete, DeferredDelete };
    for (const TEnd end : {TEnd::Delete, TEnd::DeferredDelete}) {
        static const QRegularExpression id(QStringLiteral("clientid:(\\d+),"));
        const qint64 h = id.match(Get(QStringLiteral("engineorphan"))).captured(1).toLongLong();
        ASSERT_NE(Form(h), nullptr);
        const quint64 module = quint64(Form(h)->HelpContext());
        Post(Event(h, QStringLiteral("ButtonOrphan"), QString(), QStringLiteral("onclick")));
        QPointer<TCustomForm> orphan = Screen()->Forms(Screen()->FormCount() - 1);
        ASSERT_TRUE(orphan && orphan->Name() == QLatin1String("Orphan"));

        Form(h)->SetSnapBuffer(-100);
        vnReleaseExpiredInstances();
        EXPECT_EQ(Form(h), nullptr);
        EXPECT_EQ(vnModuleReferences(module), 0);
        EXPECT_TRUE(vnModuleFileHeld(file)) << "the orphan's code must stay mapped";

        vnUnloadReleasedModules();
        EXPECT_TRUE(vnModuleFileHeld(file)) << "still there while the orphan lives";

        if (end == TEnd::Delete)
            delete orphan.data();  // runs the module's destructor: the module is still loaded
        else
            orphan->Release();  // deleted by the unload pass before the module goes
        vnUnloadReleasedModules();
        EXPECT_TRUE(orphan.isNull());
        EXPECT_FALSE(vnModuleFileHeld(file));
    }
}
