// The generated page: skeleton, markers, what the form's handlers and Hint switch on and off,
// and that the page is well-formed HTML with a script that parses.
#include "renderTestSupport.h"

#include <QFile>

namespace {

// An empty handler is enough: the tests look at whether an event is assigned, and none of them
// fires it.
const TMouseEvent kMouse = [](TObject*, TMouseButton, TShiftState, int, int) {};

QStringList between(const QStringList& lines, const QString& first, const QString& last)
{
    const int from = lines.indexOf(first);
    const int to = lines.indexOf(last);
    return (from >= 0 && to > from) ? lines.mid(from + 1, to - from - 1) : QStringList();
}

// Placeholders are filled before the checks because a raw marker isn't valid JavaScript:
// clientid:[!handle!] would be a syntax error. The checks use EXPECT, so a page with bad markup
// still gets its script checked.
void expectParses(const QString& page)
{
    const QString filled = fillPlaceholders(page);
    // VORNA_RENDER_DUMP=<file> keeps the last checked page for a look in a browser.
    if (qEnvironmentVariableIsSet("VORNA_RENDER_DUMP")) {
        QFile dump(qEnvironmentVariable("VORNA_RENDER_DUMP"));
        if (dump.open(QIODevice::WriteOnly))
            dump.write(filled.toUtf8());
    }
    QString error;
    EXPECT_TRUE(htmlWellFormed(filled, &error)) << error.toStdString();
    const QString script = inlineScripts(filled);
    // An empty text is a valid script, so without this line a page that lost its scripts would
    // pass the parse check.
    EXPECT_FALSE(script.isEmpty());
    EXPECT_TRUE(scriptParses(script, &error)) << error.toStdString();
}

} // namespace

TEST_F(RenderTest, PageSkeletonLineByLine)
{
    TForm1 form;
    form.SetColor(vnRGB(0xFF, 0x80, 0x00));
    // The top of 12 comes back as Form1__top:"12px" in the data block, while the body style keeps
    // top:0px.
    form.SetBounds(0, 12, 800, 600);
    vnCreate<TButton>(&form, &form, QStringLiteral("Button1"));
    const QString page = vnFormToHtml(&form);
    const QStringList lines = pageLines(page);

    EXPECT_TRUE(page.endsWith("</html>\r\n"));
    EXPECT_FALSE(page.endsWith("\r\n\r\n"));
    EXPECT_TRUE(page.startsWith(
        "<!DOCTYPE html>\r\n<html lang=\"zh-CN\">\r\n\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0,minimum-scale=1.0,"
        "maximum-scale=1.0,user-scalable=no\">\r\n<meta http-equiv=\"X-UA-Compatible\" content=\"ie=edge\">\r\n"
        "<title>[!caption!]</title>\r\n</head>\r\n<body  style=\"top:0px;background-color:#FF8000;\">\r\n"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), "<!DOCTYPE html>");
    EXPECT_EQ(lines.last(), "</html>");
    // A code above 32 at both ends means that no line has leading or trailing blanks or control
    // characters. Empty lines are left out because front() and back() need at least one character.
    for (const QString& line : lines) {
        if (!line.isEmpty()) {
            EXPECT_GT(line.front().unicode(), 32) << line.toStdString();
            EXPECT_GT(line.back().unicode(), 32) << line.toStdString();
        }
    }

    // Markers: each once, on their own lines or at the start or end of the lines shown.
    for (const char* marker : {"<!--[style_start]-->", "<!--[style_end]-->", "<!--[app_start]-->", "<!--[app_end]-->",
                               "/*[data_start]*/", "/*[data_end]*/", "/*[mounted_start]*/", "/*[mounted_end]*/",
                               "/*[methods_start]*/", "/*[methods_end]*/"})
        EXPECT_EQ(countOf(page, marker), 1) << marker;
    for (const char* line : {"<!--[style_start]-->", "<!--[style_end]-->", "<!--[app_start]-->",
                             "</div><!--[app_end]-->", "/*[data_start]*/data: function () {", "},/*[data_end]*/",
                             "/*[mounted_start]*/mounted() {", "},/*[mounted_end]*/", "/*[methods_start]*/methods: {",
                             "},/*[methods_end]*/"})
        EXPECT_TRUE(lines.contains(line)) << line;

    const int appStart = lines.indexOf("<!--[app_start]-->");
    EXPECT_EQ(lines.at(appStart + 1),
              "<div id=\"app\" class=\"vnnocusor\" style=\"position:absolute;overflow-x:hidden;overflow-y:auto;"
              "left:0;top:0;right:0;bottom:0;margin: 0 auto;background-color:#FF8000\" "
              ":style=\"{width:Form1__wid,height:Form1__hei}\" >");
    EXPECT_EQ(lines.at(appStart + 5), "<div id=\"button1\" data-module=\"vntbutton\">");

    // Compares the whole block, so a key that is added, lost or moved fails here. The form's keys
    // stand before button1__cap from the button's module, and the other keys follow it. The last
    // one, shuntflag, has no comma after it.
    EXPECT_EQ(between(lines, "/*[data_start]*/data: function () {", "},/*[data_end]*/"),
              QStringList({"return {", "image_preview_list:[],", "name:\"Form1\",", "Form1__top:\"12px\",",
                           "Form1__wid:\"800px\",", "Form1__hei:\"600px\",", "button1__cap:\"\",",
                           "input_query_visible:false,", "input_query_caption:\"Input Query\",",
                           "input_query_inputname:\"new\",", "input_query_cancelcaption:\"Cancel\",",
                           "input_query_okcaption:\"OK\",", "input_query_inputdefault:\"\",",
                           "input_query_method:\"processinputquery\",", "input_query_handle:0,", "vn_upload__acc:'',",
                           "vn_upload__dir:'',", "clientid:[!handle!],", "vn_upload__formhandle:0,",
                           "vnloading:false,", "vnloading__cap:\"loading ...\",", "shuntflag:[!shuntflag!]", "}"}));
    // After the libraries and vorna.js come the page runtime scripts, then the style block.
    const int css = lines.indexOf("<link rel=\"stylesheet\" type=\"text/css\" href=\"[!resource!]/_vorna/vorna.css\" />");
    ASSERT_GE(css, 0);
    EXPECT_EQ(lines.at(css - 2), "<script src=\"[!resource!]/vorna.js\" type=\"text/javascript\"></script>");
    EXPECT_EQ(lines.mid(css + 1, 6),
              QStringList({"<script src=\"[!resource!]/vornaanswer.js\" type=\"text/javascript\"></script>",
                           "<script src=\"[!resource!]/vornapost.js\" type=\"text/javascript\"></script>",
                           "<script src=\"[!resource!]/vornaupload.js\" type=\"text/javascript\"></script>",
                           "<script src=\"[!resource!]/vornacookie.js\" type=\"text/javascript\"></script>",
                           "<script src=\"[!resource!]/vornapage.js\" type=\"text/javascript\"></script>",
                           "<!--[style_start]-->"}));
    EXPECT_EQ(lines.mid(lines.size() - 4), QStringList({"});", "</script>", "</body>", "</html>"}));
    EXPECT_TRUE(lines.contains(
        "window.onpopstate  = function(event) {axios.post('/vorna/post','{\"m\":\"popstate\",\"i\":[!handle!]}')"
        ".then(resp =>{window._this.procResp(resp.data)})};"));
    expectParses(page);
}

