// TImage: an <img> showing Picture (a file name or URL the browser loads), fitted as Stretch,
// Proportional and Center ask.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

// Renders an image control as a single img element and keeps the page's copy of its state up to
// date. headLines writes markup bound to state keys of the control, and describe fills those keys
// for both the initial data and later updates, so a key bound in the markup needs its value from
// describe. Events come back through vnGetEvent, and every entry point first passes its component
// through image, which throws for a null or a different class.
TImage* image(TComponent* ACtrl)
{
    auto* control = qobject_cast<TImage*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntimage: not a TImage");
    return control;
}

// Proportional is tested first, so it wins when Stretch is also set: both true gives
// object-fit:contain, which keeps the aspect ratio. With neither set, object-fit:none shows the
// picture at its natural size, cropped by the box.
std::string fitStyle(const TImage* AImage)
{
    std::string style;
    if (AImage->Proportional())
        style = "object-fit:contain;";
    else if (AImage->Stretch())
        style = "object-fit:fill;";
    else
        style = "object-fit:none;";
    style += AImage->Center() ? "object-position:center;" : "object-position:left top;";
    return style;
}

// A template because it runs against both TVNStateWriter and TVNStateText; a call added here must
// exist on both.
template <class TWriter>
void describe(const TImage* AImage, TWriter& AOut)
{
    TVNStyleOptions options;
    options.AutoSize = AImage->AutoSize();
    options.Background = !AImage->Transparent();
    options.Extra = fitStyle(AImage);
    AOut.Control(AImage, options);
    AOut.Text("src", AImage->Picture());
}

} // namespace

namespace {
const TVNKeptLines& keptExtra()
{
    // The same for every control of the class: built once.
    static const TVNKeptLines lines(QStringList{vnBaseStyleLine()});
    return lines;
}
} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    return keptExtra().Json();
}

static QStringList headLines(TComponent* ACtrl)
{
    TImage* control = image(ACtrl);
    const QString name = vnFullName(control);
    const QString source = QLatin1String("this.") + name + QLatin1String("__src");
    // The __src test in v-show hides the element while Picture is empty, since an empty string is
    // false in JavaScript; otherwise the browser could draw an empty or broken image.
    QString attrs = QLatin1String(" id=\"") + name + QLatin1String("\" class=\"vnctl vnimage\" v-show=\"") + name
                    + QLatin1String("__vis &amp;&amp; ") + name + QLatin1String("__src\" :style=\"") + name
                    + QLatin1String("__sty\" :src=\"") + name + QLatin1String("__src\" alt=\"\"")
                    + vnHintAttr(vnHintDoc(control));
    // Handlers are bound only if assigned when the markup is built; describe carries no trace of
    // them.
    if (control->OnClick)
        attrs += QLatin1String(" @click=\"") + vnEventCall(control, source, QStringLiteral("onclick")) + QLatin1Char('"');
    if (control->OnDblClick)
        attrs += QLatin1String(" @dblclick=\"") + vnEventCall(control, source, QStringLiteral("ondblclick")) + QLatin1Char('"');
    return QStringList({QLatin1String("<img") + attrs + QLatin1Char('>')});
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    return vnLinesText(headLines(ACtrl));
}

static void appendData(TComponent* ACtrl, std::vector<std::string>& lines)
{
    const TImage* control = image(ACtrl);
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    std::vector<std::string> lines;
    appendData(ACtrl, lines);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TImage* control = image(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TImage* control = image(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    // A disabled image drops the event before AData is even parsed.
    TImage* control = image(ACtrl);
    if (control->Enabled())
        vnCommonEvent(control, vnReadEvent(AData));
    return QString();
}

VORNA_EXPORT bool vnAppendLines(TComponent* ACtrl, TVNLinesPart APart, std::vector<std::string>& ALines)
{
    switch (APart) {
    case TVNLinesPart::Extra:
        keptExtra().AppendTo(ALines);
        return true;
    case TVNLinesPart::Head:
        vnAppendUtf8Lines(ALines, headLines(ACtrl));
        return true;
    case TVNLinesPart::Data:
        appendData(ACtrl, ALines);
        return true;
    // An img has no closing tag and this control has no page methods, so those parts end up here.
    default:
        return false;
    }
}
