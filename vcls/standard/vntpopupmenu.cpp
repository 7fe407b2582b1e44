// TPopupMenu: a context menu in the look of an Element UI drop-down. A right click on a control
// whose PopupMenu it is (the nearest such control around the click) opens it where the mouse is,
// while AutoPopup is true; sub-menus open on hover. Choosing an item posts "onclick" with the
// item's number (see vnVclsMenu.h) and the server runs its OnClick; opening posts "onpopup" when
// the menu has OnPopup. A click anywhere else closes it.
#include "vnMenus.h"
#include "vnVclsMenu.h"
#include "vorna/vnRenderer.h"

namespace {

// A null ACtrl ends in the exception too, since qobject_cast gives null for null, so the callers
// use the result unchecked.
TPopupMenu* popupMenu(TComponent* ACtrl)
{
    auto* menu = qobject_cast<TPopupMenu*>(ACtrl);
    if (!menu)
        throw std::invalid_argument("vntpopupmenu: not a TPopupMenu");
    return menu;
}

// AIndex is the item's position in the full entry list. It ties the markup to the item's state and
// is the number __pick posts. With AOpensSubmenu the line ends inside a new list, leaving an li
// and a ul open for vnGetHead to close.
QString itemLine(const QString& AName, const TVNMenuEntry& AEntry, int AIndex, bool AOpensSubmenu)
{
    const QString shown = QLatin1String(" v-show=\"") + vnMenuItemExpr(AName, AIndex, 'v') + QLatin1Char('"');
    if (AEntry.Item->IsLine())
        return QLatin1String("<li class=\"el-dropdown-menu__item--divided vnpopupline\"") + shown
               + QLatin1String("></li>");
    const QString index = QString::number(AIndex);
    // Sub-items lie inside their parent's li, so without @click.stop a click on one would bubble
    // up and pick the parent as well. It also keeps the click from the document listener that
    // closes the menu.
    QString line = QLatin1String("<li class=\"el-dropdown-menu__item") + (AOpensSubmenu ? QLatin1String(" vnpopupsub") : QString())
                   + QLatin1String("\" data-vnitem=\"") + index + QLatin1Char('"') + shown
                   + QLatin1String(" :class=\"{'is-disabled': !") + vnMenuItemExpr(AName, AIndex, 'e')
                   + QLatin1String("}\" @click.stop=\"") + AName + QLatin1String("__pick(") + index
                   + QLatin1String(")\"><span v-if=\"") + vnMenuItemExpr(AName, AIndex, 'k')
                   + QLatin1String("\">&#10003; </span>{{") + vnMenuItemExpr(AName, AIndex, 'c') + QLatin1String("}}");
    if (AOpensSubmenu)
        return line + QLatin1String("<i class=\"el-icon-arrow-right\"></i><ul class=\"el-dropdown-menu vnpopupchild\">");
    return line + QLatin1String("</li>");
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    // The menu starts hidden and __show and __hide override that with an inline display. Sub-menus
    // need no script: the :hover rule alone opens them.
    static const QString lines = vnLinesText(QStringList{
        vnBaseStyleLine(),
        QStringLiteral("<style>.vnpopupmenu.el-dropdown-menu{display:none;position:fixed;z-index:3000;margin:0;}"
                       ".vnpopupmenu .el-dropdown-menu__item{white-space:nowrap;}.vnpopupsub{position:relative;"
                       "padding-right:28px;}.vnpopupsub>.el-icon-arrow-right{position:absolute;right:8px;top:50%;"
                       "margin-top:-7px;}.vnpopupsub>.vnpopupchild{display:none;position:absolute;left:100%;top:-6px;"
                       "margin:0;}.vnpopupsub:hover>.vnpopupchild{display:block;}.vnpopupline{height:1px;margin:6px 0;"
                       "padding:0;background-color:#ebeef5;list-style:none;}</style>")});
    return lines;
}

// Turns the flat entry list into nested lists by comparing each Depth with the next one. Depths 1,
// 2, 2, 1 open a sub-menu at the first entry, put two items in it, and close it before the fourth.
VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TPopupMenu* menu = popupMenu(ACtrl);
    const QString name = vnFullName(menu);
    QStringList lines;
    lines << QLatin1String("<ul id=\"") + name + QLatin1String("\" class=\"el-dropdown-menu el-popper vnpopupmenu\">");
    const QList<TVNMenuEntry> entries = vnMenuEntries(menu);
    // Depth of the innermost open sub-menu, 0 at the top level. It doubles as the count of lists
    // to close, which relies on depth growing one step at a time.
    int open = 0;
    int skipBelow = 0;
    for (int i = 0; i < entries.size(); ++i) {
        const TVNMenuEntry& entry = entries.at(i);
        // Skipped entries still use up their index, so the numbers of later items keep matching
        // the entry list.
        if (skipBelow > 0 && entry.Depth > skipBelow)
            continue;
        skipBelow = 0;
        // Stepping back from depth 3 to depth 1 finds open at 2 and writes two closings.
        for (; open >= entry.Depth; --open)
            lines << QStringLiteral("</ul></li>");
        const bool opens = i + 1 < entries.size() && entries.at(i + 1).Depth > entry.Depth;
        if (entry.Item->IsLine() && opens)
            skipBelow = entry.Depth;
        lines << itemLine(name, entry, i, opens && !entry.Item->IsLine());
        if (opens && !entry.Item->IsLine())
            open = entry.Depth;
    }
    // The list may end inside sub-menus: a last entry at depth 3 leaves two to close.
    for (; open > 0; --open)
        lines << QStringLiteral("</ul></li>");
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetTail(TComponent*)
{
    static const QString lines = vnLinesText(QStringList{QStringLiteral("</ul>")});
    return lines;
}

// vnDescribeMenu also feeds vnGetAction and vnAppendAction, so the first data and later updates
// describe the same state.
VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TPopupMenu* menu = popupMenu(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(menu, lines, TVNStateWriter::TShape::DataEntries);
    vnDescribeMenu(menu, out);
    return vnLinesText(lines);
}

// AutoPopup is read when this text is built; if it is false then, no right-click listener is
// registered. The arrow functions keep this bound to the page object.
VORNA_EXPORT QString vnGetMounted(TComponent* ACtrl)
{
    TPopupMenu* menu = popupMenu(ACtrl);
    const QString name = vnFullName(menu);
    QStringList lines;
    if (menu->AutoPopup())
        lines << QLatin1String("document.addEventListener('contextmenu', e => this.") + name + QLatin1String("__show(e));");
    lines << QLatin1String("document.addEventListener('click', () => this.") + name + QLatin1String("__hide());");
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetMethods(TComponent* ACtrl)
{
    TPopupMenu* menu = popupMenu(ACtrl);
    const QString name = vnFullName(menu);
    const QString handle = vnEventHandle(menu);
    const QString element = QLatin1String("document.getElementById('") + name + QLatin1String("')");
    // closest finds the innermost element naming a menu, so of nested controls only the inner
    // one's menu opens. preventDefault comes after that test, leaving the browser's own menu
    // elsewhere. clientX and clientY suit the fixed position, both being relative to the window.
    QString show = name + QLatin1String("__show(e) {let at = e.target && e.target.closest ? e.target.closest('[data-vnpopup]') : null;"
                                        "if (!at || at.getAttribute('data-vnpopup') !== '")
                   + name + QLatin1String("') {return;}e.preventDefault();let menu = ") + element
                   + QLatin1String(";menu.style.left = e.clientX + 'px';menu.style.top = e.clientY + 'px';"
                                   "menu.style.display = 'block';");
    // Posted after the menu is displayed, so opening does not wait for the server.
    if (menu->OnPopup)
        show += QLatin1String("this.vnevent(null,'") + name + QLatin1String("','','onpopup',") + handle + QLatin1String(");");
    show += QLatin1String("},");
    // Runs on document clicks even while the menu is closed, where it changes nothing visible.
    const QString hide = name + QLatin1String("__hide() {let menu = ") + element
                         + QLatin1String(";if (menu) {menu.style.display = 'none';}},");
    // Goes on only if the lowest bit of the item's second field is set: 3 passes, 2 returns and
    // leaves the menu open. It must call __hide itself because the item's click never reaches the
    // document listener.
    const QString pick = name + QLatin1String("__pick(index) {let item = this.") + name
                         + QLatin1String("__items[index];if (!item || !(item[1] & 1)) {return;}this.") + name
                         + QLatin1String("__hide();this.vnevent(null,'") + name + QLatin1String("',String(index),'onclick',")
                         + handle + QLatin1String(");},");
    return vnLinesText({show, hide, pick});
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TPopupMenu* menu = popupMenu(ACtrl);
    TVNStateText out(menu);
    vnDescribeMenu(menu, out);
    return vnActionText(out.State());
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TPopupMenu* menu = popupMenu(ACtrl);
    TVNStateWriter out(menu, AStatements);
    vnDescribeMenu(menu, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    vnMenuEvent(popupMenu(ACtrl), AData);
    return QString();
}
