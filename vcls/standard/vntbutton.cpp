// TButton: an Element UI button that posts "onclick" with its caption.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

TButton* button(TComponent* ACtrl)
{
    auto* control = qobject_cast<TButton*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntbutton: not a TButton");
    return control;
}

TVNState state(const TButton* AButton)
{
    TVNStyleOptions options;
    options.PlainColor = clBtnFace;  // the default colour keeps Element UI's own button face
    options.PlainFontColor = clWindowText;
    TVNState entries = vnControlState(AButton, options);
    entries << TVNStateEntry{vnKey(AButton, "cap"), vnJsText(AButton->Caption())};
    return entries;
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    return vnLinesText({vnBaseStyleLine(),
                        QStringLiteral("<style>.vnbutton.el-button{padding:0 4px;white-space:nowrap;"
                                       "text-overflow:ellipsis;}</style>")});
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TButton* control = button(ACtrl);
    const QString name = vnFullName(control);
    const QString caption = QLatin1String("this.") + name + QLatin1String("__cap");
    QString attrs = vnCommonAttrs(control, QStringLiteral("vnbutton"));
    attrs += QLatin1String(" :disabled=\"!") + name + QLatin1String("__ena\"");
    if (control->Default())
        attrs += QLatin1String(" type=\"primary\"");
    attrs += QLatin1String(" @click=\"") + vnEventCall(control, caption, QStringLiteral("onclick")) + QLatin1Char('"');
    if (control->OnEnter)
        attrs += QLatin1String(" @focus.native=\"") + vnEventCall(control, caption, QStringLiteral("onenter")) + QLatin1Char('"');
    if (control->OnExit)
        attrs += QLatin1String(" @blur.native=\"") + vnEventCall(control, caption, QStringLiteral("onexit")) + QLatin1Char('"');
    return vnLinesText({QLatin1String("<el-button") + attrs + QLatin1String(">{{") + name
                        + QLatin1String("__cap}}</el-button>")});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    return vnDataText(state(button(ACtrl)));
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    return vnActionText(state(button(ACtrl)));
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, std::vector<std::string>& ALines)
{
    vnAppendActionLines(state(button(ACtrl)), ALines);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TButton* control = button(ACtrl);
    if (control->Enabled())
        vnCommonEvent(control, vnReadEvent(AData));
    return QString();
}
