// Small renderer modules shared by the engine, end-to-end and housekeeping tests and the instance
// benchmark: one source, one module per class (VN_RENDER_FORM, VN_RENDER_BUTTON, VN_RENDER_LABEL, VN_RENDER_EDIT).
#include "vnBase.h"
#include "vnVcl.h"
#include "vorna/vnRenderer.h"

#include <stdexcept>

namespace {

// Builds the JSON array text that the head, data and action functions below return, one element
// per line. Quotes and backslashes inside a line are escaped by the JSON library, so callers pass
// raw markup or script.
QString lines(const QStringList& AList)
{
    TJson array = TJson::array();
    for (const QString& line : AList)
        array.push_back(vnU8(line));
    return vnJsonToText(array);
}

// The same key must appear in the head's {{...}} placeholder, the data entry and the action's
// assignment, or an update would miss the element it is meant for. A control named label1 gives
// label1__cap, and label1__val in the edit module.
QString stateKey(TComponent* ACtrl)
{
#if defined(VN_RENDER_EDIT)
    return vnFullName(ACtrl) + QLatin1String("__val");
#else
    return vnFullName(ACtrl) + QLatin1String("__cap");
#endif
}

// A component that is not a TControl yields an empty value, not a null dereference. The callers
// add the surrounding double quotes themselves.
QString stateValue(TComponent* ACtrl)
{
    auto* control = qobject_cast<TControl*>(ACtrl);
    return control ? vnScriptString(control->Caption()) : QString();
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
#if defined(VN_RENDER_BUTTON)
    return lines({QStringLiteral("<script src=\"[!resource!]/button.js\"></script>")});
#else
    return QString();
#endif
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    return lines({QStringLiteral("<div id=\"%1\" data-client=\"[!handle!]\">{{%2}}</div>").arg(vnFullName(ACtrl), stateKey(ACtrl))});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    return lines({stateKey(ACtrl) + QLatin1String(":\"") + stateValue(ACtrl) + QLatin1String("\",")});
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    return lines({QLatin1String("this.") + stateKey(ACtrl) + QLatin1String("=\"") + stateValue(ACtrl) + QLatin1String("\";")});
}

// "boom" throws in each module before any class-specific handling. In the form module every other
// event ends up in the caption: onclick with value 1 gives "form event onclick 1". The result is
// always empty, so an event shows only through the control's changed state.
VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    const TJson message = vnTextToJson(AData);
    const QString e = vnJsonValueText(vnJsonGet(message, "e"));
    const QString v = vnJsonValueText(vnJsonGet(message, "v"));
    if (e == QLatin1String("boom"))
        throw std::runtime_error("renderer failed");
#if defined(VN_RENDER_EDIT)
    if (e == QLatin1String("onchange"))
        qobject_cast<TEdit*>(ACtrl)->SetText(vnUnescape(v));
#elif defined(VN_RENDER_FORM)
    qobject_cast<TControl*>(ACtrl)->SetCaption(QStringLiteral("form event ") + e + QLatin1Char(' ') + v);
#else
    if (e == QLatin1String("onclick"))
        qobject_cast<TControl*>(ACtrl)->Click();
#endif
    return QString();
}
