// The interaction protocol: every message kind against live instances of the test application,
// with the busy mark, the exact answers and the error codes.
#include "engineFixture.h"

#include "vnBasePrivate.h"
#include "vnVcl.h"
#include "vorna/vnPageRequests.h"

#include <QTimer>

#include <functional>

namespace {

// Fills in the fields that a message with screen facts carries. The screen is 1920 x 1080 and the
// other sizes are 1000 x 700, so a result shows which of them was used. The address is escaped:
// %3Fx%3D1 stands for ?x=1.
TJson screenMessage(const char* AKind, qint64 AHandle)
{
    TJson m = TJson::object();
    m["m"] = AKind;
    m["i"] = AHandle;
    m["os"] = 1;
    m["canvasid"] = "cv1";
    m["fullurl"] = "http://127.0.0.1/engineapp.vn%3Fx%3D1";
    m["ua"] = "Desk";
    for (const char* key : {"clientwidth", "innerwidth", "availwidth", "bodywidth"})
        m[key] = 1000;
    for (const char* key : {"clientheight", "innerheight", "availheight", "bodyheight"})
        m[key] = 700;
    m["screenwidth"] = 1920;
    m["screenheight"] = 1080;
    m["devicepixelratio"] = 1.25;
    m["orientation"] = "0";
    return m;
}

// The notice used while the configuration has no "reopen" entry; it must equal the engine's text
// letter for letter.
const QString kReopenText = QStringLiteral("The page had expired on the server and is being reopened.");

// A fixed answer with the member that tells a page its instance is gone.
QString gone(const QString& AAnswer)
{
    // Takes off the closing brace and adds the member behind the others: {"m":"ok"} becomes
    // {"m":"ok","gone":"..."}. The answer given must therefore be an object with at least one
    // member.
    return AAnswer.chopped(1) + QStringLiteral(",\"gone\":\"") + kReopenText + QStringLiteral("\"}");
}

} // namespace

TEST_F(EngineTest, EventAnswersOnlyTheChangedStatements)
{
    const qint64 h = NewInstance();
    // The target is sent as "button1" though the component is named Button1: upper and lower case
    // do not matter. Only the label changed, so its caption is the whole script.
    EXPECT_EQ(Post(Event(h, QStringLiteral("button1"), QString(), QStringLiteral("onclick"))),
              vnTestUpdate(QStringLiteral("this.label1__cap=\"Clicked 1\";")));
    // The hint keeps the target of the last event, as the page wrote it.
    EXPECT_EQ(vnJsonStr(Hint(h), "__eventcomponent", ""), QStringLiteral("button1"));
    EXPECT_TRUE(vnTestLogHasInOrder({
        QStringLiteral(" -> Enter event"), QStringLiteral(" -> Get Form"),
        QStringLiteral(" -> Component is not Form"), QStringLiteral(" -> Component is not nil"),
        QStringLiteral(" -> Get Component"), QStringLiteral(" -> Enter Process : vntbutton.dll"),
        QStringLiteral(" -> After GetEvent : vntbutton.dll"), QStringLiteral(" -> Get ProcessAfter : vntbutton.dll"),
        QStringLiteral(" -> End of vnProcessData 0")}));

    // The value arrives escaped by the page; the body is unescaped first.
    const QString edited = GetResponse(vnTestRequest(), vnEscape(vnJsonToText(
        Event(h, QStringLiteral("edit1"), QStringLiteral("%u4E2Dx"), QStringLiteral("onchange")))));
    // %u4E2D is the character 中. It is still escaped inside the value after the body has been
    // unescaped, so the text passes two rounds. The handler also writes it to the label, hence two
    // statements.
    EXPECT_EQ(edited, vnTestUpdate(QStringLiteral("this.label1__cap=\"Edit 中x\";this.edit1__val=\"中x\";")));

    // "_update" sets the caption first and reaches the renderer as "onclick".
    EXPECT_EQ(Post(Event(h, QStringLiteral("button1"), QStringLiteral("New%20caption"), QStringLiteral("_update"))),
              vnTestUpdate(QStringLiteral("this.button1__cap=\"New caption\";this.label1__cap=\"Clicked 2\";")));
    // The busy mark is off again after three events; if it stayed, the next event would be turned
    // away.
    EXPECT_EQ(Form(h)->TipMode(), tipDontCare);
}

