// Update answers: queued script, full re-renders asked for by DockSite and ParentFont, other
// rendering modes; and the head-to-script conversion.
#include "engineFixture.h"

#include "engine/vnPage.h"
#include "vnBasePrivate.h"
#include "vnVcl.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// Posts events to a live engine instance and compares the answer text, then calls the head,
// section and marker helpers directly on fixed strings. NewInstance gives the handle that the
// event messages carry, and Form reaches the same form to set state before a post or read it
// afterwards. The form's own properties steer the answer: HelpFile holds queued script, DockSite
// and ParentFont ask for a full page script, and HelpKeyword picks the rendering mode. Order
// matters, since state left by one post decides the shape of the next answer.
TEST_F(EngineTest, QueuedScriptEndsTheUpdate)
{
    const qint64 h = NewInstance();
    EXPECT_EQ(Post(Event(h, QStringLiteral("buttonscript"), QString(), QStringLiteral("onclick"))),
              vnTestUpdate(QStringLiteral("alert('hi');")));
    EXPECT_EQ(Form(h)->HelpFile(), QString());
    // Script left over from before the event is dropped when the event starts.
    Form(h)->SetHelpFile(QStringLiteral("stale();"));
    EXPECT_EQ(Post(Event(h, QStringLiteral("button1"), QString(), QStringLiteral("onclick"))),
              vnTestUpdate(QStringLiteral("this.label1__cap=\"Clicked 1\";")));
}

TEST_F(EngineTest, DockSiteRerendersOnceParentFontEveryTime)
{
    const qint64 h = NewInstance();
    const QString docked = Post(Event(h, QStringLiteral("buttondock"), QString(), QStringLiteral("onclick")));
    // The answer is JSON with the script under "o". A missing key gives the empty default, so the
    // checks below fail rather than crash.
    const QString script = vnJsonStr(vnTextToJson(docked), "o", "");
    EXPECT_TRUE(script.startsWith(QLatin1String("var oScript"))) << script.left(120).toStdString();
    EXPECT_TRUE(script.contains(QLatin1String("\rfor (let i = 1; i < 10000; i++) {\rclearInterval(i);\r}\rvar Profile = Vue.extend({\rtemplate : `")));
    EXPECT_TRUE(script.endsWith(QLatin1String("\r})\rnew Profile().$mount(\"#app\");")));
    EXPECT_TRUE(script.contains(QLatin1String("label1__cap:\"Docked\",")));
    EXPECT_TRUE(script.contains(QLatin1String("dist/button.js")));
    // A marker still present here would mean the page text reached the script without being
    // filled.
    EXPECT_FALSE(script.contains(QLatin1String("[!handle!]")));
    // The re-render clears the flag, so the next click gets a small update again.
    EXPECT_FALSE(Form(h)->DockSite());
    EXPECT_TRUE(bool(Form(h)->OnMouseUp));  // given back after the re-render

    EXPECT_EQ(Post(Event(h, QStringLiteral("button1"), QString(), QStringLiteral("onclick"))),
              vnTestUpdate(QStringLiteral("this.label1__cap=\"Clicked 1\";")));

    // ParentFont is not cleared by a re-render, so both later clicks, which do not set it
    // themselves, still return the whole page script.
    Post(Event(h, QStringLiteral("buttonparentfont"), QString(), QStringLiteral("onclick")));
    for (int i = 0; i < 2; ++i) {
        const QString full = Post(Event(h, QStringLiteral("button1"), QString(), QStringLiteral("onclick")));
        EXPECT_TRUE(full.contains(QLatin1String("new Profile().$mount"))) << i;
    }
}

