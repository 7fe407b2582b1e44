#include "vnPageScript.h"

#include "vnScriptText.h"

#include <initializer_list>

namespace {

void add(QStringList& lines, std::initializer_list<const char*> texts)
{
    for (const char* text : texts)
        lines << QString::fromUtf8(text);
}

// The sizes of the window, document and body, as the "onmouseup" and "_screen" messages
// carry them; the user agent and page address are escaped so the message stays ASCII.
const char* const kOnMouseUpPost =
    R"js(axios.post('/vorna/post','{"m":"onmouseup","i":[!handle!],"os":' + getOs() + ',"canvasid":"' + getCanvasId() + '","fullurl":"' + escape(window.location.href) + '","ua":"' + escape(navigator.userAgent) + '","clientwidth":' + document.documentElement.clientWidth + ',"clientheight":' + document.documentElement.clientHeight + ',"bodywidth":' + document.body.clientWidth + ',"bodyheight":' + document.body.clientHeight + ',"innerwidth":' + window.innerWidth + ',"innerheight":' + window.innerHeight + ',"screenwidth":' + window.screen.width + ',"screenheight":' + window.screen.height + ',"availwidth":' + window.screen.availWidth + ',"availheight":' + window.screen.availHeight + ',"devicepixelratio":' + window.devicePixelRatio + ',"orientation":"' + (window.orientation || 0) + '"}',{headers:{shuntflag:[!shuntflag!]}}))js";

const char* const kScreenPost =
    R"js(axios.post('/vorna/post','{"m":"event","i":[!handle!],"c":"_screen","os":' + getOs() + ',"canvasid":"' + getCanvasId() + '","fullurl":"' + escape(window.location.href) + '","ua":"' + escape(navigator.userAgent) + '","orientation":"' + (window.orientation || 0) + '","clientwidth":' + document.documentElement.clientWidth + ',"clientheight":' + document.documentElement.clientHeight + ',"innerwidth":' + window.innerWidth + ',"innerheight":' + window.innerHeight + ',"availwidth":' + window.screen.availWidth + ',"availheight":' + window.screen.availHeight + ',"bodywidth":' + document.body.clientWidth + ',"bodyheight":' + document.body.clientHeight + ',"devicepixelratio":' + window.devicePixelRatio + ',"width":' + window.screen.width + ',"height":' + window.screen.height + '}',{headers:{shuntflag:[!shuntflag!]}}))js";

// Classifies navigator.userAgent: 1 PC, 2 Android, 3 phone, 4 tablet, 0 other.
const char* const kDeviceFunction =
    R"js(var os = function() {var ua = navigator.userAgent, isWindowsPhone = /(?:Windows Phone)/.test(ua), isSymbian = /(?:SymbianOS)/.test(ua) || isWindowsPhone, isAndroid = /(?:Android)/.test(ua), isFireFox = /(?:Firefox)/.test(ua), isTablet = /(?:iPad|PlayBook)/.test(ua) || (isAndroid && !/(?:Mobile)/.test(ua)) || (isFireFox && /(?:Tablet)/.test(ua)), isPhone = /(?:iPhone)/.test(ua) && !isTablet, isPc = !isPhone && !isAndroid && !isSymbian;if (isPc) {return 1;}if (isAndroid) {return 2;}if (isPhone) {return 3;}if (isTablet) {return 4;}return 0;};)js";

QString onMouseUpLine(bool hasMouseDown)
{
    QString line = QString::fromUtf8(kOnMouseUpPost);
    line += QLatin1String(
        R"js(.then(resp =>{document.getElementById('_loading').style.display = 'none';if (resp.data.m == 'update') {let _script = String(resp.data.o).split('this.').join('window._this.').split('let _temp = this;').join('let _temp = window._this;');try {eval(_script);} catch (err) {console.log(err);})js");
    if (hasMouseDown)
        line += QLatin1String(
            R"js(setTimeout(function() {axios.post('/vorna/post','{"m":"mounted","i":[!handle!]}').then(resp =>{window._this.procResp(resp.data);});}, 10);)js");
    line += QLatin1String(
        R"js(} else if (resp.data.m == 'recreate') {document.write(String(resp.data.o));document.close();} else {console.log(resp.data);}}).catch((error) =>{console.log(error);document.getElementById('_loading').style.display = 'none';});)js");
    return line;
}

} // namespace