TEST_F(EngineTest, EventErrorsAreCaughtAndClearTheBusyMark)
{
    const qint64 h = NewInstance();
    // Two places of failure with one outcome: an exception in the application and one in the
    // renderer both end as code -808.
    const struct {
        const char* control;
        const char* event;
        const char* code;
    } cases[] = {
        {"buttonthrow", "onclick", " -> End of vnProcessData -808"},  // the application's handler throws
        {"button1", "boom", " -> End of vnProcessData -808"},         // the renderer throws
    };
    for (const auto& c : cases) {
        // Both cases look for the same code, so without clearing, the line of the first would
        // satisfy the second.
        vnTestClearLog();
        // A failed event is answered with empty text, not with an update.
        EXPECT_EQ(Post(Event(h, QLatin1String(c.control), QString(), QLatin1String(c.event))), QString());
        EXPECT_TRUE(vnTestLogHas(QLatin1String(c.code))) << c.control;
        // The mark is set before the handler runs, so it has to come off on the way out of an
        // exception too.
        EXPECT_EQ(Form(h)->TipMode(), tipDontCare) << c.control;
    }
    // Targets without a component or without a renderer module: empty answer, code 0.
    vnTestClearLog();
    // An unknown component is not an error: the answer is empty like that of a failed event, and
    // only the logged code tells them apart.
    EXPECT_EQ(Post(Event(h, QStringLiteral("nothing"), QString(), QStringLiteral("onclick"))), QString());
    EXPECT_TRUE(vnTestLogHas(QStringLiteral(" -> End of vnProcessData 0")));
    // The keyword becomes part of the renderer's name, here vntform__Card.dll, and no such module
    // is loaded.
    Form(h)->SetHelpKeyword(QStringLiteral("Card"));
    vnTestClearLog();
    // FORM1 is the form itself, again without regard to case, so the log takes the form branch.
    EXPECT_EQ(Post(Event(h, QStringLiteral("FORM1"), QStringLiteral("x"), QStringLiteral("onclick"))), QString());
    EXPECT_TRUE(vnTestLogHasInOrder({QStringLiteral(" -> Component is Form"),
                                     QStringLiteral(" -> TryGetValues false : vntform__Card.dll")}));
    // With the keyword gone the instance works as before. The count starts at 1, so none of the
    // failed events reached the button's click handler.
    Form(h)->SetHelpKeyword(QString());
    EXPECT_EQ(Post(Event(h, QStringLiteral("button1"), QString(), QStringLiteral("onclick"))),
              vnTestUpdate(QStringLiteral("this.label1__cap=\"Clicked 1\";")));
}

// A handler may free its own form: the event fails cleanly, nothing touches the freed form, and
// the client's next message finds the instance gone.
TEST_F(EngineTest, AHandlerThatFreesItsFormFailsTheEventOnly)
{
    const qint64 h = NewInstance();
    TCustomForm* form = Form(h);
    auto* button = qobject_cast<TControl*>(form->FindComponent(QStringLiteral("Button1")));
    ASSERT_NE(button, nullptr);
    // Replaces the application's own handler. The button belongs to the form, so it too is
    // destroyed while its click is still being handled.
    button->OnClick = [form](TObject*) { delete form; };
    vnTestClearLog();
    EXPECT_EQ(Post(Event(h, QStringLiteral("button1"), QString(), QStringLiteral("onclick"))), QString());
    // The same code as for a handler that throws: the engine notices that the form is gone instead
    // of collecting changes from it.
    EXPECT_TRUE(vnTestLogHas(QStringLiteral(" -> End of vnProcessData -808")));
    EXPECT_EQ(Form(h), nullptr);
    // The page still knows the old handle; this answer is how it learns that nothing stands behind
    // it.
    EXPECT_EQ(Post(Event(h, QStringLiteral("button1"), QString(), QStringLiteral("onclick"))), gone(vnTestUpdate(QString())));
}

