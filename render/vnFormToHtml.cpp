#include "vnFormToHtml.h"

#include "vnEncode.h"
#include "vnGlobals.h"
#include "vnHint.h"
#include "vnPageScript.h"
#include "vnRenderWalk.h"

#include "vnForms.h"

namespace {

const QLatin1String kCrLf("\r\n");

// Hint keys of the page, read once.
struct TPageHint
{
    QString Icon;
    bool HasAttr = false;
    QString Attr;       // with its leading blank
    QString Style;
    QStringList Head;
    QString Height;
    bool Sse = false;
};

TPageHint readPageHint(const TCustomForm* form)
{
    const TJson doc = vnHintDoc(form);
    TPageHint hint;
    if (const TJson* icon = vnJsonFind(doc, "icon"))
        hint.Icon = vnJsonValueText(*icon);
    hint.Attr = vnHintAttr(doc);
    hint.Style = vnHintStyle(doc);
    if (const TJson* head = vnJsonFind(doc, "head"); head && head->is_array()) {
        for (const TJson& line : *head)
            hint.Head.append(vnJsonValueText(line));
    }
    if (const TJson* height = vnJsonFind(doc, "height"))
        hint.Height = vnJsonValueText(*height);
    if (const TJson* sse = vnJsonFind(doc, "sse"))
        hint.Sse = vnJsonValueText(*sse) == QLatin1String("1");
    return hint;
}

QString iconType(const QString& icon)
{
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

QString documentHead(const TPageHint& hint)
{
    QString head = QStringLiteral(
        "<!DOCTYPE html>\r\n"
        "<html lang=\"zh-CN\">\r\n"
        "\r\n"
        "<head>\r\n"
        "<meta charset=\"utf-8\">\r\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0,minimum-scale=1.0,"
        "maximum-scale=1.0,user-scalable=no\">\r\n"
        "<meta http-equiv=\"X-UA-Compatible\" content=\"ie=edge\">\r\n"
        "<title>[!caption!]</title>\r\n");
    if (!hint.Icon.isEmpty())
        head += QLatin1String("<link rel=\"shortcut icon\" href=\"") + hint.Icon + QLatin1Char('"')
                + iconType(hint.Icon) + kCrLf;
    head += QLatin1String("</head>");
    return head;
}

void addBodyAndCover(QStringList& page, const TCustomForm* form, const TPageHint& hint,
                     const QString& colour)
{
    page << QLatin1String("<body ") + hint.Attr + QLatin1String(" style=\"top:0px;background-color:")
                + colour + QLatin1Char(';') + hint.Style + QLatin1String("\">");
    const bool coverHidden = form->DockSite() || !form->OnMouseUp;
    page << QLatin1String("<div id=\"_loading\" style=\"background-color:#fff;z-index:990;display: flex;"
                          "justify-content: center;left:0;top:0;height:100%;width:100%;position:absolute;")
                + (coverHidden ? QLatin1String("display:none;") : QLatin1String("")) + QLatin1String("\">");
    page << QStringLiteral("<div class=\"loading-container\" style=\"position:absolute;top:100px;\">\r"
                           "<div class=\"vnloadingring\"></div>\r"
                           "</div>\r"
                           "</div>");
}

void addIncludes(QStringList& page, const TPageHint& hint)
{
    page << QStringLiteral(
        "<script src=\"dist/_zepto/zepto.min.js\" type=\"text/javascript\"></script>\r\n"
        "<script src=\"[!resource!]/vue.js\" type=\"text/javascript\"></script>\r\n"
        "<script src=\"[!resource!]/index.js\" type=\"text/javascript\"></script>\r\n"
        "<script src=\"[!resource!]/axios.min.js\" type=\"text/javascript\"></script>\r\n"
        "<script src=\"[!resource!]/vorna.js\" type=\"text/javascript\"></script>\r\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"[!resource!]/theme-chalk/index.min.css\" />\r\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"[!resource!]/_vorna/vorna.css\" />");
    page << vnRuntimeIncludes();
    page << hint.Head;
}

void addAppFrameOpening(QStringList& page, const TCustomForm* form, const QString& colour)
{
    const QString name = form->Name();
    const QLatin1String overflow = form->VertScrollBar().Visible
                                       ? QLatin1String("overflow-x:hidden;overflow-y:auto;")
                                       : QLatin1String("overflow:hidden;");
    page << QStringLiteral("<!--[app_start]-->");
    page << QLatin1String("<div id=\"app\" class=\"vnnocusor\" style=\"position:absolute;") + overflow
                + QLatin1String("left:0;top:0;right:0;bottom:0;margin: 0 auto;background-color:") + colour
                + QLatin1String("\" :style=\"{width:") + name + QLatin1String("__wid,height:") + name
                + QLatin1String("__hei}\" >");
    page << QStringLiteral(
        "<div id=\"__vnloading\" style=\"border-radius:10px;overflow:hidden;position:absolute;width:100px;"
        "height:100px;top:50%;left:50%;transform: translate(-50%,-50%);z-index:50;pointer-events:none;\" "
        "v-loading=\"vnloading\" :element-loading-text=\"vnloading__cap\"></div>");
    page << QStringLiteral("<iframe id=\"id_iframe\" name=\"upload_iframe\" style=\"display:none;\"></iframe>");
    page << QStringLiteral(
        "<label style=\"cursor: pointer;display: block;width:0px;\"><input id=\"vorna__inp\" type=\"FILE\" "
        "name=\"file\" placeholder=\"please upload\" :accept=\"vn_upload__acc\" "
        "style=\"display:none;cursor:pointer;\" @change=vnInputSubmit(clientid,vn_upload__dir) ></input></label>");
}

void addAppFrameClosing(QStringList& lines)
{
    lines << QStringLiteral("<el-dialog :title=\"input_query_caption\" :visible.sync=\"input_query_visible\" >")
          << QStringLiteral("<el-form style=\"width:90%;padding-left:5%;\">")
          << QStringLiteral("<el-form-item :label=\"input_query_inputname\" >")
          << QStringLiteral("<el-input v-model=\"input_query_inputdefault\" style=\"border:solid 1px #DCDFE6;"
                            "border-radius: 2px;\" autocomplete=\"off\"></el-input>")
          << QStringLiteral("</el-form-item>")
          << QStringLiteral("</el-form>")
          << QStringLiteral("<div slot=\"footer\" class=\"dialog-footer\">")
          << QStringLiteral("<el-button style=\"width:70px;\" @click=\"input_query_visible=false\">"
                            "{{input_query_cancelcaption}}</el-button>")
          << QStringLiteral("<el-button style=\"width:70px;\" type=\"primary\" @click=\"processinputquery\">"
                            "{{input_query_okcaption}}</el-button>")
          << QStringLiteral("</div>")
          << QStringLiteral("</el-dialog>")
          << QStringLiteral("</div><!--[app_end]-->");
}

void addDataSection(QStringList& lines, const TCustomForm* form, const TPageHint& hint,
                    const QStringList& controlData)
{
    const QString name = form->Name();
    const QString height = hint.Height.isEmpty() ? QString::number(form->Height()) : hint.Height;
    lines << QStringLiteral("/*[data_start]*/data: function () {")
          << QStringLiteral("return {")
          << QStringLiteral("image_preview_list:[],")
          << QLatin1String("name:\"") + name + QLatin1String("\",")
          << name + QLatin1String("__top:\"") + QString::number(form->Top()) + QLatin1String("px\",")
          << name + QLatin1String("__wid:\"") + QString::number(form->Width()) + QLatin1String("px\",")
          << name + QLatin1String("__hei:\"") + height + QLatin1String("px\",");
    lines << controlData;
    lines << QStringLiteral("input_query_visible:false,")
          << QStringLiteral("input_query_caption:\"Input Query\",")
          << QStringLiteral("input_query_inputname:\"new\",")
          << QStringLiteral("input_query_cancelcaption:\"Cancel\",")
          << QStringLiteral("input_query_okcaption:\"OK\",")
          << QStringLiteral("input_query_inputdefault:\"\",")
          << QStringLiteral("input_query_method:\"processinputquery\",")
          << QStringLiteral("input_query_handle:0,")
          << QStringLiteral("vn_upload__acc:'',")
          << QStringLiteral("vn_upload__dir:'',")
          << QStringLiteral("clientid:[!handle!],")
          << QStringLiteral("vn_upload__formhandle:0,")
          << QStringLiteral("vnloading:false,")
          << QStringLiteral("vnloading__cap:\"loading ...\",")
          << QStringLiteral("shuntflag:[!shuntflag!]")
          << QStringLiteral("}")
          << QStringLiteral("},/*[data_end]*/");
}

// Drops characters up to and including the blank at both ends.
QStringView trimmedLine(const QString& line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && line.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && line.at(end - 1).unicode() <= 32)
        --end;
    return QStringView(line).mid(begin, end - begin);
}

void appendLines(QString& text, const QStringList& lines)
{
    for (const QString& line : lines) {
        text += trimmedLine(line);
        text += kCrLf;
    }
}

} // namespace

