// TProgressBar: an Element UI progress line (no text, as on the desktop) filled to Position
// between Min and Max; a vertical bar fills from the bottom. It takes no value from the browser.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

// Throws on a null pointer as well as on another class, because qobject_cast gives null for both.
// The exported functions below can therefore use the result without a check.
TProgressBar* progressBar(TComponent* ACtrl)
{
    auto* control = qobject_cast<TProgressBar*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntprogressbar: not a TProgressBar");
    return control;
}

// Percent filled, 0..100 (0 when Min equals Max). In 64 bits: Max - Min may not fit an int.
int percent(const TProgressBar* ABar)
{
    // Widening Max first makes the whole subtraction 64-bit: Min -2000000000 and Max 2000000000
    // give 4000000000.
    const qint64 range = qint64(ABar->Max()) - ABar->Min();
    if (range <= 0)
        return 0;
    // Multiplying before dividing keeps the precision, and the division then truncates: Position 2
    // in 0..3 gives 200 / 3 = 66. The result stays in 0..100 as long as Position lies between Min
    // and Max.
    return int((qint64(ABar->Position()) - ABar->Min()) * 100 / range);
}

// Shared by vnGetData, vnGetAction and vnAppendAction, so the first state and later updates carry
// the same keys. State added here reaches all three.
template <class TWriter>
void describe(const TProgressBar* ABar, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clBtnFace;
    options.Extra = "display:flex;align-items:center;";
    AOut.Control(ABar, options);
    // The markup from vnGetHead reads this value as the control's name plus "__pct", so the key
    // has to change in both places together.
    AOut.Int("pct", percent(ABar));
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    static const QString lines = vnLinesText(QStringList{vnBaseStyleLine(),
                                                  QStringLiteral("<style>.vnprogressbar .el-progress{width:100%;}"
                                                                 ".vnprogressbarv{border-radius:4px;background-color:#ebeef5;"
                                                                 "flex-direction:column;justify-content:flex-end;}"
                                                                 ".vnprogressbarv>div{width:100%;border-radius:4px;"
                                                                 "background-color:#409eff;}</style>")});
    return lines;
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TProgressBar* control = progressBar(ACtrl);
    const QString name = vnFullName(control);
    QString events;
    // The listener is written only if OnClick is set while the markup is being built.
    if (control->OnClick)
        events += QLatin1String(" @click=\"") + vnEventCall(control, QLatin1String("this.") + name + QLatin1String("__pct"),
                                                           QStringLiteral("onclick"))
                  + QLatin1Char('"');
    // The fill's height is a percentage of the bar, and the column layout with flex-end in
    // vnGetExtra pushes it to the bottom.
    if (control->Orientation() == pbVertical)
        return vnLinesText({QLatin1String("<div") + vnCommonAttrs(control, QStringLiteral("vnprogressbar vnprogressbarv"))
                            + events + QLatin1String("><div :style=\"{height: ") + name
                            + QLatin1String("__pct + '%'}\"></div></div>")});
    // The line is 4px thinner than the control, within 2..40: Height 20 gives 16, Height 3 gives 2
    // and Height 100 gives 40.
    const int stroke = qBound(2, control->Height() - 4, 40);
    return vnLinesText({QLatin1String("<div") + vnCommonAttrs(control, QStringLiteral("vnprogressbar")) + events
                        + QLatin1String("><el-progress :percentage=\"") + name
                        + QLatin1String("__pct\" :show-text=\"false\" :stroke-width=\"") + QString::number(stroke)
                        + QLatin1String("\"></el-progress></div>")});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TProgressBar* control = progressBar(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TProgressBar* control = progressBar(ACtrl);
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
    const TProgressBar* control = progressBar(ACtrl);
    // Writes straight into the caller's statements, so there is nothing to return.
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TProgressBar* control = progressBar(ACtrl);
    // A disabled bar drops the event before its data is even read.
    if (control->Enabled())
        vnCommonEvent(control, vnReadEvent(AData));
    return QString();
}
