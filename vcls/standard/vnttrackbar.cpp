// TTrackBar: an Element UI slider over Min..Max in steps of one, bound to Position. Letting go
// of the knob posts "onchange" with the position; the server sets Position, which fires
// OnChange. A position outside Min..Max (or no number) changes nothing and sends the state again.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

// qobject_cast gives null both for a null pointer and for an object of another class, so either
// ends in the throw and callers use the result unchecked.
TTrackBar* trackBar(TComponent* ACtrl)
{
    auto* control = qobject_cast<TTrackBar*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vnttrackbar: not a TTrackBar");
    return control;
}

// The one description behind vnGetData, vnGetAction and vnAppendAction, so the initial data and
// later updates carry the same entries whichever writer is passed in. The markup in vnGetHead
// binds to the min, max and pos entries by name, so a key renamed here must be renamed there too.
template <class TWriter>
void describe(const TTrackBar* ABar, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clBtnFace;
    options.Extra = ABar->Orientation() == trVertical ? "display:flex;justify-content:center;"
                                                      : "display:flex;align-items:center;padding:0 8px;";
    AOut.Control(ABar, options);
    AOut.Int("min", ABar->Min());
    AOut.Int("max", ABar->Max());
    AOut.Int("pos", ABar->Position());
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    // Built on the first call and then shared by all track bars, so nothing that depends on one
    // control may go in here.
    static const QString lines = vnLinesText(QStringList{vnBaseStyleLine(),
                                                  QStringLiteral("<style>.vntrackbar .el-slider:not(.is-vertical){width:100%;}"
                                                                 "</style>")});
    return lines;
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TTrackBar* control = trackBar(ACtrl);
    const QString name = vnFullName(control);
    QString slider = QLatin1String("<el-slider v-model=\"") + name + QLatin1String("__pos\" :min=\"") + name
                     + QLatin1String("__min\" :max=\"") + name + QLatin1String("__max\" :step=\"1\" :disabled=\"!")
                     + name + QLatin1String("__ena\"");
    // Orientation and height go into the markup as fixed text, while Min, Max and Position are
    // bound to page data. A Height of 150 gives 134px; a Height under 16 gives 0px, not a negative
    // length.
    if (control->Orientation() == trVertical)
        slider += QLatin1String(" vertical height=\"") + QString::number(qMax(0, control->Height() - 16))
                  + QLatin1String("px\"");
    slider += QLatin1String(" @change=\"")
              + vnEventCall(control, QLatin1String("this.") + name + QLatin1String("__pos"), QStringLiteral("onchange"))
              + QLatin1String("\"></el-slider>");
    return vnLinesText({QLatin1String("<div") + vnCommonAttrs(control, QStringLiteral("vntrackbar")) + QLatin1Char('>')
                        + slider + QLatin1String("</div>")});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TTrackBar* control = trackBar(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TTrackBar* control = trackBar(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

// describe reads the control's own state and its font in force, nothing else.
VORNA_EXPORT bool vnStatementsFollowStamps()
{
    return true;
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TTrackBar* control = trackBar(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TTrackBar* control = trackBar(ACtrl);
    // Tested before the message is read, so a disabled bar drops the common events as well, and
    // does so without the refusal that a bad position gets.
    if (!control->Enabled())
        return QString();
    const TVNEventMessage message = vnReadEvent(AData);
    if (message.Event != QLatin1String("onchange")) {
        vnCommonEvent(control, message);
        return QString();
    }
    int position = 0;
    // vnReadInt must come first, as the range tests use the number it stores. Both ends are
    // allowed: with 0..10, the values 0 and 10 pass while -1 and 11 are refused.
    if (!vnReadInt(message.Value, position) || position < control->Min() || position > control->Max()) {
        vnRefuseEvent(control, QStringLiteral("position \"%1\" is outside %2..%3")
                                   .arg(message.Value.left(40))
                                   .arg(control->Min())
                                   .arg(control->Max()));
        return QString();
    }
    control->SetPosition(position);  // fires OnChange when it moved
    return QString();
}
