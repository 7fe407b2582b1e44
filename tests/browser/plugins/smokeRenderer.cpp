// Small renderer modules of the browser smoke test (VN_RENDER_BUTTON: an Element UI button that
// posts "onclick"; VN_RENDER_LABEL: a span), placed where the control's bounds say.
#include "vnBase.h"
#include "vnVcl.h"
#include "vorna/vnRenderer.h"

namespace {

// Packs lines into the text of a JSON array, the form in which the head, data and action functions
// below return their result. The JSON writer escapes quotes, so callers pass their lines raw.
QString lines(const QStringList& AList)
{
    TJson array = TJson::array();
    for (const QString& line : AList)
        array.push_back(vnU8(line));
    return vnJsonToText(array);
}

// The template, the initial data and the later update must all use this same key; if one differed,
// the shown caption would no longer follow the control.
QString captionKey(TComponent* ACtrl)
{
    return vnFullName(ACtrl) + QLatin1String("__cap");
}

// Passed through vnScriptString because the callers put it between double quotes in script. A
// component that is not a TControl gives an empty text.
QString caption(TComponent* ACtrl)
{
    auto* control = qobject_cast<TControl*>(ACtrl);
    return control ? vnScriptString(control->Caption()) : QString();
}

// A control at left 24, top 80 and width 300 gives
// "position:absolute;left:24px;top:80px;width:300px;". Height is left to the element itself.
QString placement(TComponent* ACtrl)
{
    auto* control = qobject_cast<TControl*>(ACtrl);
    if (!control)
        return QString();
    return QStringLiteral("position:absolute;left:%1px;top:%2px;width:%3px;")
        .arg(control->Left())
        .arg(control->Top())
        .arg(control->Width());
}

} // namespace

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    const QString name = vnFullName(ACtrl);
#if defined(VN_RENDER_BUTTON)
    // %1 is used twice, as the element's id and as the sender given to vnevent, so the two agree.
    // The [!handle!] mark is passed on unchanged.
    return lines({QStringLiteral("<el-button id=\"%1\" type=\"primary\" style=\"%2\" "
                                 "@click=\"vnevent($event,'%1','','onclick',[!handle!])\">{{%3}}</el-button>")
                      .arg(name, placement(ACtrl), captionKey(ACtrl))});
#else
    return lines({QStringLiteral("<span id=\"%1\" style=\"%2\">{{%3}}</span>").arg(name, placement(ACtrl), captionKey(ACtrl))});
#endif
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    // One property of an object literal, such as key:"Press", with a trailing comma so that
    // further properties can follow.
    return lines({captionKey(ACtrl) + QLatin1String(":\"") + caption(ACtrl) + QLatin1String("\",")});
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    // Assigns to the property that vnGetData declared, so the bound text in the element changes
    // without new markup.
    return lines({QLatin1String("this.") + captionKey(ACtrl) + QLatin1String("=\"") + caption(ACtrl) + QLatin1String("\";")});
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    const TJson message = vnTextToJson(AData);
    // Only "onclick" has an effect; it runs the control's Click() on the server side. Other events
    // are ignored, and the answer is empty in both cases.
    if (vnJsonValueText(vnJsonGet(message, "e")) == QLatin1String("onclick")) {
        if (auto* control = qobject_cast<TControl*>(ACtrl))
            control->Click();
    }
    return QString();
}