TEST_F(EngineTest, SecondEventWhileTheFirstRunsIsTurnedAway)
{
    const qint64 h = NewInstance();
    QString nested;
    QString nestedHeart;
    // The timer can fire only while an event loop runs, and that happens inside the handler of
    // buttonpump. Both nested messages are therefore handled in the middle of the first event, and
    // their answers are stored before the first Post returns.
    QTimer::singleShot(0, [&] {
        nested = Post(Event(h, QStringLiteral("button1"), QString(), QStringLiteral("onclick")));
        nestedHeart = Post(Message("heart", h));  // other kinds ignore the mark
    });
    const QString first = Post(Event(h, QStringLiteral("buttonpump"), QString(), QStringLiteral("onclick")));
    // "none" instead of an empty update: the second event was not run at all.
    EXPECT_EQ(nested, QStringLiteral("{\"m\":\"none\",\"o\":\"\"}"));
    EXPECT_EQ(nestedHeart, QStringLiteral("{\"m\":\"ok\"}"));
    EXPECT_EQ(first, vnTestUpdate(QStringLiteral("this.label1__cap=\"Pumped\";")));
    // Two separate log lines that differ only in the space at the end, so both spellings have to
    // stay as they are.
    EXPECT_TRUE(vnTestLogHasInOrder({QStringLiteral(" -> oForm is busy "), QStringLiteral(" -> oForm is busy")}));
    EXPECT_EQ(Form(h)->TipMode(), tipDontCare);
    // The nested click would have written "Clicked 1"; its absence shows that the handler did not
    // run.
    EXPECT_EQ(Caption(h, "Label1"), QStringLiteral("Pumped"));
}

TEST_F(EngineTest, EventForAGoneInstance)
{
    EXPECT_EQ(Post(Event(12345, QStringLiteral("button1"), QString(), QStringLiteral("onclick"))),
              gone(vnTestUpdate(QString())));
    EXPECT_TRUE(vnTestLogHasInOrder({QStringLiteral(" -> No event's Form "), QStringLiteral(" -> Response vnreload")}));
    // A message for a gone instance is answered early, before the line with the end code is
    // written.
    EXPECT_EQ(vnTestLogCount(QStringLiteral(" -> End of vnProcessData")), 0);
}

// A page learns that its instance is gone from every message it sends on its own (event,
// heartbeat, mounted); the notice it shows comes from the configuration.
TEST_F(EngineTest, GoneAnswersCarryTheConfiguredNotice)
{
    // The three kinds have different answers, which are pinned elsewhere; here only their common
    // "gone" member is compared. No form has the handle 4711.
    const TJson messages[] = {Event(4711, QStringLiteral("button1"), QString(), QStringLiteral("onclick")),
                              Message("heart", 4711), Message("mounted", 4711)};
    // The quotes and the non-ASCII letter show that the notice is escaped on its way into the JSON
    // answer and comes back unchanged.
    const QString configured = QStringLiteral("Seite wird neu ge\u00f6ffnet \"jetzt\"");
    for (const QString& text : {QString(), configured}) {
        // An empty text stands for a configuration without the entry, where the built-in notice
        // must appear.
        if (text.isEmpty())
            gConfig.erase("reopen");
        else
            gConfig["reopen"] = vnU8(text);
        for (const TJson& message : messages) {
            const TJson answer = vnTextToJson(Post(message));
            ASSERT_TRUE(answer.is_object()) << message.dump();
            EXPECT_EQ(vnJsonStr(answer, "gone", QString()), text.isEmpty() ? kReopenText : text) << message.dump();
        }
    }
    // gConfig is shared by the tests, and those that use gone() expect the built-in notice.
    gConfig.erase("reopen");
    // A live instance's answers never say so.
    const qint64 h = NewInstance();
    EXPECT_FALSE(vnTextToJson(Post(Message("heart", h))).contains("gone"));
    EXPECT_FALSE(vnTextToJson(Post(Event(h, QStringLiteral("button1"), QString(), QStringLiteral("onclick")))).contains("gone"));
}

TEST_F(EngineTest, MountedRunsOnMouseDownOnce)
{
    const qint64 h = NewInstance();
    // A script left from earlier, which the mounted message has to drop: it must not turn up in
    // the answer below.
    vnSetHintProp(Form(h), "__javascript", "old");
    EXPECT_EQ(Post(Message("mounted", h)), vnTestUpdate(QStringLiteral("this.label1__cap=\"Mounted 1\";")));
    // The fallback "x" tells an emptied member from a missing one: an empty result means that the
    // member is there and holds no text.
    EXPECT_EQ(vnJsonStr(Hint(h), "__javascript", "x"), QString());
    // The second message finds the instance already mounted. The answer is a plain "ok", and the
    // caption stays at "Mounted 1" because the handler is not run again.
    EXPECT_EQ(Post(Message("mounted", h)), QStringLiteral("{\"m\":\"ok\"}"));
    EXPECT_EQ(Caption(h, "Label1"), QStringLiteral("Mounted 1"));

    vnTestClearLog();
    // The kind of the answer differs from a heartbeat's, but the notice is added in the same way.
    EXPECT_EQ(Post(Message("mounted", 99)), gone(QStringLiteral("{\"m\":\"no form\"}")));
    EXPECT_EQ(vnTestLogCount(QStringLiteral(" -> End of vnProcessData")), 0);
}

