/*
 * Turns a live form into one complete HTML page in UTF-8. The form's hint is read once and the
 * head, loading cover and includes are written; a walk over the controls then collects lines into
 * separate lists, each put where it belongs: style block, app frame, or the data, mounted and
 * methods parts of the script. The order of calls in vnFormToHtmlUtf8 is the order of the page,
 * and several helpers open elements that a later one closes. Marks such as [!caption!] and
 * [!handle!] are written as they stand; nothing here fills them in.
 */
#include "vnFormToHtml.h"

#include "vnEncode.h"
#include "vnGlobals.h"
#include "vnHint.h"
#include "vnPageScript.h"
#include "vnPageText.h"
#include "vnScriptText.h"
#include "vnRenderWalk.h"

#include "vnForms.h"

namespace {

// Hint keys of the page, read once.
struct TPageHint
{
    // Empty means that the page gets no icon link.
    QString Icon;
    bool HasAttr = false;
    QString Attr;       // with its leading blank
    QString Style;
    QStringList Head;
    // A number as text, since addDataSection appends "px"; empty means the form's own height.
    QString Height;
    bool Sse = false;
};

TPageHint readPageHint(const TCustomForm* form)
{
    // Each key is optional, and a missing one leaves its field empty or false.
    const TJson doc = vnHintDoc(form);
    TPageHint hint;
    if (const TJson* icon = vnJsonFind(doc, "icon"))
        hint.Icon = vnJsonValueText(*icon);
    hint.Attr = vnHintAttr(doc);
    hint.Style = vnHintStyle(doc);
    // A "head" that is no array is ignored.
    if (const TJson* head = vnJsonFind(doc, "head"); head && head->is_array()) {
        for (const TJson& line : *head)
            hint.Head.append(vnJsonValueText(line));
    }
    if (const TJson* height = vnJsonFind(doc, "height"))
        hint.Height = vnJsonValueText(*height);
    // Only a value whose text is exactly "1" switches this on.
    if (const TJson* sse = vnJsonFind(doc, "sse"))
        hint.Sse = vnJsonValueText(*sse) == QLatin1String("1");
    return hint;
}

// The returned text also ends the link tag, so the caller must write nothing more into that tag.
QString iconType(const QString& icon)
{
    // Lower-casing makes "A.PNG" count as ".png"; an ending not listed here gets the x-icon type.
    const QString ending = icon.right(4).toLower();
    if (ending == QLatin1String(".gif"))
        return QStringLiteral(" type=\"image/gif\">");
    if (ending == QLatin1String(".png"))
        return QStringLiteral(" type=\"image/png\">");
    if (ending == QLatin1String(".jpg"))
        return QStringLiteral(" type=\"image/jpeg\">");
    if (ending == QLatin1String(".svg"))
        return QStringLiteral(" type=\"image/svg+xml\">");
    return QStringLiteral(" type=\"image/x-icon\">");
}

std::string utf8(const QString& AText)
{
    std::string text;
    vnAppendUtf8(text, AText);
    return text;
}

void addDocumentHead(TVNPageText& page, const TPageHint& hint)
{
    std::string head =
        "<!DOCTYPE html>\r\n"
        "<html lang=\"zh-CN\">\r\n"
        "\r\n"
        "<head>\r\n"
        "<meta charset=\"utf-8\">\r\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0,minimum-scale=1.0,"
        "maximum-scale=1.0,user-scalable=no\">\r\n"
        "<meta http-equiv=\"X-UA-Compatible\" content=\"ie=edge\">\r\n"
        "<title>[!caption!]</title>\r\n";
    if (!hint.Icon.isEmpty()) {
        head += "<link rel=\"shortcut icon\" href=\"";
        vnAppendUtf8(head, hint.Icon);
        head += '"';
        vnAppendUtf8(head, iconType(hint.Icon));
        head += "\r\n";
    }
    head += "</head>";
    page.Line(head);
}

void addBodyAndCover(TVNPageText& page, const TCustomForm* form, const TPageHint& hint,
                     const std::string& colour)
{
    // Built on the first call and then shared. Entry 0 is the visible cover, entry 1 the hidden
    // one, where the later display:none overrides display: flex. Both leave their div open.
    static const std::string cover[2] = {
        vnPageBlock({"<div id=\"_loading\" style=\"background-color:#fff;z-index:990;display: flex;"
                     "justify-content: center;left:0;top:0;height:100%;width:100%;position:absolute;\">"}),
        vnPageBlock({"<div id=\"_loading\" style=\"background-color:#fff;z-index:990;display: flex;"
                     "justify-content: center;left:0;top:0;height:100%;width:100%;position:absolute;"
                     "display:none;\">"}),
    };
    // Of the three closing tags the last one ends the cover's div, so this block must directly
    // follow the cover.
    static const std::string ring = vnPageBlock({"<div class=\"loading-container\" style=\"position:absolute;top:100px;\">\r"
                                                 "<div class=\"vnloadingring\"></div>\r"
                                                 "</div>\r"
                                                 "</div>"});
    std::string body = "<body ";
    vnAppendUtf8(body, hint.Attr);
    body += " style=\"top:0px;background-color:";
    body += colour;
    body += ';';
    // The hint's style comes after the background colour, so it can override it.
    vnAppendUtf8(body, hint.Style);
    body += "\">";
    page.Line(body);
    // The cover is visible at first only for a form that is no dock site and has an OnMouseUp
    // handler.
    const bool coverHidden = form->DockSite() || !form->OnMouseUp;
    page.Block(cover[coverHidden ? 1 : 0]);
    page.Block(ring);
}

void addIncludes(TVNPageText& page, const TPageHint& hint)
{
    static const std::string includes = vnPageBlock({
        "<script src=\"dist/_zepto/zepto.min.js\" type=\"text/javascript\"></script>\r\n"
        "<script src=\"[!resource!]/vue.js\" type=\"text/javascript\"></script>\r\n"
        "<script src=\"[!resource!]/index.js\" type=\"text/javascript\"></script>\r\n"
        "<script src=\"[!resource!]/axios.min.js\" type=\"text/javascript\"></script>\r\n"
        "<script src=\"[!resource!]/vorna.js\" type=\"text/javascript\"></script>\r\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"[!resource!]/theme-chalk/index.min.css\" />\r\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"[!resource!]/_vorna/vorna.css\" />"});
    page.Block(includes);
    vnAddRuntimeIncludes(page);
    // The form's own head lines come last, so their scripts can use the libraries above and their
    // styles can override the style sheets.
    for (const QString& line : hint.Head)
        page.Line(QStringView(line));
}

// Opens the div "app" and leaves it open: the control lines follow inside it, and
// addAppFrameClosing ends it.
void addAppFrameOpening(TVNPageText& page, const TCustomForm* form, const std::string& colour)
{
    static const std::string start = vnPageBlock({"<!--[app_start]-->"});
    // The names bound here, such as vnloading and vn_upload__acc, are fields that addDataSection
    // declares; rename them in both places.
    static const std::string fixed = vnPageBlock({
        "<div id=\"__vnloading\" style=\"border-radius:10px;overflow:hidden;position:absolute;width:100px;"
        "height:100px;top:50%;left:50%;transform: translate(-50%,-50%);z-index:50;pointer-events:none;\" "
        "v-loading=\"vnloading\" :element-loading-text=\"vnloading__cap\"></div>",
        "<iframe id=\"id_iframe\" name=\"upload_iframe\" style=\"display:none;\"></iframe>",
        "<label style=\"cursor: pointer;display: block;width:0px;\"><input id=\"vorna__inp\" type=\"FILE\" "
        "name=\"file\" placeholder=\"please upload\" :accept=\"vn_upload__acc\" "
        "style=\"display:none;cursor:pointer;\" @change=vnInputSubmit(clientid,vn_upload__dir) ></input></label>",
    });
    const std::string name = utf8(form->Name());
    page.Block(start);
    std::string frame = "<div id=\"app\" class=\"vnnocusor\" style=\"position:absolute;";
    frame += form->VertScrollBar().Visible ? "overflow-x:hidden;overflow-y:auto;" : "overflow:hidden;";
    frame += "left:0;top:0;right:0;bottom:0;margin: 0 auto;background-color:";
    frame += colour;
    // Size is bound to fields named after the form: Form1 gives Form1__wid and Form1__hei, which
    // addDataSection must define under the same names.
    frame += "\" :style=\"{width:" + name + "__wid,height:" + name + "__hei}\" >";
    page.Line(frame);
    page.Block(fixed);
}

// The end of the frame and the opening of the script, fixed text.
void addAppFrameClosing(TVNPageText& page)
{
    // The last line closes the div "app", so the dialog still lies inside it and can use the
    // input_query fields of the data section.
    static const std::string block = vnPageBlock({
        "<el-dialog :title=\"input_query_caption\" :visible.sync=\"input_query_visible\" >",
        "<el-form style=\"width:90%;padding-left:5%;\">",
        "<el-form-item :label=\"input_query_inputname\" >",
        "<el-input v-model=\"input_query_inputdefault\" style=\"border:solid 1px #DCDFE6;"
        "border-radius: 2px;\" autocomplete=\"off\"></el-input>",
        "</el-form-item>",
        "</el-form>",
        "<div slot=\"footer\" class=\"dialog-footer\">",
        "<el-button style=\"width:70px;\" @click=\"input_query_visible=false\">"
        "{{input_query_cancelcaption}}</el-button>",
        "<el-button style=\"width:70px;\" type=\"primary\" @click=\"processinputquery\">"
        "{{input_query_okcaption}}</el-button>",
        "</div>",
        "</el-dialog>",
        "</div><!--[app_end]-->",
    });
    page.Block(block);
}

void addDataSection(TVNPageText& page, const TCustomForm* form, const TPageHint& hint,
                    const std::vector<std::string>& controlData)
{
    static const std::string opening = vnPageBlock({"/*[data_start]*/data: function () {", "return {", "image_preview_list:[],"});
    // Continues the object that the opening block began, then closes the object and the data
    // function. The final comma lets the mounted hook follow.
    static const std::string closing = vnPageBlock({
        "input_query_visible:false,",
        "input_query_caption:\"Input Query\",",
        "input_query_inputname:\"new\",",
        "input_query_cancelcaption:\"Cancel\",",
        "input_query_okcaption:\"OK\",",
        "input_query_inputdefault:\"\",",
        "input_query_method:\"processinputquery\",",
        "input_query_handle:0,",
        "vn_upload__acc:'',",
        "vn_upload__dir:'',",
        "clientid:[!handle!],",
        "vn_upload__formhandle:0,",
        "vnloading:false,",
        "vnloading__cap:\"loading ...\",",
        "shuntflag:[!shuntflag!]",
        "}",
        "},/*[data_end]*/",
    });
    const std::string name = utf8(form->Name());
    // The hint replaces the form's height: "900" yields Form1__hei:"900px" for a form named Form1.
    const std::string height = hint.Height.isEmpty() ? std::to_string(form->Height()) : utf8(hint.Height);
    page.Block(opening);
    page.Line("name:\"" + name + "\",");
    page.Line(name + "__top:\"" + std::to_string(form->Top()) + "px\",");
    page.Line(name + "__wid:\"" + std::to_string(form->Width()) + "px\",");
    page.Line(name + "__hei:\"" + height + "px\",");
    // Further entries follow, so each control line must bring its own trailing comma.
    page.Lines(controlData);
    page.Block(closing);
}

} // namespace

