// Placement, colour and font of a control as CSS declarations. Controls sit where the desktop
// puts them: absolutely, by Left/Top/Width/Height inside their parent.
#include "vnVclsKit.h"

#include <QHash>

#include <charconv>
#include <cmath>

namespace {

QString px(int value)
{
    return QString::number(value) + QLatin1String("px");
}

// A colour value that names a real colour: system colours and 0x00BBGGRR values; clNone,
// clDefault and other values above 24 bits name none.
bool isColour(TColor AColor)
{
    return AColor < 0 || AColor <= 0xFFFFFF;
}

// Font names go inside single quotes of a style text; characters that could end the quote or
// the declaration are dropped.
QString cleanFontName(const QString& AName)
{
    QString name;
    for (const QChar ch : AName) {
        if (ch != QLatin1Char('\'') && ch != QLatin1Char('"') && ch != QLatin1Char(';') && ch != QLatin1Char('\\')
            && ch != QLatin1Char('{') && ch != QLatin1Char('}') && ch != QLatin1Char('<') && ch != QLatin1Char('>'))
            name += ch;
    }
    return name.trimmed();
}


QString cursorStyle(int ACursor)
{
    switch (ACursor) {
    case -21: return QStringLiteral("cursor:pointer;");     // crHandPoint
    case -4: return QStringLiteral("cursor:text;");         // crIBeam
    case -3: return QStringLiteral("cursor:crosshair;");    // crCross
    case -11: return QStringLiteral("cursor:wait;");        // crHourGlass
    case -18: return QStringLiteral("cursor:not-allowed;"); // crNo
    default: return QString();
    }
}

} // namespace

QString vnBoxStyle(const TControl* AControl, bool AAutoSize)
{
    const QString left = px(AControl->Left());
    const QString top = px(AControl->Top());
    const QString width = px(AControl->Width());
    const QString height = px(AControl->Height());
    QString style = QStringLiteral("position:absolute;");
    switch (AControl->Align()) {
    case alTop:
        return style + QLatin1String("left:0px;right:0px;top:0px;height:") + height + QLatin1Char(';');
    case alBottom:
        return style + QLatin1String("left:0px;right:0px;bottom:0px;height:") + height + QLatin1Char(';');
    case alLeft:
        return style + QLatin1String("left:0px;top:0px;bottom:0px;width:") + width + QLatin1Char(';');
    case alRight:
        return style + QLatin1String("right:0px;top:0px;bottom:0px;width:") + width + QLatin1Char(';');
    case alClient:
        return style + QLatin1String("left:0px;top:0px;right:0px;bottom:0px;");
    default:
        break;
    }
    style += QLatin1String("left:") + left + QLatin1String(";top:") + top + QLatin1Char(';');
    if (!AAutoSize)
        style += QLatin1String("width:") + width + QLatin1String(";height:") + height + QLatin1Char(';');
    return style;
}

QString vnFontStyle(const TControl* AControl, TColor APlainFontColor)
{
    const TFont& font = AControl->FontSource()->Font();
    QString style;
    const QString name = cleanFontName(font.Name);
    style += QLatin1String("font-family:");
    if (!name.isEmpty())
        style += QLatin1Char('\'') + name + QLatin1String("',");
    style += QLatin1String("sans-serif;");
    // Points at 96 dots per inch; a negative size is a height in pixels, as on the desktop.
    const int size = font.Size < 0 ? -font.Size : int(std::lround(font.Size * 96.0 / 72.0));
    if (size > 0)
        style += QLatin1String("font-size:") + px(size) + QLatin1Char(';');
    const TColor colour = AControl->Enabled() ? font.Color : clGrayText;
    if (isColour(colour) && font.Color != APlainFontColor)
        style += QLatin1String("color:") + vnColorToHtml(colour) + QLatin1Char(';');
    style += font.Style.Contains(fsBold) ? QLatin1String("font-weight:bold;") : QLatin1String("font-weight:normal;");
    style += font.Style.Contains(fsItalic) ? QLatin1String("font-style:italic;") : QLatin1String("font-style:normal;");
    const bool underline = font.Style.Contains(fsUnderline);
    const bool strike = font.Style.Contains(fsStrikeOut);
    if (underline || strike) {
        style += QLatin1String("text-decoration:");
        if (underline)
            style += QLatin1String("underline");
        if (strike)
            style += underline ? QLatin1String(" line-through") : QLatin1String("line-through");
        style += QLatin1Char(';');
    }
    return style;
}