TEST_F(EngineTest, HeartMovesTheExpiry)
{
    const qint64 h = NewInstance();
    // Puts the expiry at the start of the clock, so that the value found afterwards can come only
    // from the heartbeat.
    Form(h)->SetSnapBuffer(0);
    EXPECT_EQ(Post(Message("heart", QString::number(h).toLongLong())), QStringLiteral("{\"m\":\"ok\"}"));
    EXPECT_NEAR(Form(h)->SnapBuffer(), vnSecondsSinceStart() + gExpire, 2.0);
    // The id may come as decimal text.
    Form(h)->SetSnapBuffer(0);
    // The handle 0 is a placeholder; the next line overwrites it with the same id as text.
    TJson text = Message("heart", 0);
    text["i"] = vnU8(QString::number(h));
    EXPECT_EQ(Post(text), QStringLiteral("{\"m\":\"ok\"}"));
    // Any value above the 0 set before shows that the text id found the form; the exact expiry was
    // checked above.
    EXPECT_GT(Form(h)->SnapBuffer(), 0);

    vnTestClearLog();
    // Nothing is renewed, but the kind stays "ok"; only the added member tells the page.
    EXPECT_EQ(Post(Message("heart", 4242)), gone(QStringLiteral("{\"m\":\"ok\"}")));
    EXPECT_TRUE(vnTestLogHasInOrder({QStringLiteral(" -> No Form"), QStringLiteral(" -> Response vnreload")}));
}

TEST_F(EngineTest, OnMouseUpForALiveInstanceSendsEveryAction)
{
    const qint64 h = NewInstance();
    // HelpFile is where the queued script is kept, so writing it directly has the effect of
    // queueing.
    Form(h)->SetHelpFile(QStringLiteral("queued();"));
    const QString answer = Post(screenMessage("onmouseup", h));
    const QString o = vnJsonStr(vnTextToJson(answer), "o", "");
    // Unlike an event, this message sends the unchanged captions as well, such as "Press". The
    // last entry shows what the handler got: os 1 gives the shift value 1 << 1 = 2, and the size
    // is the screen's.
    for (const char* statement : {"this.__name = \"Form1\";", "document.title =\"Engine Test\";",
                                  "this.button1__cap=\"Press\";", "this.label1__cap=\"Start\";",
                                  "this.labellog__cap=\"up:0,2,1920,1080\";"})
        EXPECT_TRUE(o.contains(QLatin1String(statement))) << statement << " in " << o.toStdString();
    // The queued script stands behind the statements, so it runs when the page already has its new
    // values.
    EXPECT_TRUE(o.endsWith(QLatin1String("queued();")));

    const TJson hint = Hint(h);
    EXPECT_EQ(vnJsonStr(hint, "fullurl", ""), QStringLiteral("http://127.0.0.1/engineapp.vn?x=1"));
    // 1920 * 1.25 = 2400, and 1080 * 1.25 = 1350 for the height below.
    EXPECT_EQ(vnJsonGet(hint, "truewidth"), TJson(2400));
    EXPECT_EQ(vnJsonGet(hint, "trueheight"), TJson(1350));
    EXPECT_EQ(vnJsonStr(hint, "canvasid", ""), QStringLiteral("cv1"));
    EXPECT_EQ(vnJsonGet(hint, "shuntflag"), TJson("7"));
    EXPECT_TRUE(vnTestLogHasInOrder({
        QStringLiteral(" -> Enter onmouseup"), QStringLiteral(" -> Form geted"),
        QStringLiteral(" -> params processed"), QStringLiteral(" -> Params saved"),
        QStringLiteral(" -> jaBefore geted"), QStringLiteral(" -> run onmouseup"),
        QStringLiteral(" -> ProcessAfter success"), QStringLiteral(" -> End of vnProcessData 0")}));
}