// In the three cases the cover is hidden without OnMouseUp, shown with it, and hidden again when
// DockSite is set as well. The screen messages and the resize listener follow OnMouseUp alone, so
// DockSite in the third case hides the cover and leaves them in the page.
TEST_F(RenderTest, LoadingCoverAndScreenMessagesFollowOnMouseUp)
{
    struct Case { bool mouseUp; bool dockSite; bool coverHidden; };
    for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
        SCOPED_TRACE(testing::Message() << "OnMouseUp " << c.mouseUp << " DockSite " << c.dockSite);
        TForm1 form;
        if (c.mouseUp)
            form.OnMouseUp = kMouse;
        form.SetDockSite(c.dockSite);
        const QString page = vnFormToHtml(&form);
        const QStringList lines = pageLines(page);
        const QString cover = lines.at(10);
        EXPECT_TRUE(cover.startsWith("<div id=\"_loading\" style=\"background-color:#fff;z-index:990;"));
        EXPECT_EQ(cover.endsWith("position:absolute;display:none;\">"), c.coverHidden) << cover.toStdString();
        EXPECT_EQ(lines.at(11), "<div class=\"loading-container\" style=\"position:absolute;top:100px;\">\r"
                               "<div class=\"vnloadingring\"></div>\r</div>\r</div>");
        EXPECT_EQ(page.contains("vorna.postMouseUp("), c.mouseUp);
        EXPECT_EQ(page.contains("vorna.postScreen("), c.mouseUp);
        EXPECT_EQ(lines.contains("\"resize\" ,"), c.mouseUp);
        expectParses(page);
    }
}

