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

QString bevelStyle(const TPanel* APanel)
{
    // The outer bevel decides the frame; light and shadow edges as the desktop draws them.
    const int width = qMax(1, APanel->BevelWidth());
    const QString w = QString::number(width) + QLatin1String("px");
    switch (APanel->BevelOuter()) {
    case bvRaised:
        return QLatin1String("border:") + w + QLatin1String(" solid;border-color:#ffffff #a0a0a0 #a0a0a0 #ffffff;");
    case bvLowered:
        return QLatin1String("border:") + w + QLatin1String(" solid;border-color:#a0a0a0 #ffffff #ffffff #a0a0a0;");
    case bvSpace:
        return QLatin1String("border:") + w + QLatin1String(" solid transparent;");
    default:
        return QStringLiteral("border:none;");
    }
}

QString captionStyle(const TPanel* APanel)
{
    QString style = QStringLiteral("display:flex;align-items:center;justify-content:");
    switch (APanel->Alignment()) {
    case taLeftJustify: style += QLatin1String("flex-start;"); break;
    case taRightJustify: style += QLatin1String("flex-end;"); break;
    default: style += QLatin1String("center;"); break;
    }
    if (APanel->BorderWidth() > 0)
        style += QLatin1String("padding:") + QString::number(APanel->BorderWidth()) + QLatin1String("px;");
    return style;
}

TVNState state(const TPanel* APanel)
{
    TVNStyleOptions options;
    options.Extra = bevelStyle(APanel) + captionStyle(APanel);
    if (!APanel->Enabled())
        options.Extra += QLatin1String("pointer-events:none;");  // nothing inside takes input
    TVNState entries = vnControlState(APanel, options);
    entries << TVNStateEntry{vnKey(APanel, "cap"), vnJsText(APanel->ShowCaption() ? APanel->Caption() : QString())};
    return entries;
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    return vnLinesText({vnBaseStyleLine(), QStringLiteral("<style>.vnpanel>.vnpanelcap{white-space:pre;}</style>")});
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TPanel* control = panel(ACtrl);
    const QString name = vnFullName(control);
    const QString caption = QLatin1String("this.") + name + QLatin1String("__cap");
    QString events;
    if (control->OnClick)
        events += QLatin1String(" @click=\"") + vnEventCall(control, caption, QStringLiteral("onclick")) + QLatin1Char('"');
    if (control->OnDblClick)
        events += QLatin1String(" @dblclick=\"") + vnEventCall(control, caption, QStringLiteral("ondblclick")) + QLatin1Char('"');
    return vnLinesText({QLatin1String("<div") + vnCommonAttrs(control, QStringLiteral("vnpanel")) + events + QLatin1Char('>'),
                        QLatin1String("<span class=\"vnpanelcap\">{{") + name + QLatin1String("__cap}}</span>")});
}

VORNA_EXPORT QString vnGetTail(TComponent*)
{
    return vnLinesText({QStringLiteral("</div>")});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    return vnDataText(state(panel(ACtrl)));
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    return vnActionText(state(panel(ACtrl)));
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, std::vector<std::string>& ALines)
{
    vnAppendActionLines(state(panel(ACtrl)), ALines);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TPanel* control = panel(ACtrl);
    if (control->Enabled())
        vnCommonEvent(control, vnReadEvent(AData));
    return QString();
}
