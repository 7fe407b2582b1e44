// TStatusBar: a strip along the bottom of the form with the panels side by side (each Width wide,
// the last one takes the rest), or SimpleText alone while SimplePanel. A click posts "onclick"
// when the bar has an OnClick handler.
#include "vnVclsExports.h"

namespace {

TStatusBar* control(TComponent* ACtrl)
{
    auto* bar = qobject_cast<TStatusBar*>(ACtrl);
    if (!bar)
        throw std::invalid_argument("vntstatusbar: not a TStatusBar");
    return bar;
}

template <class TWriter>
void describe(const TStatusBar* ABar, TWriter& AOut)
{
    TVNStyleOptions options;
    // Above its siblings: controls aligned to a side reach the parent's bottom edge on the page,
    // where on the desktop they would end at the bar.
    options.Extra = "display:flex;border-top:1px solid #dcdfe6;z-index:4;";
    AOut.Control(ABar, options);
    AOut.Bool("simple", ABar->SimplePanel());
    AOut.Text("st", ABar->SimpleText());
    const TStatusPanels& panels = ABar->Panels();
    QStringList texts;
    std::string widths = "[";
    std::string aligns = "[";
    for (int i = 0; i < panels.Count(); ++i) {
        texts << panels[i]->Text();
        if (i > 0) {
            widths.push_back(',');
            aligns.push_back(',');
        }
        widths += std::to_string(panels[i]->Width());
        aligns.append("\"").append(vnAlignmentName(panels[i]->Alignment())).append("\"");
    }
    AOut.TextArray("pt", texts);
    AOut.Entry(vnStateKey(ABar, "pw"), widths + "]");
    AOut.Entry(vnStateKey(ABar, "pa"), aligns + "]");
}

const TVNKeptLines& keptExtra()
{
    static const TVNKeptLines lines(QStringList{
        vnBaseStyleLine(),
        QStringLiteral("<style>.vnstatuspanel{box-sizing:border-box;padding:0 6px;white-space:nowrap;overflow:hidden;"
                       "text-overflow:ellipsis;border-right:1px solid #dcdfe6;display:flex;align-items:center;}"
                       ".vnstatuspanel:last-child{border-right:none;}</style>")});
    return lines;
}

QStringList headLines(TStatusBar* ABar)
{
    const QString n = vnFullName(ABar);
    QString events;
    if (ABar->OnClick)
        events = QLatin1String(" @click=\"") + vnEventCall(ABar, QStringLiteral("''"), QStringLiteral("onclick")) + QLatin1Char('"');
    return {QLatin1String("<div") + vnCommonAttrs(ABar, QStringLiteral("vnstatusbar")) + events + QLatin1Char('>'),
            QLatin1String("<div v-if=\"") + n + QLatin1String("__simple\" class=\"vnstatuspanel\" style=\"flex:1;\">{{") + n
                + QLatin1String("__st}}</div>"),
            QLatin1String("<div v-else v-for=\"(text, index) in ") + n
                + QLatin1String("__pt\" :key=\"index\" class=\"vnstatuspanel\" :style=\"") + n
                + QLatin1String("__panelstyle(index)\">{{text}}</div>"),
            QStringLiteral("</div>")};
}

QStringList methodsLines(TStatusBar* ABar)
{
    const QString n = vnFullName(ABar);
    const QString t = QLatin1String("this.") + n;
    // The last panel stretches over what is left, as on the desktop.
    return {n + QLatin1String("__panelstyle(i) {let last = i == ") + t + QLatin1String("__pt.length - 1;return {width: last ? 'auto' : ") + t
            + QLatin1String("__pw[i] + 'px', flex: last ? '1 1 auto' : '0 0 auto', justifyContent: {left: 'flex-start', right: "
                            "'flex-end', center: 'center'}[") + t + QLatin1String("__pa[i]]};},")};
}

void applyEvent(TStatusBar* ABar, const TVNEventMessage& AMessage)
{
    vnCommonEvent(ABar, AMessage);
}

} // namespace

VN_RENDERER_EXPORTS(TStatusBar)
