// TMainMenu: an Element UI horizontal menu across the top of the form; items with sub-items open
// as sub-menus on a click. Choosing an item posts "onclick" with the item's number (see
// vnVclsMenu.h) and the server runs its OnClick. The page walk asks a main menu for its head,
// tail and data only, so everything the menu does is written into its markup, and its styles
// are in the site's style file (dist/_vorna/vorna.css).
#include "vnMenus.h"
#include "vnVclsMenu.h"
#include "vorna/vnRenderer.h"

namespace {

TMainMenu* mainMenu(TComponent* ACtrl)
{
    auto* menu = qobject_cast<TMainMenu*>(ACtrl);
    if (!menu)
        throw std::invalid_argument("vntmainmenu: not a TMainMenu");
    return menu;
}

// An item's line: a separator, a leaf (el-menu-item) or the opening of a sub-menu; the caller
// closes sub-menus once their items are written.
QString itemLine(const QString& AName, const TVNMenuEntry& AEntry, int AIndex, bool AOpensSubmenu)
{
    const QString index = QString::number(AIndex);
    const QString shown = QLatin1String(" v-show=\"") + vnMenuItemExpr(AName, AIndex, 'v') + QLatin1Char('"');
    const QString enabled = QLatin1String(" :disabled=\"!") + vnMenuItemExpr(AName, AIndex, 'e') + QLatin1Char('"');
    const QString caption = QLatin1String("<span v-if=\"") + vnMenuItemExpr(AName, AIndex, 'k')
                            + QLatin1String("\">&#10003; </span>{{") + vnMenuItemExpr(AName, AIndex, 'c')
                            + QLatin1String("}}");
    if (AEntry.Item->IsLine())
        return AEntry.Depth == 1 ? QString() : QLatin1String("<li class=\"vnmenuline\"") + shown + QLatin1String("></li>");
    if (AOpensSubmenu)
        return QLatin1String("<el-submenu index=\"") + index + QLatin1Char('"') + shown + enabled
               + QLatin1String("><template slot=\"title\">") + caption + QLatin1String("</template>");
    return QLatin1String("<el-menu-item index=\"") + index + QLatin1Char('"') + shown + enabled + QLatin1Char('>')
           + caption + QLatin1String("</el-menu-item>");
}

} // namespace

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TMainMenu* menu = mainMenu(ACtrl);
    const QString name = vnFullName(menu);
    QStringList lines;
    lines << QLatin1String("<el-menu id=\"") + name
                 + QLatin1String("\" class=\"vnmainmenu\" mode=\"horizontal\" menu-trigger=\"click\" @select=\"vnevent(null,'")
                 + name + QLatin1String("',$event,'onclick',") + vnEventHandle(menu) + QLatin1String(")\">");
    const QList<TVNMenuEntry> entries = vnMenuEntries(menu);
    int open = 0;        // sub-menus opened and not yet closed: their depths are 1..open
    int skipBelow = 0;   // the sub-items of a separator are never shown
    for (int i = 0; i < entries.size(); ++i) {
        const TVNMenuEntry& entry = entries.at(i);
        if (skipBelow > 0 && entry.Depth > skipBelow)
            continue;
        skipBelow = 0;
        for (; open >= entry.Depth; --open)
            lines << QStringLiteral("</el-submenu>");
        const bool opens = i + 1 < entries.size() && entries.at(i + 1).Depth > entry.Depth;
        if (entry.Item->IsLine() && opens)
            skipBelow = entry.Depth;
        const QString line = itemLine(name, entry, i, opens);
        if (!line.isEmpty())
            lines << line;
        if (opens && !entry.Item->IsLine())
            open = entry.Depth;
    }
    for (; open > 0; --open)
        lines << QStringLiteral("</el-submenu>");
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetTail(TComponent*)
{
    static const QString lines = vnLinesText(QStringList{QStringLiteral("</el-menu>")});
    return lines;
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TMainMenu* menu = mainMenu(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(menu, lines, TVNStateWriter::TShape::DataEntries);
    vnDescribeMenu(menu, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TMainMenu* menu = mainMenu(ACtrl);
    TVNStateText out(menu);
    vnDescribeMenu(menu, out);
    return vnActionText(out.State());
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TMainMenu* menu = mainMenu(ACtrl);
    TVNStateWriter out(menu, AStatements);
    vnDescribeMenu(menu, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    vnMenuEvent(mainMenu(ACtrl), AData);
    return QString();
}
