/*
 * Appends the script part of a generated page: the runtime's script tags, the start of the Vue
 * instance, its mounted hook and its methods. The pieces share one open JavaScript expression:
 * vnAddScriptOpening starts the options object, vnAddMountedHook adds an entry to it and
 * vnAddMethods closes it together with the document, so they have to be called in that order.
 * Fixed text is built on first use and kept as blocks, while text holding the form's own values is
 * joined on each call. Marks such as [!handle!] are written out as they stand.
 */
#include "vnPageScript.h"

#include "vnPageText.h"
#include "vnScriptText.h"

// What is the same on every page lives in the runtime scripts of dist/ (web/dist/ in the source
// tree): the page keeps the lines whose text is fixed, its own values (window handle, shunt flag,
// form name, switches) and the calls into the runtime.

namespace {

// Goes through vnAppendUtf8, as TVNPageText::Line does, so a name joined to script text here has
// the same bytes as one written as a line.
std::string utf8(const QString& AText)
{
    std::string text;
    vnAppendUtf8(text, AText);
    return text;
}

} // namespace

void vnAddRuntimeIncludes(TVNPageText& APage)
{
    // The lambda runs on the first call only; later calls append the kept text.
    static const std::string block = [] {
        std::string line;
        for (const char* file : {"vornaanswer.js", "vornapost.js", "vornaupload.js", "vornacookie.js", "vornapage.js"}) {
            if (!line.empty())
                line += "\r\n";
            // The tags are joined by CR LF into a single element, so vnPageBlock trims just the
            // outer ends and adds the last CR LF. The browser runs the scripts in the order
            // listed.
            line += std::string("<script src=\"[!resource!]/") + file + "\" type=\"text/javascript\"></script>";
        }
        return vnPageBlock({line});
    }();
    APage.Block(block);
}

void vnAddScriptOpening(TVNPageText& APage)
{
    // The text stops inside the options object, after its el entry, so only further options may
    // follow. procResp sits on the prototype, which lets the hook's callbacks reach it through the
    // instance.
    static const std::string block = vnPageBlock({
        "<script>",
        "Vue.prototype.vnsetcookie = vorna.setCookie,Vue.prototype.vnsetcookiepro = vorna.setCookiePro,",
        "Vue.prototype.vngetcookie = function (name) {",
        R"js(var arr,reg=new RegExp("(^| )"+name+"=([^;]*)(;|$)");)js",
        "if(arr=document.cookie.match(reg))",
        "return unescape(arr[2]);",
        "else",
        "return '';",
        "},",
        "Vue.prototype.procResp = function (data){",
        "vorna.applyAnswer.call(this, data);",
        "}",
        "new Vue(",
        "{",
        "el: '#app',",
    });
    APage.Block(block);
}