TEST_F(EngineTest, FullRerenderKeepsMarkupInsideTheTemplateLiteral)
{
    // A control whose markup carries a back quote, "${" and a back slash: the template literal
    // must give the markup back unchanged, not end early or run code.
    const qint64 h = NewInstance();
    // If "${x}" were left live, node would stop on the undefined x. A bare trailing back slash
    // would swallow the quote that closes the id attribute.
    vnCreate<TLabel>(Form(h), Form(h), QStringLiteral("q`${x}\\"));
    const QString docked = Post(Event(h, QStringLiteral("buttondock"), QString(), QStringLiteral("onclick")));
    const QString script = vnJsonStr(vnTextToJson(docked), "o", "");
    const QString open = QStringLiteral("template : `");
    const int from = script.indexOf(open) + open.size();
    // The end is found by back quote, comma and carriage return together. The back quote in the
    // label's name has no comma after it, so it cannot end the range early.
    const int to = script.indexOf(QLatin1String("`,\r"), from);
    // A failed search gives -1, so from would be 12 - 1 = 11, below the 12 characters of the
    // opening text. Stopping here keeps mid() from cutting at bad positions.
    ASSERT_TRUE(from >= open.size() && to > from) << script.toStdString();

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("literal.js")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("process.stdout.write(`" + script.mid(from, to - from).toUtf8() + "`);");
    // Closing flushes the buffered bytes; node could otherwise read a partial file.
    file.close();
    QProcess node;
    node.start(QStringLiteral("/usr/bin/node"), {file.fileName()});
    ASSERT_TRUE(node.waitForFinished(30000));
    EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    // The id must come back as q, back quote, ${x} and one back slash, exactly the characters
    // given to the label.
    EXPECT_TRUE(QString::fromUtf8(node.readAllStandardOutput()).contains(QStringLiteral("id=\"q`${x}\\\"")));
}

TEST_F(EngineTest, FullRerenderSendsMountedForOwnedFormsWithAMountedHandler)
{
    const qint64 h = NewInstance();
    const qint64 other = NewInstance();
    auto* withHandler = new TForm(Form(h));
    // The handler body is empty because only its being assigned counts.
    withHandler->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {};
    auto* withoutHandler = new TForm(Form(h));
    // This form has a handler but belongs to the other instance, so a re-render of h must not
    // mention it.
    auto* elsewhere = new TForm(Form(other));
    elsewhere->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {};

    const QString docked = Post(Event(h, QStringLiteral("buttondock"), QString(), QStringLiteral("onclick")));
    const QString script = vnJsonStr(vnTextToJson(docked), "o", "");
    const auto mountedPost = [](TCustomForm* AForm) {
        return QStringLiteral("\raxios.post('/vorna/post','{\"m\":\"mounted\",\"i\":%1}')"
                              ".then(resp =>{window._this.procResp(resp.data);});").arg(AForm->Handle());
    };
    // The mounted post comes after the script that mounts the page, so it has to be the very end
    // of the text.
    EXPECT_TRUE(script.endsWith(mountedPost(withHandler))) << script.right(200).toStdString();
    EXPECT_FALSE(script.contains(mountedPost(withoutHandler)));
    EXPECT_FALSE(script.contains(mountedPost(elsewhere)));
}

TEST_F(EngineTest, OtherRenderingModesGetNoAnswer)
{
    const qint64 h = NewInstance();
    Form(h)->SetHelpKeyword(QStringLiteral("embed"));
    TJson scroll = Message("event", h);
    scroll["c"] = "_scroll";
    scroll["v"] = "3";
    EXPECT_EQ(Post(scroll), vnTestUpdate(QStringLiteral("this.labellog__cap=\"scroll:3\";")));
    Form(h)->SetHelpKeyword(QStringLiteral("raw"));
    scroll["v"] = "4";
    EXPECT_EQ(Post(scroll), QString());
    // The answer was empty but the event still ran: the label moved from scroll:3 to scroll:4. The
    // raw mode drops the output, not the work.
    EXPECT_EQ(Caption(h, "LabelLog"), QStringLiteral("scroll:4"));
}