TEST_F(EngineTest, OnMouseUpForAGoneInstanceRecreatesIt)
{
    // No form has this handle, so the engine has to work out the application from the address in
    // "fullurl".
    TJson m = screenMessage("onmouseup", 777);
    // A quarter turn counts as landscape, which makes the first number in the label 1 instead of
    // 0.
    m["orientation"] = "90";
    m["os"] = 2;
    const int forms = Screen()->FormCount();
    const QString answer = Post(m);
    EXPECT_TRUE(answer.startsWith(QLatin1String("{\"m\":\"recreate\",\"o\":\"<!DOCTYPE"))) << answer.left(80).toStdString();
    // Must hold before the last form is used, as only then is that form the new one.
    ASSERT_EQ(Screen()->FormCount(), forms + 1);
    TCustomForm* form = Screen()->FormList().last();
    auto* log = qobject_cast<TControl*>(form->FindComponent(QStringLiteral("LabelLog")));
    // os 2 gives the shift value 1 << 2 = 4.
    EXPECT_EQ(log->Caption(), QStringLiteral("up:1,4,1920,1080"));  // landscape, Android
    EXPECT_EQ(vnJsonStr(vnTextToJson(form->Hint()), "orientation", ""), QStringLiteral("90"));
    EXPECT_TRUE(vnTestLogHasInOrder({
        QStringLiteral(" -> Enter Create SEO HTML"), QStringLiteral(" -> Start Load Apps dll"),
        QStringLiteral("0 Assigned fLoad."), QStringLiteral("0 fLoad Success."),
        QStringLiteral("1 vnCombineJson Success."), QStringLiteral("2 vnSetProp Success."),
        QStringLiteral("3 vnSetProp Success."), QStringLiteral("4 Hide Form Success."),
        QStringLiteral("5 vnSetProp Success."), QStringLiteral("6 oForm.Showed ."),
        QStringLiteral("11 Before joPara."), QStringLiteral("12 After SendResp.")}));

    // Without the ".vn" extension the query stays in the name: no such application.
    m["fullurl"] = "http://127.0.0.1/engineapp?x=1";
    // The kind stays "recreate" when no application is found; only the page inside is the error
    // page.
    EXPECT_EQ(Post(m), QStringLiteral("{\"m\":\"recreate\",\"o\":\"<html>error page</html>\"}"));
}

TEST_F(EngineTest, PopStateAndInteraction)
{
    const qint64 h = NewInstance();
    EXPECT_EQ(Post(Message("popstate", h)), vnTestUpdate(QStringLiteral("this.labellog__cap=\"popstate\";")));
    // For this kind a gone instance is answered with a script that reloads the page, not with the
    // "gone" member.
    EXPECT_EQ(Post(Message("popstate", 31)), vnTestUpdate(QStringLiteral("location.reload();")));

    TJson answer = Message("interaction", h);
    answer["s"] = "inputquery";
    answer["t"] = "askname";
    answer["v"] = "Bob";
    EXPECT_EQ(Post(answer), vnTestUpdate(QStringLiteral("this.labellog__cap=\"interaction:askname=Bob\";")));
    // The value is stored in the hint as well as handed to the handler.
    EXPECT_EQ(vnJsonStr(Hint(h), "interactionvalue", ""), QStringLiteral("Bob"));

    vnTestClearLog();
    // The same message for a handle without a form: the answer is empty and no end code is logged.
    answer["i"] = 31;
    EXPECT_EQ(Post(answer), QString());
    EXPECT_EQ(vnTestLogCount(QStringLiteral(" -> End of vnProcessData")), 0);

    // OnUnDock is the event that popstate runs. With no handler set there is nothing to compare,
    // and the page gets a plain "ok".
    Form(h)->OnUnDock = nullptr;
    EXPECT_EQ(Post(Message("popstate", h)), QStringLiteral("{\"m\":\"ok\"}"));
}

