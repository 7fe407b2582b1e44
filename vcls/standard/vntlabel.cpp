// TLabel: a line of text (or a wrapped block) placed like the desktop label.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

// Renders a label as one div whose text is bound to the caption state. headLines builds the fixed
// markup, while alignStyle turns alignment, wrapping and layout into CSS that describe sends with
// the rest of the state, so these can change without new markup. The same describe serves the
// initial data and both forms of update, and vnGetEvent takes clicks back to the control.
TLabel* label(TComponent* ACtrl)
{
    auto* control = qobject_cast<TLabel*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntlabel: not a TLabel");
    return control;
}

// Builds the style in order: horizontal alignment, white space, then vertical layout. For example,
// right-justified, no wrap, no AutoSize and a bottom layout give text-align:right;white-space:pre;
// followed by a flex column with justify-content:flex-end.
std::string alignStyle(const TLabel* ALabel)
{
    std::string style;
    // A starting capacity, not a limit; a longer style simply grows the string.
    style.reserve(96);
    switch (ALabel->Alignment()) {
    case taCenter: style += "text-align:center;"; break;
    case taRightJustify: style += "text-align:right;"; break;
    default: style += "text-align:left;"; break;
    }
    // Both values keep the caption's own line breaks and runs of spaces; pre-wrap also breaks at
    // the box's width, and overflow-wrap splits a word too long for a line.
    style += ALabel->WordWrap() ? "white-space:pre-wrap;overflow-wrap:break-word;" : "white-space:pre;";
    // A layout other than top centres or bottoms the text inside the label's height.
    if (!ALabel->AutoSize() && ALabel->Layout() != tlTop) {
        // In a flex column the main axis is vertical, so justify-content moves the text up or down
        // while text-align still governs it sideways.
        style += "display:flex;flex-direction:column;justify-content:";
        style += ALabel->Layout() == tlCenter ? "center;" : "flex-end;";
    }
    return style;
}

template <class TWriter>
void describe(const TLabel* ALabel, TWriter& AOut)
{
    TVNStyleOptions options;
    // Wrapped text needs a fixed width to wrap at, so WordWrap turns automatic sizing off in the
    // style. alignStyle tests the control's own AutoSize instead, so a wrapped AutoSize label
    // still skips the layout rules.
    options.AutoSize = ALabel->AutoSize() && !ALabel->WordWrap();
    options.Background = !ALabel->Transparent();
    options.Extra = alignStyle(ALabel);
    AOut.Control(ALabel, options);
    AOut.Text("cap", ALabel->Caption());
}

} // namespace

namespace {
const TVNKeptLines& keptExtra()
{
    // The same for every control of the class: built once.
    static const TVNKeptLines lines(QStringList{vnBaseStyleLine(), QStringLiteral("<style>.vnlabel{overflow:visible;line-height:1.25;}</style>")});
    return lines;
}
} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    return keptExtra().Json();
}

static QStringList headLines(TComponent* ACtrl)
{
    TLabel* control = label(ACtrl);
    const QString name = vnFullName(control);
    QString events;
    if (control->OnClick)
        events += QLatin1String(" @click=\"") + vnEventCall(control, QLatin1String("this.") + name + QLatin1String("__cap"), QStringLiteral("onclick")) + QLatin1Char('"');
    if (control->OnDblClick)
        events += QLatin1String(" @dblclick=\"") + vnEventCall(control, QLatin1String("this.") + name + QLatin1String("__cap"), QStringLiteral("ondblclick")) + QLatin1Char('"');
    // The caption sits directly between the tags because white-space:pre would show any space or
    // line break added around it. The div is closed here as well, which is why the label has no
    // tail part.
    return QStringList({QLatin1String("<div") + vnCommonAttrs(control, QStringLiteral("vnlabel")) + events
                        + QLatin1String(">{{") + name + QLatin1String("__cap}}</div>")});
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    return vnLinesText(headLines(ACtrl));
}

static void appendData(TComponent* ACtrl, std::vector<std::string>& lines)
{
    const TLabel* control = label(ACtrl);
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
    const TLabel* control = label(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

// describe reads the control's own state and its font in force, nothing else.
VORNA_EXPORT bool vnStatementsFollowStamps()
{
    // Holds only while describe reads nothing beyond what is named above; check this when adding
    // to describe.
    return true;
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TLabel* control = label(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TLabel* control = label(ACtrl);
    // The Enabled test runs on the server too, whatever the page allowed to be posted.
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
    default:
        return false;
    }
}
