// TLabel: a line of text (or a wrapped block) placed like the desktop label.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

TLabel* label(TComponent* ACtrl)
{
    auto* control = qobject_cast<TLabel*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntlabel: not a TLabel");
    return control;
}

QString alignStyle(const TLabel* ALabel)
{
    QString style;
    switch (ALabel->Alignment()) {
    case taCenter: style += QLatin1String("text-align:center;"); break;
    case taRightJustify: style += QLatin1String("text-align:right;"); break;
    default: style += QLatin1String("text-align:left;"); break;
    }
    style += ALabel->WordWrap() ? QLatin1String("white-space:pre-wrap;overflow-wrap:break-word;")
                                : QLatin1String("white-space:pre;");
    // A layout other than top centres or bottoms the text inside the label's height.
    if (!ALabel->AutoSize() && ALabel->Layout() != tlTop) {
        style += QLatin1String("display:flex;flex-direction:column;justify-content:");
        style += ALabel->Layout() == tlCenter ? QLatin1String("center;") : QLatin1String("flex-end;");
    }
    return style;
}

TVNState state(const TLabel* ALabel)
{
    TVNStyleOptions options;
    options.AutoSize = ALabel->AutoSize() && !ALabel->WordWrap();
    options.Background = !ALabel->Transparent();
    options.Extra = alignStyle(ALabel);
    TVNState entries = vnControlState(ALabel, options);
    entries << TVNStateEntry{vnKey(ALabel, "cap"), vnJsText(ALabel->Caption())};
    return entries;
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    return vnLinesText({vnBaseStyleLine(), QStringLiteral("<style>.vnlabel{overflow:visible;line-height:1.25;}</style>")});
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TLabel* control = label(ACtrl);
    const QString name = vnFullName(control);
    QString events;
    if (control->OnClick)
        events += QLatin1String(" @click=\"") + vnEventCall(control, QLatin1String("this.") + name + QLatin1String("__cap"), QStringLiteral("onclick")) + QLatin1Char('"');
    if (control->OnDblClick)
        events += QLatin1String(" @dblclick=\"") + vnEventCall(control, QLatin1String("this.") + name + QLatin1String("__cap"), QStringLiteral("ondblclick")) + QLatin1Char('"');
    return vnLinesText({QLatin1String("<div") + vnCommonAttrs(control, QStringLiteral("vnlabel")) + events
                        + QLatin1String(">{{") + name + QLatin1String("__cap}}</div>")});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    return vnDataText(state(label(ACtrl)));
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    return vnActionText(state(label(ACtrl)));
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, std::vector<std::string>& ALines)
{
    vnAppendActionLines(state(label(ACtrl)), ALines);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TLabel* control = label(ACtrl);
    if (control->Enabled())
        vnCommonEvent(control, vnReadEvent(AData));
    return QString();
}