// OnMouseDown is set in both halves, so OnMouseUp is the one difference between them. Without it
// the page posts "mounted" itself. With it the direct post must be gone, or the message would go
// out twice, once directly and once after the answer to postMouseUp.
TEST_F(RenderTest, MountedMessageDirectOnlyWithoutOnMouseUp)
{
    const QString direct = "axios.post('/vorna/post','{\"m\":\"mounted\",\"i\":[!handle!]}',{headers:{shuntflag:"
                           "[!shuntflag!]}}).then(resp =>{window._this.procResp(resp.data);});";
    {
        TForm1 form;
        form.OnMouseDown = kMouse;
        const QString page = vnFormToHtml(&form);
        EXPECT_TRUE(pageLines(page).contains(direct));
        EXPECT_FALSE(page.contains("vorna.postMouseUp("));
    }
    {
        TForm1 form;
        form.OnMouseDown = kMouse;
        form.OnMouseUp = kMouse;
        const QString page = vnFormToHtml(&form);
        EXPECT_FALSE(pageLines(page).contains(direct));
        // The first answer is followed by the "mounted" message.
        EXPECT_TRUE(pageLines(page).contains("vorna.postMouseUp(this, [!handle!], [!shuntflag!], true);"));
        expectParses(page);
    }
}

TEST_F(RenderTest, HeartbeatUnlessAlphaBlend)
{
    // gConfig is global. The test keeps a copy, works on an empty object so that other settings
    // can't change the page, and puts the copy back in its last line.
    const TJson saved = gConfig;
    gConfig = TJson::object();
    // The quotes test the escaping: the text goes into a double-quoted script string, so the page
    // must have a backslash before both, or the string would end early.
    gConfig["disconnect"] = "Lost \"link\"";
    {
        TForm1 form;
        const QStringList lines = pageLines(vnFormToHtml(&form));
        // The timer variable takes its name from the form, and the catch branch clears it by that
        // name, so a failed post stops the beat. The interval of 300000 ms is five minutes.
        const int start = lines.indexOf("let Form1hearttimer = window.setInterval(function() {");
        ASSERT_GE(start, 0);
        EXPECT_EQ(lines.mid(start + 1, 4),
                  QStringList({"axios.post('/vorna/post','{\"m\":\"heart\",\"i\":[!handle!]}',{headers:{shuntflag:"
                               "[!shuntflag!]}})",
                               ".then(resp =>{window._this.procResp(resp.data)})",
                               ".catch((error) =>{window._this.vnnotify(\"Info\",\"Lost \\\"link\\\"\");"
                               "clearInterval(Form1hearttimer);});",
                               "}, 300000);"}));
    }
    gConfig = TJson::object();
    {
        TForm1 form;
        const QString page = vnFormToHtml(&form);
        EXPECT_TRUE(page.contains("vnnotify(\"Info\",\"Network is disconnected!\")"));
    }
    {
        TForm1 form;
        form.SetAlphaBlend(true);
        const QString page = vnFormToHtml(&form);
        EXPECT_FALSE(page.contains("hearttimer"));
        EXPECT_FALSE(page.contains("\"m\":\"heart\""));
        expectParses(page);
    }
    gConfig = saved;
}

// "a.PNG" ends in ".PNG" and matches regardless of case. The last four characters of "a.jpeg" are
// "jpeg" without the dot, so it isn't taken for a JPEG file and gets image/x-icon, the same type
// as ".ico".
TEST_F(RenderTest, IconRowTypeFromTheLastFourCharacters)
{
    struct Case { const char* icon; const char* type; };
    for (const Case& c : {Case{"/favicon.ico", "image/x-icon"}, Case{"a.PNG", "image/png"}, Case{"a.gif", "image/gif"},
                          Case{"a.jpg", "image/jpeg"}, Case{"a.svg", "image/svg+xml"},
                          Case{"a.jpeg", "image/x-icon"}}) {
        SCOPED_TRACE(c.icon);
        TForm1 form;
        vnSetHintProp(&form, "icon", c.icon);
        const QStringList lines = pageLines(vnFormToHtml(&form));
        EXPECT_EQ(lines.at(8), QString("<link rel=\"shortcut icon\" href=\"%1\" type=\"%2\">").arg(c.icon, c.type));
        EXPECT_EQ(lines.at(9), "</head>");
    }
    TForm1 plain;
    // An empty icon counts as none: no row is written and the closing head tag keeps index 8.
    vnSetHintProp(&plain, "icon", "");
    EXPECT_EQ(pageLines(vnFormToHtml(&plain)).at(8), "</head>");
}