TEST(EngineHeadToScript, LinesOfTheThreeKinds)
{
    // The input mixes both line endings, leading blanks, upper-case tags and an attribute order
    // that differs between the two links.
    const QString head = QStringLiteral(
        "\r\n"
        "    <script src=\"dist/a.js\" type=\"text/javascript\"></script>\r\n"
        "<STYLE>body{color:red}</STYLE>\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"dist/b.css\" />\r\n"
        "<meta charset=\"utf-8\">\r\n"
        "<link data-x=\"1\" href=\"c.css\">");
    // The number in each variable name is the zero-based line index. The empty first line is 0,
    // the script 1, the style 2 and the first link 3; the meta line yields nothing but still uses
    // up 4, so the last link is 5. Links get a fixed type and rel even when the source has
    // neither.
    const QString expected = QStringLiteral(
        "var oScript1 = document.createElement(\"script\");oScript1.type = \"text/javascript\";"
        "oScript1.src = \"dist/a.js\";document.getElementsByTagName(\"head\")[0].appendChild(oScript1);"
        "var styleNode2 = document.createElement(\"style\");styleNode2.innerHTML=\"body{color:red}\";"
        "document.head.appendChild(styleNode2);"
        "var oScript3 = document.createElement(\"link\");oScript3.type = \"text/css\";oScript3.rel  = \"stylesheet\";"
        "oScript3.href = \"dist/b.css\";document.getElementsByTagName(\"head\")[0].appendChild(oScript3);"
        "var oScript5 = document.createElement(\"link\");oScript5.type = \"text/css\";oScript5.rel  = \"stylesheet\";"
        "oScript5.href = \"c.css\";document.getElementsByTagName(\"head\")[0].appendChild(oScript5);");
    EXPECT_EQ(HeadToScript(head), expected);
    EXPECT_EQ(HeadToScript(QString()), QString());
    EXPECT_EQ(HeadToScript(QStringLiteral("<div>\r\n<p>")), QString());
}

TEST(EngineSections, MarkersAndSections)
{
    // The section ends at the first end marker after the start, so the later "b" is not taken in.
    // When either marker is missing the result is empty, not the rest of the text.
    EXPECT_EQ(vnPageSection(QStringLiteral("a<s>mid<e>b<e>"), QStringLiteral("<s>"), QStringLiteral("<e>")),
              QStringLiteral("mid"));
    EXPECT_EQ(vnPageSection(QStringLiteral("a<s>mid"), QStringLiteral("<s>"), QStringLiteral("<e>")), QString());
    EXPECT_EQ(vnPageSection(QStringLiteral("mid<e>"), QStringLiteral("<s>"), QStringLiteral("<e>")), QString());
    EXPECT_EQ(vnAnswerText(QStringLiteral("none"), QString()), QStringLiteral("{\"m\":\"none\",\"o\":\"\"}"));
}

TEST(EngineSections, MarkersAreFilledOnceAndTheCaptionIsHtml)
{
    TForm form;
    const QString handle = QString::number(form.Handle());
    struct TCase
    {
        const char* Caption;
        const char* Page;
        QString Filled;
    };
    // Filling is a single pass: a caption of "[!handle!]" stays as text while the page's own
    // handle marker beside it is replaced. In the last row the unclosed "[!" is kept and the
    // complete marker after it becomes x, giving "[!x".
    const TCase cases[] = {
        {"App", "<title>[!caption!]</title>[!handle!]|[!resource!]|[!shuntflag!]|[!classname!]",
         "<title>App</title>" + handle + "|dist|4|TForm"},
        // A caption that looks like a marker, or like markup, stays text.
        {"[!handle!]", "[!caption!]/[!handle!]", "[!handle!]/" + handle},
        {"</title><b>&\"", "[!caption!]", "&lt;/title&gt;&lt;b&gt;&amp;&quot;"},
        // Unknown and broken markers are left as they are.
        {"x", "[!nothing!][![!caption!]", "[!nothing!][!x"},
    };
    for (const TCase& c : cases) {
        form.SetCaption(QLatin1String(c.Caption));
        EXPECT_EQ(vnFillPageMarkers(QLatin1String(c.Page), &form, 4), c.Filled) << c.Page;
    }
    // Server text in a script string never forms a marker.
    EXPECT_EQ(vnScriptString(QStringLiteral("[!handle!] [x] [")), QStringLiteral("\\x5B!handle!] [x] ["));
}
