// TPageControl: Element UI tabs (border-card look) whose panes are the TTabSheet children
// (vnttabsheet.dll). The active tab is the text of ActivePageIndex. Clicking a tab switches at once
// in the page and posts "onchange" with the new index; the server asks OnChanging, makes the page
// active and fires OnChange. A refused switch (OnChanging, a hidden or disabled page, an index
// outside the pages) sends the active page again, so the page goes back.
#include "vnVclsKit.h"
#include "vorna/vnPageRequests.h"
#include "vorna/vnRenderer.h"

namespace {

TPageControl* pageControl(TComponent* ACtrl)
{
    auto* control = qobject_cast<TPageControl*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntpagecontrol: not a TPageControl");
    return control;
}

template <class TWriter>
void describe(const TPageControl* AControl, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clBtnFace;
    options.PlainFontColor = clWindowText;
    options.Extra = AControl->TabPosition() == tpLeft || AControl->TabPosition() == tpRight
                        ? "display:flex;flex-direction:row;"
                        : "display:flex;flex-direction:column;";
    if (!AControl->Enabled())
        options.Extra += "pointer-events:none;";
    AOut.Control(AControl, options);
    AOut.Text("act", QString::number(AControl->ActivePageIndex()));
}

const char* tabPosition(TTabPosition APosition)
{
    switch (APosition) {
    case tpBottom: return "bottom";
    case tpLeft: return "left";
    case tpRight: return "right";
    default: return "top";
    }
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    // The same for every control of the class: built once. The content fills what the tabs leave.
    static const QString lines = vnLinesText(QStringList{vnBaseStyleLine(),
                                                  QStringLiteral("<style>.vnpagecontrol.el-tabs--border-card{box-shadow:none;}"
                                                                 ".vnpagecontrol>.el-tabs__content{flex:1;position:relative;"
                                                                 "padding:0;overflow:hidden;}.vnpagecontrol>.el-tabs__content>"
                                                                 ".el-tab-pane{position:absolute;left:0;top:0;right:0;bottom:0;}"
                                                                 ".vnpagecontrol .el-tabs__item{font:inherit;}</style>")});
    return lines;
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TPageControl* control = pageControl(ACtrl);
    const QString name = vnFullName(control);
    QString attrs = vnCommonAttrs(control, QStringLiteral("vnpagecontrol"));
    attrs += QLatin1String(" v-model=\"") + name + QLatin1String("__act\" type=\"border-card\" tab-position=\"")
             + QLatin1String(tabPosition(control->TabPosition())) + QLatin1String("\" @tab-click=\"")
             + vnEventCall(control, QLatin1String("this.") + name + QLatin1String("__act"), QStringLiteral("onchange"))
             + QLatin1Char('"');
    return vnLinesText({QLatin1String("<el-tabs") + attrs + QLatin1Char('>')});
}

VORNA_EXPORT QString vnGetTail(TComponent*)
{
    static const QString lines = vnLinesText(QStringList{QStringLiteral("</el-tabs>")});
    return lines;
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TPageControl* control = pageControl(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TPageControl* control = pageControl(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TPageControl* control = pageControl(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TPageControl* control = pageControl(ACtrl);
    if (!control->Enabled())
        return QString();
    const TVNEventMessage message = vnReadEvent(AData);
    if (message.Event != QLatin1String("onchange")) {
        vnCommonEvent(control, message);
        return QString();
    }
    int index = -1;
    if (!vnReadInt(message.Value, index) || index < 0 || index >= control->PageCount()) {
        vnRefuseEvent(control, QStringLiteral("no page with the index \"%1\"").arg(message.Value.left(40)));
        return QString();
    }
    if (index == control->ActivePageIndex())
        return QString();
    const TTabSheet* page = control->Pages(index);
    if (!page->TabVisible() || !page->Enabled()) {
        vnRefuseEvent(control, QStringLiteral("page %1 is hidden or disabled").arg(index));
        return QString();
    }
    if (!control->CanChange()) {
        vnResendState(control);  // the form kept the page: the page goes back to it
        return QString();
    }
    control->SetActivePageIndex(index);
    control->Change();
    return QString();
}
