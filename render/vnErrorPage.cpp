/*
 * Supplies one fixed page, in Chinese, which says that the requested page does not exist and
 * offers a button to reload it.
 */
#include "vnGlobals.h"

// The page answered when an application cannot be served and config.json names no "errorhtml".
QString vnBuiltinErrorHtml()
{
    // The literal is stored as UTF-16, while the page declares UTF-8, so whoever sends it must
    // encode it that way. Styles and script are inline, so the page needs no further request to
    // display properly.
    return QStringLiteral(
        "<!DOCTYPE html>\n"
        "<html lang=\"zh\">\n"
        "<head>\n"
        "<meta charset=\"UTF-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
        "<title>页面不存在</title>\n"
        "<style>\n"
        "html, body { height: 100%; margin: 0; }\n"
        "body { display: flex; align-items: center; justify-content: center; }\n"
        ".box { text-align: center; }\n"
        ".box p { font-size: 16px; color: #555; margin: 10px 0; }\n"
        ".box button { padding: 6px 16px; font-size: 16px; color: #fff; background-color: #409EFF;"
        " border: none; border-radius: 4px; cursor: pointer; }\n"
        ".box button:hover { background-color: #66b1ff; }\n"
        "</style>\n"
        "</head>\n"
        "<body>\n"
        "<div class=\"box\">\n"
        "<p>抱歉，您访问的页面不存在</p>\n"
        "<button onclick=\"location.reload()\">刷新页面</button>\n"
        "</div>\n"
        "</body>\n"
        "</html>\n");
}
