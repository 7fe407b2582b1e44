/*
 * Turns controls into the text a page needs: JSON arrays of lines, script expressions, and Vue
 * attributes and handlers. Line lists pass through one UTF-8 encoder, so QString lines, UTF-8
 * lines and kept lines come out in the same form. Markup and state meet through the key names: the
 * attributes bind K__vis and K__sty, and the state entries supply values under those same keys, so
 * a suffix must change in both places.
 */
#include "vnVclsKit.h"

namespace {

// Appends a JSON string of valid UTF-8 text as the document printer writes it (compact, UTF-8
// kept, control characters as \b \t \n \f \r or \u00xx).
void appendJsonString(std::string& out, std::string_view text)
{
    static const char kHex[] = "0123456789abcdef";
    out.push_back('"');
    // Start of the bytes not yet copied. Plain runs are appended whole: for a"b the quote at index
    // 1 flushes a, its escape follows, and the append after the loop writes b.
    size_t runStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, so bytes of multi-byte UTF-8 characters (0x80 and up) pass through unchanged;
        // as negative chars they would test below 0x20 and be escaped.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.data() + runStart, i - runStart);
        runStart = i + 1;
        switch (c) {
        case '"': out.append("\\\"", 2); break;
        case '\\': out.append("\\\\", 2); break;
        case '\b': out.append("\\b", 2); break;
        case '\t': out.append("\\t", 2); break;
        case '\n': out.append("\\n", 2); break;
        case '\f': out.append("\\f", 2); break;
        case '\r': out.append("\\r", 2); break;
        default:
            out.append("\\u00", 4);
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
            break;
        }
    }
    out.append(text.data() + runStart, text.size() - runStart);
    out.push_back('"');
}

} // namespace

QString vnLinesText(const std::vector<std::string>& ALines)
{
    // Two brackets, then two quotes and a comma per line; the extra eighth leaves room for
    // escapes. Lines of 1 and 3 bytes give 2 + 4 + 6 = 12, plus 1.
    size_t size = 2;
    for (const std::string& line : ALines)
        size += line.size() + 3;
    std::string json;
    json.reserve(size + size / 8);
    json.push_back('[');
    for (size_t i = 0; i < ALines.size(); ++i) {
        if (i > 0)
            json.push_back(',');
        appendJsonString(json, ALines[i]);
    }
    json.push_back(']');
    return QString::fromUtf8(json.data(), qsizetype(json.size()));
}

QString vnLinesText(const QStringList& ALines)
{
    std::vector<std::string> lines;
    vnAppendUtf8Lines(lines, ALines);
    return vnLinesText(lines);
}

void vnAppendUtf8Lines(std::vector<std::string>& AOut, const QStringList& ALines)
{
    AOut.reserve(AOut.size() + size_t(ALines.size()));
    for (const QString& line : ALines)
        vnAppendUtf8(AOut.emplace_back(), line);
}

TVNKeptLines::TVNKeptLines(const QStringList& ALines)
{
    vnAppendUtf8Lines(FUtf8, ALines);
    // Built from FUtf8, which must be filled first, so both forms hold the same lines.
    FJson = vnLinesText(FUtf8);
}

QString vnActionText(const TVNState& AState)
{
    QStringList lines;
    lines.reserve(AState.size());
    // The value goes in unquoted and must already be a script expression: key K__vis with value
    // true gives this.K__vis=true;
    for (const TVNStateEntry& entry : AState)
        lines << QLatin1String("this.") + entry.Key + QLatin1Char('=') + entry.Value + QLatin1Char(';');
    return vnLinesText(lines);
}

QString vnJsText(const QString& AText)
{
    return QLatin1Char('"') + vnScriptString(AText) + QLatin1Char('"');
}

QString vnJsBool(bool AValue)
{
    return AValue ? QStringLiteral("true") : QStringLiteral("false");
}

QString vnJsTextArray(const QStringList& AItems)
{
    QString text = QStringLiteral("[");
    for (int i = 0; i < AItems.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += vnJsText(AItems.at(i));
    }
    return text + QLatin1Char(']');
}