TEST_F(EngineTest, LongKeyNamesOnlyTheFirstOccurrence)
{
    const qint64 h = NewInstance();
    const QString id = QString::number(h);
    // The long names mode, cid, class, method and value stand for m, i, s, t and v, so this
    // message equals the short form of an interaction.
    EXPECT_EQ(GetResponse(vnTestRequest(), QStringLiteral("{\"mode\":\"interaction\",\"cid\":") + id
                                               + QStringLiteral(",\"class\":\"inputquery\",\"method\":\"m1\",\"value\":\"v1\"}")),
              vnTestUpdate(QStringLiteral("this.labellog__cap=\"interaction:m1=v1\";")));
    // The nested "value" comes first, so the top-level one keeps its long name and `v` is absent.
    EXPECT_EQ(GetResponse(vnTestRequest(), QStringLiteral("{\"mode\":\"interaction\",\"cid\":") + id
                                               + QStringLiteral(",\"method\":\"m2\",\"x\":{\"value\":\"nested\"},\"value\":\"top\"}")),
              vnTestUpdate(QStringLiteral("this.labellog__cap=\"interaction:m2=\";")));
    // Without "mode" nothing is rewritten.
    EXPECT_EQ(GetResponse(vnTestRequest(), QStringLiteral("{\"m\":\"event\",\"i\":") + id
                                               + QStringLiteral(",\"component\":\"button1\",\"e\":\"onclick\"}")),
              QString());
}

TEST_F(EngineTest, PseudoTargetsScreenScrollAndCookie)
{
    const qint64 h = NewInstance();
    TJson screen = screenMessage("event", h);
    // Names that begin with an underscore address the engine, not a component of the form.
    screen["c"] = "_screen";
    screen["os"] = 4;
    // A turn in the other direction is landscape too, so the label again begins with 1; os 4 gives
    // 1 << 4 = 16.
    screen["orientation"] = "-90";
    screen["width"] = 800;
    screen["height"] = 600;
    // Without these two the size in the label can come only from "width" and "height", which this
    // target uses.
    screen.erase("screenwidth");
    screen.erase("screenheight");
    EXPECT_EQ(Post(screen), vnTestUpdate(QStringLiteral("this.labellog__cap=\"up:1,16,800,600\";")));
    const TJson hint = Hint(h);
    // The size in device pixels needs the screen fields; they are missing, so it is not written at
    // all, while the other facts are.
    EXPECT_TRUE(vnJsonGet(hint, "truewidth").is_null());
    EXPECT_EQ(vnJsonGet(hint, "os"), TJson(4));
    EXPECT_EQ(vnJsonGet(hint, "bodyheight"), TJson(700));

    // The value may be text or a number, and text that is no number counts as 0. Halves go to the
    // even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    const struct {
        TJson value;
        const char* shown;
    } scrolls[] = {{"120", "scroll:120"}, {"abc", "scroll:0"}, {"2.5", "scroll:2"}, {"3.5", "scroll:4"}, {7, "scroll:7"}};
    for (const auto& s : scrolls) {
        TJson scroll = Message("event", h);
        scroll["c"] = "_scroll";
        scroll["v"] = s.value;
        Post(scroll);
        EXPECT_EQ(Caption(h, "LabelLog"), QLatin1String(s.shown));
    }

    TJson cookie = Message("event", h);
    cookie["c"] = "_cookie";
    cookie["name"] = "sid";
    cookie["v"] = "abc";
    EXPECT_EQ(Post(cookie), QStringLiteral("{\"m\":\"ok\"}"));
    const TJson cookies = vnJsonGet(Hint(h), "_cookies");
    ASSERT_EQ(cookies.size(), 3u);  // two from the request, one from the event
    // The new cookie is added behind those of the request, with "v" stored under the name "value".
    EXPECT_EQ(cookies[2], TJson({{"name", "sid"}, {"value", "abc"}}));

    // OnHelp is the event that receives the scroll position; without a handler the answer is a
    // plain "ok".
    Form(h)->OnHelp = nullptr;
    TJson scroll = Message("event", h);
    scroll["c"] = "_scroll";
    scroll["v"] = "5";
    EXPECT_EQ(Post(scroll), QStringLiteral("{\"m\":\"ok\"}"));
}

TEST_F(EngineTest, ReloadAndBeforeUnload)
{
    const qint64 h = NewInstance();
    // This answer is bare script without the JSON envelope, and the control's name keeps its
    // capital letter.
    EXPECT_EQ(Post(Message("reload", h)), QStringLiteral("this.Label1__cap=\"Vornareload\";"));
    vnTestClearLog();
    EXPECT_EQ(Post(Message("onbeforeunload", h)), QString());
    EXPECT_TRUE(vnTestLogHasInOrder({QStringLiteral(" -> Enter onbeforeunload"), QStringLiteral(" -> End of vnProcessData 0")}));
    EXPECT_NE(Form(h), nullptr);  // the instance is not freed
}

