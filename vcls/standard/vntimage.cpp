// TImage: an <img> showing Picture (a file name or URL the browser loads), fitted as Stretch,
// Proportional and Center ask.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

TImage* image(TComponent* ACtrl)
{
    auto* control = qobject_cast<TImage*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntimage: not a TImage");
    return control;
}

QString fitStyle(const TImage* AImage)
{
    QString style;
    if (AImage->Proportional())
        style = QStringLiteral("object-fit:contain;");
    else if (AImage->Stretch())
        style = QStringLiteral("object-fit:fill;");
    else
        style = QStringLiteral("object-fit:none;");
    style += AImage->Center() ? QLatin1String("object-position:center;") : QLatin1String("object-position:left top;");
    return style;
}

TVNState state(const TImage* AImage)
{
    TVNStyleOptions options;
    options.AutoSize = AImage->AutoSize();
    options.Background = !AImage->Transparent();
    options.Extra = fitStyle(AImage);
    TVNState entries = vnControlState(AImage, options);
    entries << TVNStateEntry{vnKey(AImage, "src"), vnJsText(AImage->Picture())};
    return entries;
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    return vnLinesText({vnBaseStyleLine()});
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TImage* control = image(ACtrl);
    const QString name = vnFullName(control);
    const QString source = QLatin1String("this.") + name + QLatin1String("__src");
    QString attrs = QLatin1String(" id=\"") + name + QLatin1String("\" class=\"vnctl vnimage\" v-show=\"") + name
                    + QLatin1String("__vis &amp;&amp; ") + name + QLatin1String("__src\" :style=\"") + name
                    + QLatin1String("__sty\" :src=\"") + name + QLatin1String("__src\" alt=\"\"")
                    + vnHintAttr(vnHintDoc(control));
    if (control->OnClick)
        attrs += QLatin1String(" @click=\"") + vnEventCall(control, source, QStringLiteral("onclick")) + QLatin1Char('"');
    if (control->OnDblClick)
        attrs += QLatin1String(" @dblclick=\"") + vnEventCall(control, source, QStringLiteral("ondblclick")) + QLatin1Char('"');
    return vnLinesText({QLatin1String("<img") + attrs + QLatin1Char('>')});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    return vnDataText(state(image(ACtrl)));
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    return vnActionText(state(image(ACtrl)));
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, std::vector<std::string>& ALines)
{
    vnAppendActionLines(state(image(ACtrl)), ALines);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TImage* control = image(ACtrl);
    if (control->Enabled())
        vnCommonEvent(control, vnReadEvent(AData));
    return QString();
}
