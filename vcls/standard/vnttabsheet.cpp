// TTabSheet: one pane of its page control's tabs (vntpagecontrol.dll); the tab shows Caption, the
// pane holds the sheet's controls, placed inside it as on the desktop. The sheet fills the page
// control's content area whatever its own bounds say. TabVisible false takes the tab away.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

// Null and controls of another class both end in the exception, so the exports below can use the
// result directly.
TTabSheet* tabSheet(TComponent* ACtrl)
{
    auto* control = qobject_cast<TTabSheet*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vnttabsheet: not a TTabSheet");
    return control;
}

template <class TWriter>
void describe(const TTabSheet* ASheet, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clBtnFace;
    options.PlainFontColor = clWindowText;
    options.Extra = "left:0px;top:0px;width:100%;height:100%;";  // after the box: the pane's size wins
    AOut.Control(ASheet, options);
    AOut.Text("cap", ASheet->Caption());
    // Sent as text because it becomes the pane's name; in a strict comparison the number 1 and the
    // name "1" would differ.
    AOut.Text("idx", QString::number(ASheet->PageIndex()));
    AOut.Bool("tab", ASheet->TabVisible());
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    // The same for every sheet, so it is built once and the control is not looked at.
    static const QString lines = vnLinesText(QStringList{vnBaseStyleLine()});
    return lines;
}

// Opens the pane and a box inside it and closes neither: the sheet's controls come next and
// vnGetTail closes both, so a change to the nesting has to be made in both methods.
VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TTabSheet* control = tabSheet(ACtrl);
    const QString name = vnFullName(control);
    QString events;
    // The handler is looked at when the head is made; without one the box gets no click attribute.
    // The click sends the caption as its value.
    if (control->OnClick)
        events += QLatin1String(" @click=\"") + vnEventCall(control, QLatin1String("this.") + name + QLatin1String("__cap"),
                                                           QStringLiteral("onclick"))
                  + QLatin1Char('"');
    // With v-if the whole pane, controls included, leaves the page while __tab is false; it is not
    // just hidden.
    return vnLinesText({QLatin1String("<el-tab-pane v-if=\"") + name + QLatin1String("__tab\" :label=\"") + name
                            + QLatin1String("__cap\" :name=\"") + name + QLatin1String("__idx\" :disabled=\"!") + name
                            + QLatin1String("__ena\">"),
                        QLatin1String("<div") + vnCommonAttrs(control, QStringLiteral("vntabsheet")) + events
                            + QLatin1Char('>')});
}

VORNA_EXPORT QString vnGetTail(TComponent*)
{
    // In the reverse order of vnGetHead: the box was opened last and is closed first.
    static const QString lines = vnLinesText(QStringList{QStringLiteral("</div>"), QStringLiteral("</el-tab-pane>")});
    return lines;
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TTabSheet* control = tabSheet(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TTabSheet* control = tabSheet(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

// Uses the same describe as vnGetData and vnGetAction, so an update sets the keys the page was
// started with.
VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TTabSheet* control = tabSheet(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TTabSheet* control = tabSheet(ACtrl);
    // The sheet has no events of its own; while it is disabled the data is not even parsed.
    if (control->Enabled())
        vnCommonEvent(control, vnReadEvent(AData));
    return QString();
}