TEST_F(EngineTest, UploadEventsOnTheForm)
{
    const qint64 h = NewInstance();
    // A hint that cannot be parsed must not stop an upload: the event below leaves a valid
    // document in its place.
    Form(h)->SetHint(QStringLiteral("not json"));
    const QString answer = Post(Event(h, QStringLiteral("form1"), QStringLiteral("__start__"), QStringLiteral("onstartdock")));
    EXPECT_EQ(answer, vnTestUpdate(QStringLiteral("document.title =\"form event onstartdock __start__\";")));
    const TJson hint = Hint(h);
    // The start of an upload creates an empty list of sources for the files that follow.
    EXPECT_EQ(vnJsonGet(hint, "__uploadsources"), TJson::array());
    EXPECT_EQ(vnJsonStr(hint, "interactionmethod", ""), QStringLiteral("__upload_start"));

    // The target is upload1, yet the title shows that the form's handler received the event.
    EXPECT_EQ(Post(Event(h, QStringLiteral("upload1"), QStringLiteral("__success__"), QStringLiteral("onenddock"))),
              vnTestUpdate(QStringLiteral("document.title =\"form event onenddock __success__\";")));
    // The end mark produces no update, even with an event name that means nothing.
    EXPECT_EQ(Post(Event(h, QStringLiteral("upload1"), QStringLiteral("__end__upload__"), QStringLiteral("x"))), QString());
}

// An event's answer is the difference to what the page shows: the state the last answer left,
// whatever happened to the form since.
TEST_F(EngineTest, EventAnswersTheDifferenceToWhatThePageShows)
{
    // Looks the control up again on each call, because every case works on an instance of its own.
    auto control = [this](qint64 h, const char* name) {
        return qobject_cast<TControl*>(Form(h)->FindComponent(QLatin1String(name)));
    };
    struct TCase
    {
        const char* Name;
        std::function<void(qint64)> Between;  // runs between the first and the second click
        QString Second;                       // the second click's script
    };
    // The click counter goes on in each case, so the second click writes "Clicked 2". What varies
    // is whether the step in between adds statements, adds none because its own answer carried
    // them, or leaves the update empty.
    const TCase cases[] = {
        {"nothing", [](qint64) {}, QStringLiteral("this.label1__cap=\"Clicked 2\";")},
        // Code that ran outside any message (a thread, a timer of the module's own): the page
        // learns of it with the next answer.
        {"a change outside a message",
         [&](qint64 h) { static_cast<TLabel*>(control(h, "LabelLog"))->SetCaption(QStringLiteral("aside")); },
         QStringLiteral("this.label1__cap=\"Clicked 2\";this.labellog__cap=\"aside\";")},
        // A message of another kind answered its own change: not sent again.
        {"another message kind", [&](qint64 h) { Post(Message("popstate", h)); },
         QStringLiteral("this.label1__cap=\"Clicked 2\";")},
        // A failed event may leave changes half made: the next answer is made afresh.
        {"a failed event",
         [&](qint64 h) { Post(Event(h, QStringLiteral("buttonthrow"), QString(), QStringLiteral("onclick"))); },
         QStringLiteral("this.label1__cap=\"Clicked 2\";")},
        // A resend asked for outside a message: the control's statements once, unmarked.
        {"a resend", [&](qint64 h) { vnResendState(control(h, "Edit1")); },
         QStringLiteral("this.label1__cap=\"Clicked 2\";this.edit1__val=\"\";")},
        // The form asks to skip a collection: that update has no statements.
        {"a skipped collection", [&](qint64 h) { Form(h)->SetParentCustomHint(false); }, QString()},
    };
    for (const TCase& c : cases) {
        const qint64 h = NewInstance();
        const TJson click = Event(h, QStringLiteral("button1"), QString(), QStringLiteral("onclick"));
        // The first click fixes the state that the page shows; the second is measured against it,
        // so the case ends here if it fails.
        ASSERT_EQ(Post(click), vnTestUpdate(QStringLiteral("this.label1__cap=\"Clicked 1\";"))) << c.Name;
        c.Between(h);
        EXPECT_EQ(Post(click), vnTestUpdate(c.Second)) << c.Name;
        // The third click must send its own change and nothing else: a resend, a skipped
        // collection or a change from outside affects one answer only. After the skipped one the
        // count is 3, so the second click did run.
        EXPECT_EQ(Post(click), vnTestUpdate(QStringLiteral("this.label1__cap=\"Clicked 3\";")))
            << c.Name;
    }
}
