// TScrollBox: a container whose children sit by Left/Top inside it and may reach past its edges;
// the browser scrolls them on the axes whose scroll bar is visible (AutoScroll on).
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

// Never returns null: a null argument or a component of another class throws.
TScrollBox* scrollBox(TComponent* ACtrl)
{
    auto* control = qobject_cast<TScrollBox*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntscrollbox: not a TScrollBox");
    return control;
}

template <class TWriter>
void describe(const TScrollBox* ABox, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clNone;  // a scroll box paints its colour, as on the desktop
    const bool scrolls = ABox->AutoScroll();
    // An axis scrolls only if AutoScroll is on and its own bar is visible. With AutoScroll on and
    // just the vertical bar visible, this gives overflow-x:hidden and overflow-y:auto; on a hidden
    // axis, children past the edge are clipped.
    options.Extra = scrolls && ABox->HorzScrollBar().Visible ? "overflow-x:auto;" : "overflow-x:hidden;";
    options.Extra += scrolls && ABox->VertScrollBar().Visible ? "overflow-y:auto;" : "overflow-y:hidden;";
    if (ABox->BorderStyle() != bsNone)
        options.Extra += "border:1px solid #a0a0a0;";
    // The children inherit pointer-events, so disabling the box also stops the mouse for the
    // controls inside it, unless their own style sets it again.
    if (!ABox->Enabled())
        options.Extra += "pointer-events:none;";
    AOut.Control(ABox, options);
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    static const QString lines = vnLinesText(QStringList{vnBaseStyleLine()});
    return lines;
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TScrollBox* control = scrollBox(ACtrl);
    QString events;
    // With .self, only a click on the box itself counts; clicks bubbling up from the children
    // would otherwise fire the box's OnClick too.
    if (control->OnClick)
        events += QLatin1String(" @click.self=\"") + vnEventCall(control, QString(), QStringLiteral("onclick")) + QLatin1Char('"');
    // The div stays open here so that the children's markup can follow; vnGetTail closes it, and
    // the two must stay paired.
    return vnLinesText({QLatin1String("<div") + vnCommonAttrs(control, QStringLiteral("vnscrollbox")) + events + QLatin1Char('>')});
}

VORNA_EXPORT QString vnGetTail(TComponent*)
{
    static const QString lines = vnLinesText(QStringList{QStringLiteral("</div>")});
    return lines;
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TScrollBox* control = scrollBox(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TScrollBox* control = scrollBox(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TScrollBox* control = scrollBox(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TScrollBox* control = scrollBox(ACtrl);
    // The mouse block in describe acts only in the browser, so Enabled is tested again here on the
    // server.
    if (control->Enabled())
        vnCommonEvent(control, vnReadEvent(AData));
    return QString();
}