void vnAddScriptOpening(QStringList& ALines)
{
    add(ALines, {
        "<script>",
        R"js(Vue.prototype.vnsetcookie = function (name, value, hours) {var text = name + "=" + encodeURIComponent(value);if (hours && hours > 0) {var exp = new Date();exp.setTime(exp.getTime() + hours * 3600000);text += "; expires=" + exp.toUTCString();}text += "; path=/";document.cookie = text;},Vue.prototype.vnsetcookiepro = function (name, value, hours, path, domain) {var exp = new Date();exp.setTime(exp.getTime() + hours * 3600000);var text = name + "=" + value + "; expires=" + exp.toUTCString();if (path) {text += "; path=" + path;}if (domain) {text += "; domain=" + domain;}document.cookie = text;},)js",
        "Vue.prototype.vngetcookie = function (name) {",
        R"js(var arr,reg=new RegExp("(^| )"+name+"=([^;]*)(;|$)");)js",
        "if(arr=document.cookie.match(reg))",
        "return unescape(arr[2]);",
        "else",
        "return '';",
        "},",
        "Vue.prototype.procResp = function (data){",
        R"js(if (data.m == "update") {)js",
        "try {",
        "eval(String(data.o));",
        "} catch (err) {",
        R"js(console.log("error when procResp : " + String(data.o), err);)js",
        "}",
        R"js(} else if (data.m == "html") {)js",
        R"js(document.body.innerHTML = "";)js",
        "document.write(String(data.o));",
        "document.close();",
        R"js(} else if (data.m == "recreate") {)js",
        "let _last = window.setInterval(function() {}, 100000);",
        "for (let i = 1; i <= _last; i++) {",
        "clearInterval(i);",
        "}",
        R"js(document.body.innerHTML = "";)js",
        "document.write(String(data.o));",
        "document.close();",
        R"js(} else if (data.m == "showform") {)js",
        "document.open();",
        "document.write(String(data.o));",
        R"js(} else if (data.m == "wx_getuserprofile") {)js",
        "try {",
        R"js(wx.getUserProfile({desc: "获取你的昵称、头像、地区及性别", success: (res) =>{console.log("vn_success");}, fail: (res) =>{console.log("vn_false");}});)js",
        "} catch (err) {",
        R"js(console.log("vn_false");)js",
        "}",
        "}",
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
        ALines << onMouseUpLine(AFlags.HasMouseDown);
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
            kDeviceFunction,
            kScreenPost,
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
        "ToWebsite (e,n) {",
        "if (n == undefined || n == null || n == '') {",
        "window.location.href = e;",
        "} else {",
        "let a = document.createElement('a');",
        "a.href = e;",
        "a.target = n;",
        "document.body.appendChild(a);",
        "a.click();",
        "document.body.removeChild(a);",
        "}",
        "},",
        "vnInputClick (e) {",
        "document.getElementById(e).click();",
        "},",
        "vnInputChange (fid,e) {",
        "let files = document.getElementById(e + '__inp').files;",
        "for (let k = 0; k < files.length; k++) {",
        R"js(axios.post('/vorna/post','{"m":"event","i":"' + fid + '","c":"' + e + '","e":"getfilename","v":"' + escape(JSON.stringify(String(files[k].name)).slice(1, -1)) + '"}');)js",
        "}",
        "},",
        "filterHandler(value, row, column) {",
        "const property = column['property'];",
        "return row[property] === value;",
        "},",
        "vnInputSubmit (fid,destdir) {",
        "let me = this;",
        "let input = document.getElementById('vorna__inp');",
        "let files = input.files;",
        "if (!files || files.length == 0) {",
        "return;",
        "}",
        "let cid = '[!handle!]';",
        "if (me.vn_upload__formhandle > 0) {",
        "cid = me.vn_upload__formhandle;",
        "fid = cid;",
        "me.vn_upload__formhandle = 0;",
        "}",
        "let headers = {'Content-Type': 'multipart/form-data', 'clientid': cid, 'destdir': destdir, 'shuntflag': 0};",
        "let next = function (k) {",
        "if (k >= files.length) {",
    });
    const QString name = AFlags.Name;
    ALines << QLatin1String(R"js(axios.post('/vorna/post','{"m":"event","i":' + fid + ',"c":")js") + name
                  + QLatin1String(R"js(","e":"onenddock","v":"__success__"}',{headers: headers}).then(resp =>{me.procResp(resp.data)});)js");
    add(ALines, {
        "input.value = '';",
        "return;",
        "}",
        "let data = new FormData();",
        "data.append('file', files[k]);",
        "axios.post('/upload', data, {headers: headers}).then(resp =>{next(k + 1);}).catch((error) =>{console.log(error);next(k + 1);});",
        "};",
    });
    ALines << QLatin1String(R"js(axios.post('/vorna/post','{"m":"event","i":' + fid + ',"c":")js") + name
                  + QLatin1String(R"js(","e":"onstartdock","v":"__start__"}',{headers: headers}).then(resp =>{me.procResp(resp.data);}).catch((error) =>{console.log(error);}).then(() =>{next(0);});)js");
    add(ALines, {
        "},",
        "beforeunloadHandler (e) {",
        "if (this.vnleft) {",
        "return;",
        "}",
        R"js(axios.post('/vorna/post','{"m":"onbeforeunload","i":[!handle!]}',{headers:{shuntflag:[!shuntflag!]}});)js",
        "},",
    });
    ALines << AControlMethods;
    add(ALines, {
        "vnnotify(caption,text) {",
        "this.$notify({title: caption, message: text, type: 'warning', duration: 0, showClose: false});",
        "},",
        "vnexecute(code) {",
        "eval(code);",
        "},",
        "vnalert(code) {",
        "alert(code);",
        "},",
        "vnwechat(wxtype,wxvalue) {",
        "let handle = [!handle!];",
        R"js(axios.post('/vorna/post',escape(JSON.stringify({m:"wechat", i: handle, v: escape(wxvalue), e: wxtype})),{headers:{shuntflag:[!shuntflag!]}}).then(resp =>{this.procResp(resp.data)});)js",
        "},",
        "vnevent(val,compname,compvalue,compevent,handle) {",
        "let value;",
        "try {",
        "value = escape(eval(compvalue));",
        "} catch (err) {",
        "value = escape(compvalue);",
        "}",
        R"js(axios.post('/vorna/post',escape(JSON.stringify({m:"event", i: handle, c: compname, v: value, e: compevent})),{headers:{shuntflag:[!shuntflag!]}}).then(resp =>{this.procResp(resp.data)});)js",
        "if (val instanceof Event) {",
        "val.stopPropagation();",
        "}",
        "},",
        "processinputquery(val) {",
        "this.input_query_visible = false;",
        R"js(axios.post('/vorna/post','{"m":"interaction","i":' + this.input_query_handle + ',"s":"inputquery","t":"' + this.input_query_method + '","v":"' + escape(JSON.stringify(String(this.input_query_inputdefault)).slice(1, -1)) + '"}',{headers:{shuntflag:[!shuntflag!]}}).then(resp =>{this.procResp(resp.data)});)js",
        "},",
        "},/*[methods_end]*/",
        "beforeDestroy() {",
        "this.vnleft = true;",
        "let _last = window.setInterval(function() {}, 100000);",
        "for (let i = 1; i <= _last; i++) {",
        "clearInterval(i);",
        "}",
        "},",
        "});",
        "</script>",
        "</body>",
        "</html>",
    });
}
