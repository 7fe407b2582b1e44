// TPanel: a container. Its children are placed absolutely inside it; its caption sits in the
// panel as on the desktop (centred unless Alignment says otherwise).
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

TPanel* panel(TComponent* ACtrl)
{
    auto* control = qobject_cast<TPanel*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntpanel: not a TPanel");
    return control;
}

void addBevelStyle(std::string& AStyle, const TPanel* APanel)
{
    // The outer bevel decides the frame; light and shadow edges as the desktop draws them.
    const std::string w = std::to_string(qMax(1, APanel->BevelWidth())) + "px";
    switch (APanel->BevelOuter()) {
    case bvRaised:
        AStyle += "border:" + w + " solid;border-color:#ffffff #a0a0a0 #a0a0a0 #ffffff;";
        break;
    case bvLowered:
        AStyle += "border:" + w + " solid;border-color:#a0a0a0 #ffffff #ffffff #a0a0a0;";
        break;
    case bvSpace:
        AStyle += "border:" + w + " solid transparent;";
        break;
    default:
        AStyle += "border:none;";
        break;
    }
}

// The flex layout itself comes from the class (.vnpanel in vnGetExtra): a display in the bound
// style would be written back by every re-render of the page and undo v-show on a hidden panel.
void addCaptionStyle(std::string& AStyle, const TPanel* APanel)
{
    AStyle += "align-items:center;justify-content:";
    switch (APanel->Alignment()) {
    case taLeftJustify: AStyle += "flex-start;"; break;
    case taRightJustify: AStyle += "flex-end;"; break;
    default: AStyle += "center;"; break;
    }
    if (APanel->BorderWidth() > 0)
        AStyle += "padding:" + std::to_string(APanel->BorderWidth()) + "px;";
}

template <class TWriter>
void describe(const TPanel* APanel, TWriter& AOut)
{
    TVNStyleOptions options;
    options.Extra.reserve(160);
    addBevelStyle(options.Extra, APanel);
    addCaptionStyle(options.Extra, APanel);
    if (!APanel->Enabled())
        options.Extra += "pointer-events:none;";  // nothing inside takes input
    AOut.Control(APanel, options);
    AOut.Text("cap", APanel->ShowCaption() ? APanel->Caption() : QString());
}

} // namespace

namespace {
const TVNKeptLines& keptExtra()
{
    // The same for every control of the class: built once.
    static const TVNKeptLines lines(QStringList{vnBaseStyleLine(), QStringLiteral("<style>.vnpanel{display:flex;}.vnpanel>.vnpanelcap{white-space:pre;}</style>")});
    return lines;
}
} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    return keptExtra().Json();
}

static QStringList headLines(TComponent* ACtrl)
{
    TPanel* control = panel(ACtrl);
    const QString name = vnFullName(control);
    const QString caption = QLatin1String("this.") + name + QLatin1String("__cap");
    QString events;
    if (control->OnClick)
        events += QLatin1String(" @click=\"") + vnEventCall(control, caption, QStringLiteral("onclick")) + QLatin1Char('"');
    if (control->OnDblClick)
        events += QLatin1String(" @dblclick=\"") + vnEventCall(control, caption, QStringLiteral("ondblclick")) + QLatin1Char('"');
    return QStringList({QLatin1String("<div") + vnCommonAttrs(control, QStringLiteral("vnpanel")) + events + QLatin1Char('>'),
                        QLatin1String("<span class=\"vnpanelcap\">{{") + name + QLatin1String("__cap}}</span>")});
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    return vnLinesText(headLines(ACtrl));
}

namespace {
const TVNKeptLines& keptTail()
{
    // The same for every control of the class: built once.
    static const TVNKeptLines lines(QStringList{QStringLiteral("</div>")});
    return lines;
}
} // namespace

VORNA_EXPORT QString vnGetTail(TComponent*)
{
    return keptTail().Json();
}

static void appendData(TComponent* ACtrl, std::vector<std::string>& lines)
{
    const TPanel* control = panel(ACtrl);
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
    const TPanel* control = panel(ACtrl);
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
    const TPanel* control = panel(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TPanel* control = panel(ACtrl);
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
    case TVNLinesPart::Tail:
        keptTail().AppendTo(ALines);
        return true;
    case TVNLinesPart::Data:
        appendData(ACtrl, ALines);
        return true;
    default:
        return false;
    }
}
