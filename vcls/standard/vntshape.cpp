// TShape: a div in the control's box holding the figure as a second div, filled with Brush
// (hatched brushes as stripes of the brush colour) and outlined with Pen. Squares and circles
// take the shorter side of the box and sit in its middle; rounded figures round their corners by
// a quarter of the shorter side.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

// Throws for null or another class, so callers can use the result unchecked.
TShape* shape(TComponent* ACtrl)
{
    auto* control = qobject_cast<TShape*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntshape: not a TShape");
    return control;
}

// Accepts any negative value and plain colours up to 0xFFFFFF; 0x1000000, for example, is refused.
// fillStyle then paints nothing and outlineStyle draws no border.
bool isColour(TColor AColor)
{
    return AColor < 0 || AColor <= 0xFFFFFF;
}

QString fillStyle(const TBrush& ABrush)
{
    if (ABrush.Style == bsClear || !isColour(ABrush.Color))
        return QStringLiteral("background:transparent;");
    const QString c = vnColorToHtml(ABrush.Color);
    // Builds one set of stripes: 1px of the brush colour, then transparent up to 8px, repeated.
    // CSS stripes run across the gradient's angle, so 0deg gives horizontal lines and 90deg
    // vertical ones.
    const auto lines = [&](const char* AAngle) -> QString {
        return QLatin1String("repeating-linear-gradient(") + QLatin1String(AAngle) + QLatin1Char(',') + c
               + QLatin1String(" 0 1px,transparent 1px 8px)");
    };
    switch (ABrush.Style) {
    case bsHorizontal: return QLatin1String("background:") + lines("0deg") + QLatin1Char(';');
    case bsVertical: return QLatin1String("background:") + lines("90deg") + QLatin1Char(';');
    case bsFDiagonal: return QLatin1String("background:") + lines("45deg") + QLatin1Char(';');
    case bsBDiagonal: return QLatin1String("background:") + lines("-45deg") + QLatin1Char(';');
    // Two comma-separated gradients are layers of one background; the lower set shows through the
    // transparent gaps of the upper one.
    case bsCross: return QLatin1String("background:") + lines("0deg") + QLatin1Char(',') + lines("90deg") + QLatin1Char(';');
    case bsDiagCross:
        return QLatin1String("background:") + lines("45deg") + QLatin1Char(',') + lines("-45deg") + QLatin1Char(';');
    // Styles without a case of their own, solid included, fill with the plain colour.
    default: return QLatin1String("background:") + c + QLatin1Char(';');
    }
}

QString outlineStyle(const TPen& APen)
{
    // A negative width becomes 0 and so means no border, while 1000 is the upper limit.
    const int width = qBound(0, APen.Width, 1000);
    if (APen.Style == psClear || width == 0 || !isColour(APen.Color))
        return QStringLiteral("border:none;");
    const char* line = "solid";
    // CSS borders have no dash-dot pattern, so those two styles fall back to dashed. Styles not
    // listed stay solid.
    switch (APen.Style) {
    case psDash:
    case psDashDot:
    case psDashDotDot: line = "dashed"; break;
    case psDot: line = "dotted"; break;
    default: break;
    }
    return QLatin1String("border:") + QString::number(width) + QLatin1String("px ") + QLatin1String(line) + QLatin1Char(' ')
           + vnColorToHtml(APen.Color) + QLatin1Char(';');
}

// Placement and form of the figure inside the box.
QString figureStyle(const TShape* AShape)
{
    const int width = qMax(0, AShape->Width());
    const int height = qMax(0, AShape->Height());
    const int side = qMin(width, height);
    const TShapeType type = AShape->Shape();
    QString style;
    // The figure is centred with whole pixels: a circle in a 100 by 60 box has side 60, left 20
    // and top 0. The single side argument fills both uses of %3, keeping width and height equal.
    if (type == stSquare || type == stRoundSquare || type == stCircle)
        style = QStringLiteral("left:%1px;top:%2px;width:%3px;height:%3px;").arg((width - side) / 2).arg((height - side) / 2).arg(side);
    else
        style = QStringLiteral("left:0;top:0;width:100%;height:100%;");
    // Uses the shorter side for both rounded types: a 100 by 60 box gives 60 / 4 = 15px.
    if (type == stRoundRect || type == stRoundSquare)
        style += QStringLiteral("border-radius:%1px;").arg(side / 4);
    else if (type == stEllipse || type == stCircle)
        style += QStringLiteral("border-radius:50%;");
    // The border-box sizing set in vnGetExtra keeps the outline within these dimensions; without
    // it, a wide pen would make the figure larger than its box.
    return style + fillStyle(AShape->Brush()) + outlineStyle(AShape->Pen());
}

// The same description feeds the first data and both kinds of update.
template <class TWriter>
void describe(const TShape* AShape, TWriter& AOut)
{
    TVNStyleOptions options;
    options.Background = false;  // the figure is painted, not the box
    AOut.Control(AShape, options);
    // The whole figure style travels as state, so a new Brush, Pen, size or Shape needs no new
    // markup; vnGetHead binds it as "__fig".
    AOut.Text("fig", figureStyle(AShape));
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    // Absolute positioning is what makes the left and top values from figureStyle take effect.
    static const QString lines = vnLinesText(QStringList{
        vnBaseStyleLine(), QStringLiteral("<style>.vnshape>.vnshapefig{position:absolute;box-sizing:border-box;}</style>")});
    return lines;
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TShape* control = shape(ACtrl);
    const QString name = vnFullName(control);
    QString events;
    if (control->OnClick)
        events += QLatin1String(" @click=\"") + vnEventCall(control, QString(), QStringLiteral("onclick")) + QLatin1Char('"');
    // Browsers send click events before a dblclick, so with both handlers set, a double click
    // posts "onclick" as well.
    if (control->OnDblClick)
        events += QLatin1String(" @dblclick=\"") + vnEventCall(control, QString(), QStringLiteral("ondblclick")) + QLatin1Char('"');
    return vnLinesText({QLatin1String("<div") + vnCommonAttrs(control, QStringLiteral("vnshape")) + events
                        + QLatin1String("><div class=\"vnshapefig\" :style=\"") + name
                        + QLatin1String("__fig\"></div></div>")});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TShape* control = shape(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TShape* control = shape(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TShape* control = shape(ACtrl);
    // Appends to the caller's list, unlike vnGetAction, which returns its text.
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TShape* control = shape(ACtrl);
    // Events for a disabled shape are dropped unread.
    if (control->Enabled())
        vnCommonEvent(control, vnReadEvent(AData));
    return QString();
}