QString vnKey(const TComponent* AComponent, const char* ASuffix)
{
    return vnFullName(AComponent) + QLatin1String("__") + QLatin1String(ASuffix);
}

QString vnEventHandle(const TComponent* AComponent)
{
    // The search starts at the owner, so a form passed in is not matched itself. The nearest
    // owning form decides, and owners of other classes are stepped over.
    for (const TComponent* owner = AComponent ? AComponent->Owner() : nullptr; owner; owner = owner->Owner()) {
        if (const auto* form = qobject_cast<const TCustomForm*>(owner))
            return form->Owner() ? QString::number(form->Handle()) : QStringLiteral("[!handle!]");
    }
    return QStringLiteral("[!handle!]");
}

QString vnEventCall(const TComponent* AComponent, const QString& AValueExpr, const QString& AEvent,
                    const QString& AEventArg)
{
    // Single quotes, because handlers sit inside double-quoted attributes; the name is not
    // escaped.
    return vnEventCallExpr(AComponent, AValueExpr, QLatin1Char('\'') + AEvent + QLatin1Char('\''), AEventArg);
}

QString vnEventCallExpr(const TComponent* AComponent, const QString& AValueExpr, const QString& AEventExpr,
                        const QString& AEventArg)
{
    // The value expression travels as a quoted string, while the event expression and the handle
    // stand bare and are evaluated when the handler runs.
    return QLatin1String("vnevent(") + AEventArg + QLatin1String(",'") + vnFullName(AComponent)
           + QLatin1String("','") + AValueExpr + QLatin1String("',") + AEventExpr + QLatin1Char(',')
           + vnEventHandle(AComponent) + QLatin1Char(')');
}

namespace {

// The control's popup menu, for the menu's right-click listener (vntpopupmenu.dll).
QString popupAttr(const TControl* AControl)
{
    const TPopupMenu* menu = AControl->PopupMenu();
    if (!menu)
        return QString();
    return QLatin1String(" data-vnpopup=\"") + vnFullName(menu) + QLatin1Char('"');
}

} // namespace

QString vnCommonAttrs(const TControl* AControl, const QString& AClass)
{
    // Each attribute piece brings its own leading space, so an absent popup menu adds nothing and
    // the pieces still join correctly.
    const QString name = vnFullName(AControl);
    return QLatin1String(" id=\"") + name + QLatin1String("\" class=\"vnctl ") + AClass
           + QLatin1String("\" v-show=\"") + name + QLatin1String("__vis\" :style=\"") + name
           + QLatin1String("__sty\"") + popupAttr(AControl) + vnHintAttr(vnHintDoc(AControl));
}

TVNState vnControlState(const TControl* AControl, const TVNStyleOptions& AOptions)
{
    // All three entries are returned in this order even for a hidden or disabled control, since
    // updates are compared by position.
    return {
        {vnKey(AControl, "vis"), vnJsBool(AControl->Visible())},
        {vnKey(AControl, "ena"), vnJsBool(AControl->Enabled())},
        {vnKey(AControl, "sty"), vnJsText(vnControlStyle(AControl, AOptions))},
    };
}

QString vnBaseStyleLine()
{
    // Border-box keeps borders and padding within the control's set width and height; the inner
    // inputs inherit font and colour because the style text is bound to the outer element.
    return QStringLiteral(
        "<style>.vnctl{box-sizing:border-box;margin:0;overflow:hidden;}"
        ".vnctl .el-input__inner,.vnctl .el-textarea__inner{font:inherit;color:inherit;"
        "background-color:transparent;}</style>");
}

QString vnGroupFrameStyleLine()
{
    // The frame fills its container, and pointer-events:none lets clicks pass through it to what
    // lies beneath.
    return QStringLiteral(
        "<style>.vngroupframe{position:absolute;left:0;top:0;right:0;bottom:0;margin:0;padding:0;"
        "border:1px solid #dcdfe6;border-radius:4px;pointer-events:none;min-width:0;}"
        ".vngroupframe>legend{margin-left:6px;padding:0 4px;line-height:16px;white-space:pre;font:inherit;"
        "color:inherit;}</style>");
}
