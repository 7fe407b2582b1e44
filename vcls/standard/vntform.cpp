// Forms. The page's own form is framed by the server; this module renders a form embedded in a
// container of the page (a sub-form with a Parent) and applies the events addressed to a form:
// clicks, and the upload events "onstartdock" (OnStartDock) and "onenddock" (OnEndDock).
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

TCustomForm* form(TComponent* ACtrl)
{
    auto* component = qobject_cast<TCustomForm*>(ACtrl);
    if (!component)
        throw std::invalid_argument("vntform: not a form");
    return component;
}

// The embedded form's frame keys Name__top/__wid/__hei are also written by the server's own
// state statements for every form; they are declared here so the page can react to them.
TVNState frameState(const TCustomForm* AForm)
{
    const QString name = AForm->Name();
    return {
        {name + QLatin1String("__top"), vnJsText(QString::number(AForm->Top()) + QLatin1String("px"))},
        {name + QLatin1String("__wid"), vnJsText(QString::number(AForm->ClientWidth()) + QLatin1String("px"))},
        {name + QLatin1String("__hei"), vnJsText(QString::number(AForm->ClientHeight()) + QLatin1String("px"))},
    };
}

TVNState state(const TCustomForm* AForm)
{
    TVNStyleOptions options;
    if (AForm->VertScrollBar().Visible)
        options.Extra = QStringLiteral("overflow-y:auto;");
    return vnControlState(AForm, options);
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    return vnLinesText({vnBaseStyleLine()});
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TCustomForm* component = form(ACtrl);
    const QString name = vnFullName(component);
    QString events;
    if (component->OnClick)
        events += QLatin1String(" @click=\"")
                  + vnEventCall(component, QLatin1String("this.") + name + QLatin1String("__vis"), QStringLiteral("onclick"))
                  + QLatin1Char('"');
    return vnLinesText({QLatin1String("<div") + vnCommonAttrs(component, QStringLiteral("vnform")) + events + QLatin1Char('>')});
}

VORNA_EXPORT QString vnGetTail(TComponent*)
{
    return vnLinesText({QStringLiteral("</div>")});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    TCustomForm* component = form(ACtrl);
    return vnDataText(frameState(component) + state(component));
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    return vnActionText(state(form(ACtrl)));
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, std::vector<std::string>& ALines)
{
    vnAppendActionLines(state(form(ACtrl)), ALines);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TCustomForm* component = form(ACtrl);
    const TVNEventMessage message = vnReadEvent(AData);
    if (message.Event == QLatin1String("onstartdock")) {
        if (component->OnStartDock) {
            TDragDockObject* dragObject = nullptr;
            component->OnStartDock(nullptr, dragObject);
        }
        return QString();
    }
    if (message.Event == QLatin1String("onenddock")) {
        if (component->OnEndDock)
            component->OnEndDock(component, nullptr, 0, 0);
        return QString();
    }
    vnCommonEvent(component, message);
    return QString();
}