QString vnFormToHtml(TCustomForm* AForm)
{
    if (!AForm)
        return QString();

    const TPageHint hint = readPageHint(AForm);
    const QString colour = vnColorToHtml(AForm->Color());
    TVNPageScriptFlags flags;
    flags.Name = AForm->Name();
    flags.HasMouseUp = bool(AForm->OnMouseUp);
    flags.HasMouseDown = bool(AForm->OnMouseDown);
    flags.HasHelp = bool(AForm->OnHelp);
    flags.Heartbeat = !AForm->AlphaBlend();
    flags.Sse = hint.Sse;
    flags.QueuedScript = AForm->HelpFile();
    flags.DisconnectText = vnJsonStr(gConfig, "disconnect", QStringLiteral("Network is disconnected!"));

    // The frame comes first; the style block then waits for the extra lines of the walk.
    QStringList page;
    page << documentHead(hint);
    addBodyAndCover(page, AForm, hint, colour);
    addIncludes(page, hint);

    TVNWalkLines walk;
    for (int i = 0; i < AForm->ControlCount(); ++i)
        RenderControl(AForm->Controls(i), walk);
    RenderOwnedMenusAndTimers(AForm, walk);

    page << QStringLiteral("<!--[style_start]-->");
    page << walk.Extra;
    page << QStringLiteral("<!--[style_end]-->");
    addAppFrameOpening(page, AForm, colour);
    page << walk.Page;

    QStringList second;
    addAppFrameClosing(second);
    vnAddScriptOpening(second);
    addDataSection(second, AForm, hint, walk.Data);

    QStringList mounted;
    vnAddMountedHook(mounted, flags, walk.Mounted);

    QStringList methods;
    vnAddMethods(methods, flags, walk.Methods);

    QString text;
    qsizetype size = 0;
    for (const QStringList* part : {&page, &second, &mounted, &methods}) {
        for (const QString& line : *part)
            size += line.size() + 2;
    }
    text.reserve(size);
    appendLines(text, page);
    appendLines(text, second);
    appendLines(text, mounted);
    appendLines(text, methods);
    return text;
}
