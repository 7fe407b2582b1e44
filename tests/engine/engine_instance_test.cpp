// Creating live instances: document requests, the init message, the hint document, the
// property channel members set at creation, the creation log and _vntemp.html.
#include "engineFixture.h"

#include "engine/vnEngineHost.h"
#include "vnBasePrivate.h"
#include "vnVcl.h"

#include <QFile>
#include <QTabWidget>

#include <cmath>

TEST_F(EngineTest, DocumentRequestCreatesALiveInstanceAndItsPage)
{
    // The escaped query is checked in two places below: decoded as "A b" in the hint (%41 is A,
    // %20 a space), and as it was sent in gDbHandles.
    const QString page = Get(QStringLiteral("engineapp"), vnTestRequest(QStringLiteral("q=%41%20b")));
    ASSERT_TRUE(page.startsWith(QLatin1String("<!DOCTYPE"))) << page.left(200).toStdString();
    // A marker still in the page would mean that its placeholder was not filled.
    for (const char* marker : {"[!caption!]", "[!classname!]", "[!handle!]", "[!shuntflag!]", "[!resource!]"})
        EXPECT_FALSE(page.contains(QLatin1String(marker))) << marker;
    EXPECT_TRUE(page.contains(QLatin1String("<title>Engine Test</title>")));
    EXPECT_TRUE(page.contains(QLatin1String("dist/vue.js")));

    TCustomForm* form = nullptr;
    // Earlier tests may have left forms, so the loop runs to the last entry instead of expecting
    // only one.
    for (TCustomForm* f : Screen()->FormList())
        form = f;  // the newest form
    ASSERT_NE(form, nullptr);
    const QString handle = QString::number(form->Handle());
    // Every occurrence of the handle marker is filled: the data entry and the modules' output.
    EXPECT_GE(page.count(QLatin1String("data-client=\"") + handle + QLatin1Char('"')), 3);
    EXPECT_TRUE(page.contains(QLatin1String("clientid:") + handle + QLatin1Char(',')));
    EXPECT_TRUE(page.contains(QLatin1String("shuntflag:7")));

    EXPECT_TRUE(form->ScreenSnap());
    EXPECT_FALSE(form->AlphaBlend());
    EXPECT_TRUE(form->Visible());
    // tipDontCare is the idle value; an instance busy with an event has another.
    EXPECT_EQ(form->TipMode(), tipDontCare);
    // The form hangs under the instance parent by window handle only; its Parent stays null, so it
    // does not count as an embedded form.
    EXPECT_EQ(form->ParentWindow(), vnTestInstanceParent()->Handle());
    EXPECT_EQ(form->Parent(), nullptr);
    // SnapBuffer holds the second at which the instance expires. The tolerance of 2.0 covers the
    // time between the creation and this line.
    EXPECT_NEAR(form->SnapBuffer(), vnSecondsSinceStart() + gExpire, 2.0);
    // No database account: the instance is still made, and its module got a null connection.
    EXPECT_EQ(form->Tag(), 0);

    const TJson hint = vnTextToJson(form->Hint());
    EXPECT_EQ(vnJsonStr(hint, "design", ""), QStringLiteral("yes"));
    EXPECT_EQ(vnJsonStr(hint, "m", ""), QStringLiteral("init"));
    EXPECT_EQ(vnJsonStr(hint, "vnclass", ""), QStringLiteral("engineapp"));
    EXPECT_EQ(vnJsonStr(hint, "requestuseragent", ""), QStringLiteral("EngineTest/1.0"));
    EXPECT_EQ(vnJsonStr(hint, "requesthost", ""), QStringLiteral("127.0.0.1:8123"));
    EXPECT_EQ(vnJsonStr(hint, "requesthostname", ""), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(vnJsonStr(hint, "requesthostport", ""), QStringLiteral("8123"));
    EXPECT_EQ(vnJsonStr(hint, "params", ""), QStringLiteral("q=A b"));
    // The flag is stored as the text "7"; vnJsonGet keeps the type, so a number 7 would fail here.
    EXPECT_EQ(vnJsonGet(hint, "shuntflag"), TJson("7"));
    // HelpContext carries the handle of the application's module, and the hint repeats it as
    // decimal text.
    EXPECT_EQ(vnJsonStr(hint, "DllHandle", ""), QString::number(form->HelpContext()));
    EXPECT_NE(form->HelpContext(), 0);
    const TJson cookies = vnJsonGet(hint, "_cookies");
    // Checked with ASSERT because the next line indexes the array, which must hold a=1 and b=x=y.
    ASSERT_EQ(cookies.size(), 2u);
    EXPECT_EQ(cookies[1]["value"], TJson("x=y"));

    // The hint passes a function to the application as its address in decimal text. The zero check
    // must stop the test before the cast, or the call below would jump through a null pointer.
    const quintptr address = vnJsonStr(hint, "gethtmlheight", "").toULongLong();
    ASSERT_NE(address, 0u);
    auto* getHtmlHeight = reinterpret_cast<int (*)(void*, int)>(address);
    // With a null first argument the function gives its second one back: 77 stays 77.
    EXPECT_EQ(getHtmlHeight(nullptr, 77), 77);

    const TJson& app = vnJsonGet(gDbHandles, "app");
    EXPECT_EQ(vnJsonStr(app, "name", ""), QStringLiteral("engineapp"));
    EXPECT_EQ(vnJsonStr(app, "params", ""), QStringLiteral("q=%41%20b"));

    EXPECT_TRUE(vnTestLogHasInOrder({
        QStringLiteral("-> get app"), QStringLiteral(" -> Enter Create SEO HTML"),
        QStringLiteral(" -> Start Load Apps dll"), QStringLiteral("0 Assigned fLoad."),
        QStringLiteral("0 fLoad before."), QStringLiteral("0 fLoad Success."),
        QStringLiteral("1 vnCombineJson Success."), QStringLiteral("2 vnSetProp Success."),
        QStringLiteral("3 Hide Form Success."), QStringLiteral("4 vnSetProp Success."),
        QStringLiteral("5 oForm.Showed ."), QStringLiteral("7 Before vnFormToHtml."),
        QStringLiteral("8 After vnFormToHtml."), QStringLiteral("9 After StringReplace."),
        QStringLiteral("11 Before joPara."), QStringLiteral("12 After SendResp."),
        QStringLiteral(" -> End of vnProcessData 0")}));
    // The second vnLoad call happens only when the first gives no form, and the page copy only
    // while the host asks for it; neither applies here.
    EXPECT_FALSE(vnTestLogHas(QStringLiteral("0 fLoad 2 times.")));
    EXPECT_FALSE(vnTestLogHas(QStringLiteral("10 After SaveToFile.")));
}

TEST_F(EngineTest, VnLoadWithoutFormIsCalledASecondTime)
{
    // The query makes the module's first vnLoad return no form, so the instance found here comes
    // from the second call.
    const qint64 handle = NewInstance(QStringLiteral("nullfirst=1"));
    EXPECT_NE(Form(handle), nullptr);
    EXPECT_TRUE(vnTestLogHasInOrder({QStringLiteral("0 fLoad Success."), QStringLiteral("0 fLoad 2 times."),
                                     QStringLiteral("1 vnCombineJson Success.")}));
}

TEST_F(EngineTest, FailingVnLoadEndsTheRequestWithItsCode)
{
    // Counted first, because forms of earlier tests may still be open; only the difference shows
    // whether the failed load left one behind.
    const int forms = Screen()->FormCount();
    EXPECT_EQ(Get(QStringLiteral("engineapp"), vnTestRequest(QStringLiteral("throwload=1"))), QString());
    EXPECT_TRUE(vnTestLogHas(QStringLiteral(" -> End of vnProcessData -821")));
    EXPECT_EQ(Screen()->FormCount(), forms);
    // Modules see the query text of the latest document request: leave an ordinary one behind.
    NewInstance();
}

TEST_F(EngineTest, InitMessageCreatesAnInstanceWithScreenFacts)
{
    // The parameters are escaped twice: k%253Dv becomes k%3Dv and then k=v, the value expected in
    // the hint. The sizes differ from each other where it matters, so a mixed-up field shows.
    const QString text = QStringLiteral(
        "{\"m\":\"init\",\"url\":\"engineapp.vn\",\"params\":\"k%253Dv\",\"fullurl\":\"http://127.0.0.1/engineapp.vn\","
        "\"os\":3,\"ua\":\"Phone\",\"screenwidth\":375,\"screenheight\":812,\"innerwidth\":375,\"innerheight\":700,"
        "\"clientwidth\":375,\"clientheight\":690,\"availwidth\":375,\"availheight\":800,\"bodywidth\":370,"
        "\"bodyheight\":680,\"orientation\":\"0\",\"devicepixelratio\":2.5}");
    const QString answer = GetResponse(vnTestRequest(), text);
    const TJson doc = vnTextToJson(answer);
    ASSERT_EQ(vnJsonStr(doc, "m", ""), QStringLiteral("html"));
    // Compared as text, since parsing would hide the order of the members: "m" has to come before
    // "o".
    EXPECT_TRUE(answer.startsWith(QLatin1String("{\"m\":\"html\",\"o\":\"<!DOCTYPE")));

    TCustomForm* form = Screen()->FormList().last();
    const TJson hint = vnTextToJson(form->Hint());
    EXPECT_EQ(vnJsonGet(hint, "os"), TJson(3));
    EXPECT_EQ(vnJsonStr(hint, "ip", ""), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(vnJsonStr(hint, "url", ""), QStringLiteral("http://127.0.0.1/engineapp.vn"));
    EXPECT_EQ(vnJsonStr(hint, "params", ""), QStringLiteral("k=v"));
    EXPECT_EQ(vnJsonGet(hint, "availheight"), TJson(800));
    EXPECT_EQ(vnJsonGet(hint, "truewidth"), TJson(938));  // 937.5, written as an integer
    // 812 * 2.5 = 2030, the screen height in device pixels.
    EXPECT_EQ(vnJsonGet(hint, "trueheight"), TJson(2030));
    EXPECT_EQ(vnJsonGet(hint, "devicepixelratio"), TJson(2.5));
    // The label shows what the form's mouse-up handler received: button, shift bits, width and
    // height. For os 3 the shift value is 1 << 3 = 8, and the size is that of the screen, not the
    // smaller inner one.
    auto* log = qobject_cast<TControl*>(form->FindComponent(QStringLiteral("LabelLog")));
    // Portrait: mbLeft (0); iPhone: ssLeft (bit 3).
    EXPECT_EQ(log->Caption(), QStringLiteral("up:0,8,375,812"));

    EXPECT_TRUE(vnTestLogHasInOrder({
        QStringLiteral(" -> Enter Init"), QStringLiteral(" -> Start Load Apps dll"),
        QStringLiteral("0 Assigned fLoad."), QStringLiteral("0 fLoad Success."),
        QStringLiteral("1 vnCombineJson Success."), QStringLiteral("3 vnSetProp Success."),
        QStringLiteral("4 Hide Form Success."), QStringLiteral("5 vnSetProp Success."),
        QStringLiteral("6 oForm.Showed ."), QStringLiteral("11 Before joPara."),
        QStringLiteral("12 Before SendResp."), QStringLiteral("13 After SendResp."),
        QStringLiteral(" -> End of vnProcessData 0")}));
    // This line belongs to the document request's path; its absence shows that the message took
    // the init path.
    EXPECT_FALSE(vnTestLogHas(QStringLiteral("0 fLoad before.")));

    // A missing size field ends the creation; nothing is left behind.
    const int forms = Screen()->FormCount();
    // The log still holds the successful creation; clearing it ties the code looked for below to
    // the broken message.
    vnTestClearLog();
    QString broken = text;
    // The comma goes with the member, so the text stays valid JSON and the missing field is the
    // only thing wrong with it.
    broken.replace(QLatin1String("\"bodyheight\":680,"), QString());
    EXPECT_EQ(GetResponse(vnTestRequest(), broken), QString());
    EXPECT_TRUE(vnTestLogHas(QStringLiteral(" -> End of vnProcessData -804")));
    EXPECT_EQ(Screen()->FormCount(), forms);

    vnTestClearLog();
    // The sizes are missing here as well, but the unknown application is noticed first: the answer
    // is the error page, not the empty text of code -804.
    EXPECT_EQ(GetResponse(vnTestRequest(), QStringLiteral("{\"m\":\"init\",\"url\":\"nosuch.vn\"}")),
              QStringLiteral("{\"m\":\"html\",\"o\":\"<html>error page</html>\"}"));
    EXPECT_TRUE(vnTestLogHas(QStringLiteral(" -> error at : hInst = 0. (1)2")));
}

TEST_F(EngineTest, PageCopyIsWrittenOnlyWhileTheHostSavesDebugPages)
{
    const QString copy = vnTestDir() + QLatin1String("_vntemp.html");
    // An earlier run of a page with the switch on may have left the file, which would spoil the
    // check that none is written.
    QFile::remove(copy);
    NewInstance();
    EXPECT_FALSE(QFile::exists(copy));

    vnEngineHost().SaveDebugPages = true;
    vnTestClearLog();
    const QString page = Get(QStringLiteral("engineapp.vn"));
    // Switched off before the ASSERT lines: a failed ASSERT leaves the test at once and would keep
    // the switch on for the tests after it.
    vnEngineHost().SaveDebugPages = false;
    ASSERT_TRUE(QFile::exists(copy));
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is the answered page itself, as UTF-8 behind the three bytes of a byte order mark.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF") + page.toUtf8());
    EXPECT_TRUE(vnTestLogHasInOrder({QStringLiteral("9 After StringReplace."), QStringLiteral("10 After SaveToFile.")}));
}