void vnAddMountedHook(TVNPageText& APage, const TVNPageScriptFlags& AFlags,
                      const std::vector<std::string>& AControlMounted)
{
    // Both names keep the Vue instance for callbacks in which "this" is something else, such as
    // the plain functions given to addEventListener and setTimeout below.
    static const std::string opening = vnPageBlock({"/*[mounted_start]*/mounted() {", "var me = this;", "window._this = this;"});
    static const std::string sse = vnPageBlock({R"js(function ssesend(url) {let source = new EventSource(url);vorna.keepChannel(source);source.onmessage = (event) =>{eval(unescape(event.data));};source.onopen = (event) =>{};source.onerror = (event) =>{};}ssesend("/vns_sse_start_[!handle!]");)js"});
    // Indexed by HasMouseDown: element 0 passes false as the last argument, element 1 passes true.
    static const std::string mouseUp[2] = {vnPageBlock({"vorna.postMouseUp(this, [!handle!], [!shuntflag!], false);"}),
                                           vnPageBlock({"vorna.postMouseUp(this, [!handle!], [!shuntflag!], true);"})};
    // An arrow function keeps "this" as the Vue instance, so the call reaches the
    // beforeunloadHandler that vnAddMethods writes.
    static const std::string beforeUnload = vnPageBlock({"window.addEventListener('beforeunload', e => this.beforeunloadHandler(e));"});
    static const std::string scroll = vnPageBlock({
        "window.addEventListener('scroll', function() {",
        "let top = document.documentElement.scrollTop || document.body.scrollTop || window.pageYOffset;",
        R"js(axios.post('/vorna/post','{"m":"event","i":[!handle!],"c":"_scroll","v":"' + top + '"}'))js",
        ".then(resp =>{me.procResp(resp.data)});",
        "});",
    });
    static const std::string popState = vnPageBlock({R"js(window.onpopstate  = function(event) {axios.post('/vorna/post','{"m":"popstate","i":[!handle!]}').then(resp =>{window._this.procResp(resp.data)})};)js"});
    // Each resize event cancels the pending timer and starts a new one, so a drag posts once, 100
    // ms after its last event: events at 0, 40 and 90 ms give one post at 190 ms.
    static const std::string resize = vnPageBlock({
        "window.addEventListener(",
        R"js("resize" ,)js",
        "function() {",
        "var target = this;",
        "if (target.resizeFlag){",
        "clearTimeout(target.resizeFlag);",
        "}",
        "target.resizeFlag = setTimeout(function() {",
        "vorna.postScreen([!handle!], [!shuntflag!])",
        ".then(resp =>{window._this.procResp(resp.data)});",
        "target.resizeFlag = null;",
        "}, 100);",
        "},",
        "false",
        ");",
    });
    // Left without a closing semicolon because the .catch line built below continues the same
    // promise chain.
    static const std::string heartPost = vnPageBlock({
        R"js(axios.post('/vorna/post','{"m":"heart","i":[!handle!]}',{headers:{shuntflag:[!shuntflag!]}}))js",
        ".then(resp =>{window._this.procResp(resp.data)})",
    });
    // The interval is in milliseconds: 300000 is five minutes between heartbeats.
    static const std::string heartEnd = vnPageBlock({"}, 300000);"});
    static const std::string mounted = vnPageBlock({R"js(axios.post('/vorna/post','{"m":"mounted","i":[!handle!]}',{headers:{shuntflag:[!shuntflag!]}}).then(resp =>{window._this.procResp(resp.data);});)js"});
    static const std::string closing = vnPageBlock({"},/*[mounted_end]*/"});

    APage.Block(opening);
    if (AFlags.Sse)
        APage.Block(sse);
    if (AFlags.HasMouseUp)
        APage.Block(mouseUp[AFlags.HasMouseDown ? 1 : 0]);
    APage.Block(beforeUnload);
    // Runs ahead of the controls' statements. An empty script is skipped, since Line would still
    // write a bare CR LF for it.
    if (!AFlags.QueuedScript.isEmpty())
        APage.Line(QStringView(AFlags.QueuedScript));
    APage.Lines(AControlMounted);
    if (AFlags.HasHelp)
        APage.Block(scroll);
    APage.Block(popState);
    if (AFlags.HasMouseUp)
        APage.Block(resize);
    if (AFlags.Heartbeat) {
        // One string serves both the declaration and clearInterval, which must name the same
        // variable: a form named Form1 gives Form1hearttimer.
        const std::string timer = utf8(AFlags.Name) + "hearttimer";
        APage.Line("let " + timer + " = window.setInterval(function() {");
        APage.Block(heartPost);
        // A failed heartbeat shows the notice and stops the timer, so the notice is not repeated
        // every interval. The text stands inside a double-quoted script string and therefore goes
        // through vnAppendScriptString.
        std::string notice = ".catch((error) =>{window._this.vnnotify(\"Info\",\"";
        vnAppendScriptString(notice, AFlags.DisconnectText);
        notice += "\");clearInterval(" + timer + ");});";
        APage.Line(notice);
        APage.Block(heartEnd);
    }
    // With HasMouseUp set as well, this post is left out; the postMouseUp call above then carries
    // true instead.
    if (AFlags.HasMouseDown && !AFlags.HasMouseUp)
        APage.Block(mounted);
    APage.Block(closing);
}

void vnAddMethods(TVNPageText& APage, const TVNPageScriptFlags& AFlags,
                  const std::vector<std::string>& AControlMethods)
{
    static const std::string opening = vnPageBlock({
        "/*[methods_start]*/methods: {",
        "ToWebsite: vorna.toWebsite,",
        "vnInputClick: vorna.inputClick,",
        "vnInputChange: vorna.postFileNames,",
        "filterHandler: vorna.filterHandler,",
    });
    static const std::string beforeUnload = vnPageBlock({"beforeunloadHandler (e) {vorna.postBeforeUnload(this, [!handle!], [!shuntflag!]);},"});
    // The first entries follow the controls' methods directly, so each of those must bring its own
    // trailing comma. The "});" line closes the "new Vue(" that vnAddScriptOpening left open. The
    // vnevent entry is two adjacent literals that form one line.
    static const std::string closing = vnPageBlock({
        "vnnotify: vorna.notify,",
        "vnexecute: vorna.runScript,",
        "vnalert: vorna.alert,",
        "vnwechat (wxtype,wxvalue) {vorna.postWechat(this, [!handle!], [!shuntflag!], wxtype, wxvalue);},",
        "vnevent (val,compname,compvalue,compevent,handle) {vorna.postEvent(this, [!shuntflag!], val, compname, "
        "compvalue, compevent, handle);},",
        "processinputquery (val) {vorna.postInputQuery(this, [!shuntflag!]);},",
        "},/*[methods_end]*/",
        "beforeDestroy() {vorna.leavePage(this);},",
        "});",
        "</script>",
        "</body>",
        "</html>",
    });

    APage.Block(opening);
    // The form's name as a double-quoted script string.
    std::string submit = "vnInputSubmit (fid,destdir) {vorna.submitUpload(this, fid, destdir, [!handle!], \"";
    vnAppendScriptString(submit, AFlags.Name);
    submit += "\");},";
    APage.Line(submit);
    APage.Block(beforeUnload);
    APage.Lines(AControlMethods);
    APage.Block(closing);
}
