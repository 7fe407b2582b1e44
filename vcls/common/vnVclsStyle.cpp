// Placement, colour and font of a control as CSS declarations. Controls sit where the desktop
// puts them: absolutely, by Left/Top/Width/Height inside their parent.
#include "vnVclsKit.h"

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

// The font in force: the parent's while ParentFont, unless the control's own font was changed
// in place (Font().Style << fsBold leaves ParentFont as it was, unlike SetFont).
const TControl* fontSource(const TControl* AControl)
{
    static const TFont kDefault;
    const TControl* source = AControl;
    while (source->ParentFont() && source->Font() == kDefault && source->Parent())
        source = source->Parent();
    return source;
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
    const TFont& font = fontSource(AControl)->Font();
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
    style += AOptions.Extra;
    style += vnHintStyle(vnHintDoc(AControl));
    return style;
}
