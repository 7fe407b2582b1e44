#include "vnActions.h"

#include "vnComponents.h"
#include "vnRenderers.h"
#include "vnScriptText.h"

#include "vnForms.h"
#include "vorna/vnProtocol.h"

#include <string_view>

namespace {

constexpr std::string_view kAlwaysSent = "/*real*/ ";

void addStatement(TJson& list, const QString& statement)
{
    list.push_back(vnU8(statement));
}

// ParentCustomHint of a component: false asks for its statements to be sent again. Reading it
// sets it back to true.
bool takeResendRequest(TComponent* component)
{
    if (auto* control = qobject_cast<TControl*>(component)) {
        if (control->ParentCustomHint())
            return false;
        control->SetParentCustomHint(true);
        return true;
    }
    if (!vnHasProp(component, "ParentCustomHint") || component->property("ParentCustomHint").toBool())
        return false;
    component->setProperty("ParentCustomHint", true);
    return true;
}

// Appends the form's list to `list`; false (and nothing added) when the form asked to skip
// this collection.
bool collectActions(TCustomForm* form, TJson& list)
{
    if (!form->ParentCustomHint()) {
        form->SetParentCustomHint(true);
        return false;
    }

    const QString name = form->Name();
    addStatement(list, QLatin1String("this.__name = \"") + name + QLatin1String("\";"));
    addStatement(list, QLatin1String("this.") + name + QLatin1String("__top=\"")
                       + QString::number(form->Top()) + QLatin1String("px\";"));
    addStatement(list, QLatin1String("this.") + name + QLatin1String("__wid=\"")
                       + QString::number(form->ClientWidth()) + QLatin1String("px\";"));
    addStatement(list, QLatin1String("this.") + name + QLatin1String("__hei=\"")
                       + QString::number(form->ClientHeight()) + QLatin1String("px\";"));
    if (!form->Owner())
        addStatement(list, QLatin1String("document.title =\"") + vnScriptString(form->Caption())
                               + QLatin1String("\";"));

    // By index: a module may change the ownership list while it runs.
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* component = form->Components(i);
        if (!component)
            continue;
        TJson statements = TJson::array();
        if (const TVNVclDLL* dll = vnFindRenderer(component))
            statements = vnCallLines(*dll, TVNLinesExport::Action, component);

        const bool resend = takeResendRequest(component);
        for (TJson& statement : statements) {
            if (!statement.is_string())
                statement = vnLineUtf8(statement);
            if (resend)
                statement.get_ref<std::string&>().insert(0, 1, ' ');
            list.push_back(std::move(statement));
        }

        // The cast first: it is cheaper than the property lookups and rules out most components.
        if (auto* subForm = qobject_cast<TCustomForm*>(component); subForm && vnIsForm(subForm))
            collectActions(subForm, list);
    }
    return true;
}

} // namespace

TJson vnFormToActionList(TCustomForm* AForm)
{
    if (!AForm)
        return nullptr;
    TJson list = TJson::array();
    if (!collectActions(AForm, list))
        return nullptr;
    return list;
}

QString vnFormToActions(TCustomForm* AForm)
{
    const TJson list = vnFormToActionList(AForm);
    if (list.is_null())
        return QString();
    return vnQ(list.dump(-1, ' ', false, TJson::error_handler_t::replace));
}

TJson vnDiffActions(const TJson& ABefore, const TJson& AAfter)
{
    TJson answer = TJson::object();
    answer["m"] = vnProtocol::AnswerUpdate;
    std::string script;
    if (ABefore.is_array() && AAfter.is_array()) {
        const size_t count = std::min(ABefore.size(), AAfter.size());
        for (size_t i = 0; i < count; ++i) {
            const TJson& before = ABefore[i];
            const TJson& after = AAfter[i];
            if (after.is_string()) {
                const std::string& text = after.get_ref<const std::string&>();
                const bool same = before.is_string() ? before.get_ref<const std::string&>() == text
                                                     : vnLineUtf8(before) == text;
                if (!same || std::string_view(text).substr(0, kAlwaysSent.size()) == kAlwaysSent)
                    script += text;
            } else {
                const std::string text = vnLineUtf8(after);
                if (vnLineUtf8(before) != text || std::string_view(text).substr(0, kAlwaysSent.size()) == kAlwaysSent)
                    script += text;
            }
        }
    }
    answer["o"] = std::move(script);
    return answer;
}