QString vnBackgroundStyle(const TControl* AControl, TColor APlainColor)
{
    const TColor colour = AControl->Color();
    if (AControl->ParentColor() || !isColour(colour) || colour == APlainColor)
        return QString();
    return QLatin1String("background-color:") + vnColorToHtml(colour) + QLatin1Char(';');
}

QString vnControlStyle(const TControl* AControl, const TVNStyleOptions& AOptions)
{
    QString style = vnBoxStyle(AControl, AOptions.AutoSize);
    if (AOptions.Background)
        style += vnBackgroundStyle(AControl, AOptions.PlainColor);
    style += vnFontStyle(AControl, AOptions.PlainFontColor);
    style += cursorStyle(AControl->Cursor());
    style += QString::fromUtf8(AOptions.Extra.data(), qsizetype(AOptions.Extra.size()));
    style += vnHintStyle(vnHintDoc(AControl));
    return style;
}

// --- the same as UTF-8 ---

namespace {

void appendInt(std::string& out, int value)
{
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof(digits), value);
    out.append(digits, size_t(result.ptr - digits));
}

void appendPx(std::string& out, int value)
{
    appendInt(out, value);
    out.append("px", 2);
}

// "#RRGGBB" as vnColorToHtml writes it; system colours (named by the low byte) are looked up
// there once each.
void appendColour(std::string& out, TColor colour)
{
    if (colour < 0) {
        static std::string systemColours[256];
        std::string& text = systemColours[unsigned(colour) & 0xFF];
        if (text.empty())
            text = vnColorToHtml(colour).toStdString();
        out += text;
        return;
    }
    static const char kHex[] = "0123456789ABCDEF";
    const unsigned c = unsigned(colour);
    const unsigned rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    out.push_back('#');
    for (int k = 0; k < 6; ++k)
        out.push_back(kHex[(rgb >> (20 - 4 * k)) & 0xF]);
}

// cleanFontName as UTF-8, escaped as in a script string when asked. A name of printable ASCII
// without the dropped characters and without blanks at its ends comes out unchanged; any other
// takes cleanFontName itself.
void appendFontName(std::string& out, const QString& name, bool escaped)
{
    bool plain = !name.isEmpty() && name.front() != QLatin1Char(' ') && name.back() != QLatin1Char(' ');
    for (qsizetype i = 0; plain && i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        plain = u >= 0x20 && u < 0x7F && u != '\'' && u != '"' && u != ';' && u != '\\' && u != '{' && u != '}'
                && u != '<' && u != '>';
    }
    const QString cleaned = plain ? name : cleanFontName(name);
    if (escaped)
        vnAppendScriptString(out, cleaned);
    else
        vnAppendUtf8(out, cleaned);
}

// vnHintStyle(vnHintDoc(AControl)) as UTF-8. Only a text holding "{" can be a JSON object, so
// other Hints have no style without a parse. The style of each distinct short Hint text is
// parsed once and kept (at most 256 texts of up to 2,048 characters: the memory stays bounded
// whatever texts applications put there); longer Hints are parsed on every call.
void appendHintStyle(std::string& out, const TControl* control)
{
    constexpr qsizetype kMaxCachedHint = 2048;
    constexpr qsizetype kMaxCachedHints = 256;
    const QString hint = control->Hint();
    if (hint.isEmpty() || !hint.contains(QLatin1Char('{')))
        return;
    if (hint.size() > kMaxCachedHint) {
        out += vnU8(vnHintStyle(vnHintDoc(control)));
        return;
    }
    static QHash<QString, std::string> styles;
    auto it = styles.constFind(hint);
    if (it == styles.constEnd()) {
        if (styles.size() >= kMaxCachedHints)
            styles.clear();
        it = styles.insert(hint, vnU8(vnHintStyle(vnHintDoc(control))));
    }
    out += it.value();
}