std::string vnFormToHtmlUtf8(TCustomForm* AForm)
{
    std::string page;
    vnFormToHtmlUtf8(AForm, page);
    return page;
}

void vnFormToHtmlUtf8(TCustomForm* AForm, std::string& APage)
{
    // Clearing comes before the null test, so a null form yields an empty page and not the
    // caller's old text.
    APage.clear();
    if (!AForm)
        return;

    const TPageHint hint = readPageHint(AForm);
    const std::string colour = utf8(vnColorToHtml(AForm->Color()));
    TVNPageScriptFlags flags;
    flags.Name = AForm->Name();
    flags.HasMouseUp = bool(AForm->OnMouseUp);
    flags.HasMouseDown = bool(AForm->OnMouseDown);
    flags.HasHelp = bool(AForm->OnHelp);
    // Two form properties serve as switches for the script: a set AlphaBlend turns the heartbeat
    // flag off, and the text of HelpFile is passed on as the queued script.
    flags.Heartbeat = !AForm->AlphaBlend();
    flags.Sse = hint.Sse;
    flags.QueuedScript = AForm->HelpFile();
    flags.DisconnectText = vnJsonStr(gConfig, "disconnect", QStringLiteral("Network is disconnected!"));

    // Pages of one application are alike in size: start with room for the last one.
    static size_t lastSize = 16384;
    // The caller's buffer is moved in, so its memory can be reused; APage holds nothing dependable
    // until the text is moved back at the end.
    TVNPageText page(std::move(APage));
    // Adds an eighth as reserve: the first call asks for 16384 + 2048 = 18432 bytes.
    page.Reserve(lastSize + lastSize / 8);

    // The frame comes first; the style block then waits for the extra lines of the walk.
    addDocumentHead(page, hint);
    addBodyAndCover(page, AForm, hint, colour);
    addIncludes(page, hint);

    // The walk must run before the style block is written, because it produces the style lines,
    // which stand ahead of the control lines in the page.
    TVNWalkLines walk;
    for (int i = 0; i < AForm->ControlCount(); ++i)
        RenderControl(AForm->Controls(i), walk);
    // Menus and timers are components but not controls, so the loop above does not meet them.
    RenderOwnedMenusAndTimers(AForm, walk);

    static const std::string styleStart = vnPageBlock({"<!--[style_start]-->"});
    static const std::string styleEnd = vnPageBlock({"<!--[style_end]-->"});
    page.Block(styleStart);
    page.Lines(walk.Extra);
    page.Block(styleEnd);
    addAppFrameOpening(page, AForm, colour);
    page.Lines(walk.Page);

    addAppFrameClosing(page);
    vnAddScriptOpening(page);
    addDataSection(page, AForm, hint, walk.Data);
    vnAddMountedHook(page, flags, walk.Mounted);
    vnAddMethods(page, flags, walk.Methods);

    // The size has to be taken before the move, which leaves the string's content unspecified.
    lastSize = page.Text().size();
    APage = std::move(page.Text());
}

// Converts the finished page to UTF-16, a second pass over the whole text; callers that need bytes
// can use vnFormToHtmlUtf8 directly.
QString vnFormToHtml(TCustomForm* AForm)
{
    const std::string page = vnFormToHtmlUtf8(AForm);
    return QString::fromUtf8(page.data(), qsizetype(page.size()));
}