TEST_F(RenderTest, HintKeysShapeThePage)
{
    TForm1 form;
    form.SetHeight(480);
    form.SetColor(vnRGB(1, 2, 3));
    auto* button = vnCreate<TButton>(&form, &form, QStringLiteral("Button1"));
    setRecorder(button, R"({"extra":["<script src=\"x.js\"></script>"]})");
    // VNSTYLE in capitals still takes effect, so this key is found regardless of case. The height
    // of 600 must win over the 480 set on the form.
    form.SetHint(R"({"vnattr":"data-x=\"1\"","VNSTYLE":"margin:0;","head":["<meta name=\"a\" content=\"1\">","<script src=\"h.js\"></script>"],"height":600,"sse":"1"})");
    const QString hintBefore = form.Hint();
    const QString page = vnFormToHtml(&form);
    const QStringList lines = pageLines(page);

    // The margin from VNSTYLE comes after the form's own declarations. In CSS a later declaration
    // of the same property wins, so the Hint can override them.
    EXPECT_EQ(lines.at(9), "<body  data-x=\"1\" style=\"top:0px;background-color:#010203;margin:0;\">");
    // The five lines from styleStart - 2 show both places: strings from the Hint's head key stand
    // before the start marker, a module's extra lines between the two markers.
    const int styleStart = lines.indexOf("<!--[style_start]-->");
    EXPECT_EQ(lines.mid(styleStart - 2, 5),
              QStringList({"<meta name=\"a\" content=\"1\">", "<script src=\"h.js\"></script>", "<!--[style_start]-->",
                           "<script src=\"x.js\"></script>", "<!--[style_end]-->"}));
    EXPECT_TRUE(lines.contains("Form1__hei:\"600px\","));
    EXPECT_EQ(countOf(page, "ssesend(\"/vns_sse_start_[!handle!]\");"), 1);
    EXPECT_EQ(form.Hint(), hintBefore);
    expectParses(page);
}

// Text that isn't JSON raises no error. It acts like a Hint without keys: no icon row, no added
// body attribute, no sse call, and the height is the form's own 480.
TEST_F(RenderTest, HintThatIsNotJsonCountsAsEmpty)
{
    TForm1 form;
    form.SetHeight(480);
    form.SetHint("plain words");
    const QString page = vnFormToHtml(&form);
    const QStringList lines = pageLines(page);
    EXPECT_EQ(lines.at(8), "</head>");
    EXPECT_TRUE(lines.at(9).startsWith("<body  style="));
    EXPECT_TRUE(lines.contains("Form1__hei:\"480px\","));
    EXPECT_FALSE(page.contains("ssesend"));
}

TEST_F(RenderTest, QueuedScriptScrollAndScrollBarSwitches)
{
    TForm1 form;
    form.SetHelpFile("this.vnalert('hi');");
    form.OnHelp = [](quint16, qint64, bool&) { return true; };
    form.VertScrollBar().Visible = false;
    vnCreate<TButton>(&form, &form, QStringLiteral("Button1"));
    const QString page = vnFormToHtml(&form);
    const QStringList lines = pageLines(page);
    // The order after the beforeunload listener is fixed: the script queued in HelpFile comes
    // first, then the mounted lines of the controls, then the scroll listener.
    const int unload = lines.indexOf("window.addEventListener('beforeunload', e => this.beforeunloadHandler(e));");
    ASSERT_GE(unload, 0);
    EXPECT_EQ(lines.at(unload + 1), "this.vnalert('hi');");
    EXPECT_EQ(lines.at(unload + 2), "console.log('button1');");
    EXPECT_EQ(lines.at(unload + 3), "window.addEventListener('scroll', function() {");
    EXPECT_TRUE(page.contains("\"c\":\"_scroll\""));
    // Hiding the vertical scroll bar turns the root element's usual overflow-x:hidden and
    // overflow-y:auto into a plain overflow:hidden.
    EXPECT_TRUE(page.contains("style=\"position:absolute;overflow:hidden;left:0;"));
    EXPECT_EQ(form.HelpFile(), "this.vnalert('hi');");
    expectParses(page);
}

// No single line is checked here. What counts is the combination: a fragment may be right alone
// and still break the page next to another, for example through a missing comma between data keys
// or an unclosed element around the embedded form.
TEST_F(RenderTest, EveryFeatureAtOnceStillParses)
{
    TForm1 form;
    form.OnMouseUp = kMouse;
    form.OnMouseDown = kMouse;
    form.OnHelp = [](quint16, qint64, bool&) { return true; };
    form.SetHelpFile("console.log(\"queued\");");
    form.SetHint(R"({"icon":"a.png","sse":1,"head":["<link rel=\"stylesheet\" href=\"h.css\">"]})");
    auto* panel = vnCreate<TPanel>(&form, &form, QStringLiteral("Panel1"));
    vnCreate<TButton>(&form, panel, QStringLiteral("Button1"));
    vnCreate<TLabel>(&form, panel, QStringLiteral("Label1"));
    vnCreate<TTimer>(&form, QStringLiteral("Timer1"));
    vnCreate<TMainMenu>(&form, QStringLiteral("MainMenu1"));
    auto* sub = new TForm2(&form);
    sub->SetParent(panel);
    vnCreate<TButton>(sub, sub, QStringLiteral("Button2"));
    expectParses(vnFormToHtml(&form));
}