void appendBoxStyle(std::string& out, const TControl* control, bool autoSize)
{
    out.append("position:absolute;");
    switch (control->Align()) {
    case alTop:
        out.append("left:0px;right:0px;top:0px;height:");
        appendPx(out, control->Height());
        out.push_back(';');
        return;
    case alBottom:
        out.append("left:0px;right:0px;bottom:0px;height:");
        appendPx(out, control->Height());
        out.push_back(';');
        return;
    case alLeft:
        out.append("left:0px;top:0px;bottom:0px;width:");
        appendPx(out, control->Width());
        out.push_back(';');
        return;
    case alRight:
        out.append("right:0px;top:0px;bottom:0px;width:");
        appendPx(out, control->Width());
        out.push_back(';');
        return;
    case alClient:
        out.append("left:0px;top:0px;right:0px;bottom:0px;");
        return;
    default:
        break;
    }
    out.append("left:");
    appendPx(out, control->Left());
    out.append(";top:");
    appendPx(out, control->Top());
    out.push_back(';');
    if (!autoSize) {
        out.append("width:");
        appendPx(out, control->Width());
        out.append(";height:");
        appendPx(out, control->Height());
        out.push_back(';');
    }
}

void appendFontStyle(std::string& out, const TControl* control, TColor plainFontColor, bool escaped)
{
    const TFont& font = control->FontSource()->Font();
    out.append("font-family:");
    const size_t quote = out.size();
    out.push_back('\'');
    appendFontName(out, font.Name, escaped);
    if (out.size() == quote + 1)
        out.resize(quote);  // no name left: the generic family alone
    else
        out.append("',", 2);
    out.append("sans-serif;");
    const int size = font.Size < 0 ? -font.Size : int(std::lround(font.Size * 96.0 / 72.0));
    if (size > 0) {
        out.append("font-size:");
        appendPx(out, size);
        out.push_back(';');
    }
    const TColor colour = control->Enabled() ? font.Color : clGrayText;
    if (isColour(colour) && font.Color != plainFontColor) {
        out.append("color:");
        appendColour(out, colour);
        out.push_back(';');
    }
    out.append(font.Style.Contains(fsBold) ? "font-weight:bold;" : "font-weight:normal;");
    out.append(font.Style.Contains(fsItalic) ? "font-style:italic;" : "font-style:normal;");
    const bool underline = font.Style.Contains(fsUnderline);
    const bool strike = font.Style.Contains(fsStrikeOut);
    if (underline || strike) {
        out.append("text-decoration:");
        if (underline)
            out.append("underline");
        if (strike)
            out.append(underline ? " line-through" : "line-through");
        out.push_back(';');
    }
}

} // namespace

void vnAppendControlStyle(std::string& AOut, const TControl* AControl, const TVNStyleOptions& AOptions,
                          bool AEscaped)
{
    appendBoxStyle(AOut, AControl, AOptions.AutoSize);
    if (AOptions.Background) {
        const TColor colour = AControl->Color();
        if (!AControl->ParentColor() && isColour(colour) && colour != AOptions.PlainColor) {
            AOut.append("background-color:");
            appendColour(AOut, colour);
            AOut.push_back(';');
        }
    }
    appendFontStyle(AOut, AControl, AOptions.PlainFontColor, AEscaped);
    vnAppendUtf8(AOut, cursorStyle(AControl->Cursor()));
    if (!AEscaped) {
        AOut += AOptions.Extra;
        appendHintStyle(AOut, AControl);
        return;
    }
    // The parts written so far hold nothing to escape but the font name, which is escaped on
    // its own: quotes surround it, so no "[" + "!" pair can span its ends. The extra text and
    // the Hint's style are escaped together, as one text.
    // Reused between calls: renderers run on the host's one thread, and no module code runs
    // while it is filled. (Not thread_local: a module's thread-local storage outlives its unload
    // in the thread's records, which the leak checker then trips over.)
    static std::string tail;
    tail.assign(AOptions.Extra);
    appendHintStyle(tail, AControl);
    vnAppendScriptStringUtf8(AOut, tail);
}
