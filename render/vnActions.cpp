#include "vnActions.h"

#include "vnComponents.h"
#include "vnRenderers.h"
#include "vnScriptText.h"

#include "vnForms.h"
#include "vorna/vnProtocol.h"

#include <functional>
#include <string_view>

namespace {

constexpr std::string_view kAlwaysSent = "/*real*/ ";

// ParentCustomHint of a component: false asks for its statements to be sent again.
bool resendRequested(const TComponent* component)
{
    if (auto* control = qobject_cast<const TControl*>(component))
        return !control->ParentCustomHint();
    return vnHasProp(component, "ParentCustomHint") && !component->property("ParentCustomHint").toBool();
}

// Reads the request and sets it back to true.
bool takeResendRequest(TComponent* component)
{
    if (!resendRequested(component))
        return false;
    if (auto* control = qobject_cast<TControl*>(component))
        control->SetParentCustomHint(true);
    else
        component->setProperty("ParentCustomHint", true);
    return true;
}

bool isSubForm(TComponent* component, TCustomForm*& subForm)
{
    // The cast first: it is cheaper than the property lookups and rules out most components.
    subForm = qobject_cast<TCustomForm*>(component);
    return subForm && vnIsForm(subForm);
}

void add(TVNActionList& list, const QString& statement)
{
    list.Lines.Add() = vnU8(statement);
    list.Resent.push_back(false);
}

// Appends the form's statements; false (and nothing added) when the form asked to skip this
// collection.
bool collectInto(TCustomForm* form, TVNActionList& list)
{
    if (!form->ParentCustomHint()) {
        form->SetParentCustomHint(true);
        return false;
    }

    const QString name = form->Name();
    add(list, QLatin1String("this.__name = \"") + name + QLatin1String("\";"));
    add(list, QLatin1String("this.") + name + QLatin1String("__top=\"") + QString::number(form->Top())
                  + QLatin1String("px\";"));
    add(list, QLatin1String("this.") + name + QLatin1String("__wid=\"") + QString::number(form->ClientWidth())
                  + QLatin1String("px\";"));
    add(list, QLatin1String("this.") + name + QLatin1String("__hei=\"") + QString::number(form->ClientHeight())
                  + QLatin1String("px\";"));
    if (!form->Owner())
        add(list, QLatin1String("document.title =\"") + vnScriptString(form->Caption()) + QLatin1String("\";"));

    // By index: a module may change the ownership list while it runs.
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* component = form->Components(i);
        if (!component)
            continue;
        const size_t first = list.Lines.Size();
        if (const TVNVclDLL* dll = vnFindRenderer(component))
            vnCallAction(*dll, component, list.Lines);
        const bool resend = takeResendRequest(component);
        list.Resent.resize(list.Lines.Size(), resend);
        if (resend)
            for (size_t k = first; k < list.Lines.Size(); ++k)
                list.Lines[k].insert(0, 1, ' ');

        TCustomForm* subForm = nullptr;
        if (isSubForm(component, subForm))
            collectInto(subForm, list);
    }
    return true;
}

bool alwaysSent(const std::string& statement)
{
    return std::string_view(statement).substr(0, kAlwaysSent.size()) == kAlwaysSent;
}

} // namespace

std::uint64_t vnActionMark(std::string_view AStatement)
{
    return std::hash<std::string_view>()(AStatement);
}

void vnCollectActionsInto(TCustomForm* AForm, TVNActionList& AList)
{
    AList.Lines.Clear();
    AList.Resent.clear();
    AList.Collected = AForm && collectInto(AForm, AList);
    if (!AList.Collected) {
        AList.Lines.Clear();
        AList.Resent.clear();
    }
}

TVNActionList vnCollectActions(TCustomForm* AForm)
{
    TVNActionList list;
    vnCollectActionsInto(AForm, list);
    return list;
}

namespace {
// Lists given back by finished leases; one thread runs every update. A lease taken while another
// is out (a nested update) gets a list of its own.
std::vector<std::unique_ptr<TVNActionList>>& spareLists()
{
    static std::vector<std::unique_ptr<TVNActionList>> spares;
    return spares;
}
constexpr size_t kSpareListsMax = 4;
} // namespace

TVNActionListLease::TVNActionListLease()
{
    auto& spares = spareLists();
    if (spares.empty()) {
        FList = std::make_unique<TVNActionList>();
    } else {
        FList = std::move(spares.back());
        spares.pop_back();
    }
}

TVNActionListLease::~TVNActionListLease()
{
    auto& spares = spareLists();
    if (spares.size() < kSpareListsMax)
        spares.push_back(std::move(FList));
}

TVNActionMarks vnActionMarks(const TVNActionList& AList)
{
    TVNActionMarks marks;
    marks.Collected = AList.Collected;
    marks.Marks.reserve(AList.Lines.Size());
    for (size_t i = 0; i < AList.Lines.Size(); ++i)
        marks.Marks.push_back(vnActionMark(AList.Lines[i]));
    return marks;
}

TVNActionMarks vnSettledActionMarks(const TVNActionList& AList)
{
    TVNActionMarks marks;
    marks.Collected = AList.Collected;
    marks.Marks.reserve(AList.Lines.Size());
    for (size_t i = 0; i < AList.Lines.Size(); ++i)
        marks.Marks.push_back(vnActionMark(std::string_view(AList.Lines[i]).substr(AList.Resent[i] ? 1 : 0)));
    return marks;
}

bool vnActionRequestPending(TCustomForm* AForm)
{
    if (!AForm || !AForm->ParentCustomHint())
        return true;
    for (int i = 0; i < AForm->ComponentCount(); ++i) {
        TComponent* component = AForm->Components(i);
        if (!component)
            continue;
        if (resendRequested(component))
            return true;
        TCustomForm* subForm = nullptr;
        if (isSubForm(component, subForm) && vnActionRequestPending(subForm))
            return true;
    }
    return false;
}

std::string vnDiffScript(const TVNActionMarks& ABefore, const TVNActionList& AAfter)
{
    std::string script;
    if (!ABefore.Collected || !AAfter.Collected)
        return script;
    const size_t count = std::min(ABefore.Marks.size(), AAfter.Lines.Size());
    for (size_t i = 0; i < count; ++i) {
        const std::string& text = AAfter.Lines[i];
        if (ABefore.Marks[i] != vnActionMark(text) || alwaysSent(text))
            script += text;
    }
    return script;
}

TJson vnFormToActionList(TCustomForm* AForm)
{
    const TVNActionList list = vnCollectActions(AForm);
    if (!list.Collected)
        return nullptr;
    TJson lines = TJson::array();
    for (size_t i = 0; i < list.Lines.Size(); ++i)
        lines.push_back(list.Lines[i]);
    return lines;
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
            const std::string text = vnLineUtf8(AAfter[i]);
            if (vnLineUtf8(ABefore[i]) != text || alwaysSent(text))
                script += text;
        }
    }
    answer["o"] = std::move(script);
    return answer;
}
