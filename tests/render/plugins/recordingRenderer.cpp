// A renderer module that records every call as "<Name> <step>" in the shared test log and
// answers with simple lines derived from the control's name.
//
// Built several times under different module names (VN_RECORDER_NAME). The dynamic property
// "vnTest" of a component, a JSON object text, changes its answers:
//   "throw": step name that throws std::runtime_error, "throwint": step that throws an int,
//   "extra": lines of vnGetExtra, "actions": lines of vnGetAction, "raw": {step: raw text}.
// VN_RECORDER_REQUIRED_ONLY leaves the optional exports out; VN_RECORDER_NO_HEAD leaves out
// vnGetHead and vnGetData as well.
#include "renderTestLog.h"

#include "vnBase.h"
#include "vnVcl.h"
#include "vorna/vnRenderer.h"

#include <stdexcept>

namespace {

TJson instructions(TComponent* c)
{
    const QString text = c->property("vnTest").toString();
    return text.isEmpty() ? TJson::object() : vnTextToJson(text);
}

// Logs the call, throws when asked to, and gives the raw answer when one is set.
bool step(TComponent* c, const char* name, QString* raw)
{
    vnRenderTestLog() << c->Name() + QLatin1Char(' ') + QLatin1String(name);
    const TJson todo = instructions(c);
    if (vnJsonStr(todo, "throw", QString()) == QLatin1String(name))
        throw std::runtime_error(std::string(VN_RECORDER_NAME) + " fails in " + name);
    if (vnJsonStr(todo, "throwint", QString()) == QLatin1String(name))
        throw 42;
    const TJson rawAnswers = vnJsonGet(todo, "raw");
    if (const TJson* answer = vnJsonFind(rawAnswers, name)) {
        *raw = vnJsonValueText(*answer);
        return true;
    }
    return false;
}

QString lines(std::initializer_list<QString> texts)
{
    TJson list = TJson::array();
    for (const QString& t : texts)
        list.push_back(vnU8(t));
    return vnJsonToText(list);
}

QString listOf(TComponent* c, const char* key)
{
    return vnJsonToText(vnJsonGet(instructions(c), key));
}

QString captionOf(TComponent* c)
{
    if (auto* control = qobject_cast<TControl*>(c))
        return control->Caption();
    return c->Name();
}

} // namespace

#ifndef VN_RECORDER_REQUIRED_ONLY
VORNA_EXPORT QString vnGetExtra(TComponent* ACtrl)
{
    QString raw;
    if (step(ACtrl, "extra", &raw))
        return raw;
    return vnJsonHas(instructions(ACtrl), "extra") ? listOf(ACtrl, "extra") : QString();
}

VORNA_EXPORT QString vnGetTail(TComponent* ACtrl)
{
    QString raw;
    if (step(ACtrl, "tail", &raw))
        return raw;
    return lines({QStringLiteral("</div>")});
}

VORNA_EXPORT QString vnGetMounted(TComponent* ACtrl)
{
    QString raw;
    if (step(ACtrl, "mounted", &raw))
        return raw;
    return lines({QLatin1String("console.log('") + vnFullName(ACtrl) + QLatin1String("');"), QStringLiteral("  ")});
}

VORNA_EXPORT QString vnGetMethods(TComponent* ACtrl)
{
    QString raw;
    if (step(ACtrl, "methods", &raw))
        return raw;
    return lines({vnFullName(ACtrl) + QLatin1String("__m() {},")});
}
#endif

#ifndef VN_RECORDER_NO_HEAD
VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    QString raw;
    if (step(ACtrl, "head", &raw))
        return raw;
    QString head = QLatin1String("<div id=\"") + vnFullName(ACtrl) + QLatin1String("\" data-module=\"")
                   + QLatin1String(VN_RECORDER_NAME) + QLatin1String("\">");
#ifdef VN_RECORDER_REQUIRED_ONLY
    head += QLatin1String("</div>");  // no tail to close it
#endif
    return lines({head});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    QString raw;
    if (step(ACtrl, "data", &raw))
        return raw;
    return lines({vnFullName(ACtrl) + QLatin1String("__cap:\"") + captionOf(ACtrl) + QLatin1String("\","),
                  QStringLiteral(" ")});
}
#endif

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    QString raw;
    if (step(ACtrl, "action", &raw))
        return raw;
    if (vnJsonHas(instructions(ACtrl), "actions"))
        return listOf(ACtrl, "actions");
    return lines({QLatin1String("this.") + vnFullName(ACtrl) + QLatin1String("__cap=\"") + captionOf(ACtrl)
                  + QLatin1String("\";")});
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    QString raw;
    step(ACtrl, "event", &raw);
    if (auto* control = qobject_cast<TControl*>(ACtrl))
        control->SetCaption(vnJsonStr(vnTextToJson(AData), "v", QString()));
    return QStringLiteral("done");
}
