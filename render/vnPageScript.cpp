#include "vnPageScript.h"

#include "vnScriptText.h"

#include <initializer_list>

// What is the same on every page lives in the runtime scripts of dist/ (web/dist/ in the source
// tree): the page keeps the lines whose text is fixed, its own values (window handle, shunt flag,
// form name, switches) and the calls into the runtime.

namespace {

void add(QStringList& lines, std::initializer_list<const char*> texts)
{
    for (const char* text : texts)
        lines << QString::fromUtf8(text);
}

QLatin1String jsBool(bool AValue)
{
    return AValue ? QLatin1String("true") : QLatin1String("false");
}

// The form's name as a double-quoted script string.
QString jsName(const TVNPageScriptFlags& AFlags)
{
    return QLatin1Char('"') + vnScriptString(AFlags.Name) + QLatin1Char('"');
}

} // namespace

QString vnRuntimeIncludes()
{
    QString line;
    for (const char* file : {"vornaanswer.js", "vornapost.js", "vornaupload.js", "vornacookie.js", "vornapage.js"}) {
        if (!line.isEmpty())
            line += QLatin1String("\r\n");
        line += QLatin1String("<script src=\"[!resource!]/") + QLatin1String(file)
                + QLatin1String("\" type=\"text/javascript\"></script>");
    }
    return line;
}

void vnAddScriptOpening(QStringList& ALines)
{
    add(ALines, {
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
}

void vnAddMountedHook(QStringList& ALines, const TVNPageScriptFlags& AFlags, const QStringList& AControlMounted)
{
    add(ALines, {"/*[mounted_start]*/mounted() {", "var me = this;", "window._this = this;"});
    if (AFlags.Sse)
        add(ALines, {R"js(function ssesend(url) {let source = new EventSource(url);source.onmessage = (event) =>{eval(unescape(event.data));};source.onopen = (event) =>{};source.onerror = (event) =>{};}ssesend("/vns_sse_start_[!handle!]");)js"});
    if (AFlags.HasMouseUp)
        ALines << QLatin1String("vorna.postMouseUp(this, [!handle!], [!shuntflag!], ") + jsBool(AFlags.HasMouseDown)
                      + QLatin1String(");");
    add(ALines, {"window.addEventListener('beforeunload', e => this.beforeunloadHandler(e));"});
    if (!AFlags.QueuedScript.isEmpty())
        ALines << AFlags.QueuedScript;
    ALines << AControlMounted;
    if (AFlags.HasHelp)
        add(ALines, {
            "window.addEventListener('scroll', function() {",
            "let top = document.documentElement.scrollTop || document.body.scrollTop || window.pageYOffset;",
            R"js(axios.post('/vorna/post','{"m":"event","i":[!handle!],"c":"_scroll","v":"' + top + '"}'))js",
            ".then(resp =>{me.procResp(resp.data)});",
            "});",
        });
    add(ALines, {R"js(window.onpopstate  = function(event) {axios.post('/vorna/post','{"m":"popstate","i":[!handle!]}').then(resp =>{window._this.procResp(resp.data)})};)js"});
    if (AFlags.HasMouseUp) {
        add(ALines, {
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
    }
    if (AFlags.Heartbeat) {
        const QString timer = AFlags.Name + QLatin1String("hearttimer");
        ALines << QLatin1String("let ") + timer + QLatin1String(" = window.setInterval(function() {");
        add(ALines, {
            R"js(axios.post('/vorna/post','{"m":"heart","i":[!handle!]}',{headers:{shuntflag:[!shuntflag!]}}))js",
            ".then(resp =>{window._this.procResp(resp.data)})",
        });
        ALines << QLatin1String(".catch((error) =>{window._this.vnnotify(\"Info\",\"")
                      + vnScriptString(AFlags.DisconnectText) + QLatin1String("\");clearInterval(") + timer
                      + QLatin1String(");});");
        add(ALines, {"}, 300000);"});
    }
    if (AFlags.HasMouseDown && !AFlags.HasMouseUp)
        add(ALines, {R"js(axios.post('/vorna/post','{"m":"mounted","i":[!handle!]}',{headers:{shuntflag:[!shuntflag!]}}).then(resp =>{window._this.procResp(resp.data);});)js"});
    add(ALines, {"},/*[mounted_end]*/"});
}

void vnAddMethods(QStringList& ALines, const TVNPageScriptFlags& AFlags, const QStringList& AControlMethods)
{
    add(ALines, {
        "/*[methods_start]*/methods: {",
        "ToWebsite: vorna.toWebsite,",
        "vnInputClick: vorna.inputClick,",
        "vnInputChange: vorna.postFileNames,",
        "filterHandler: vorna.filterHandler,",
    });
    ALines << QLatin1String("vnInputSubmit (fid,destdir) {vorna.submitUpload(this, fid, destdir, [!handle!], ")
                  + jsName(AFlags) + QLatin1String(");},");
    add(ALines, {"beforeunloadHandler (e) {vorna.postBeforeUnload(this, [!handle!], [!shuntflag!]);},"});
    ALines << AControlMethods;
    add(ALines, {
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
}
