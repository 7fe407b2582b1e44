#include "vnActions.h"

#include "vnComponents.h"
#include "vnPrefetchBytes.h"
#include "vnRenderers.h"
#include "vnScriptText.h"

#include "vnForms.h"
#include "vorna/vnProtocol.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_set>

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

// The fonts in force that collections recorded, each value once. Bounded: a font met when the
// pool is full leaves its part not reusable (asked on every event, as a third-party one is).
constexpr size_t kFontPoolMax = 4096;

struct TFontHash
{
    size_t operator()(const TFont& AFont) const
    {
        return qHash(AFont.Name) ^ (size_t(unsigned(AFont.Size)) << 1) ^ (size_t(unsigned(AFont.Color)) << 7)
            ^ (size_t(AFont.StyleBits()) << 3);
    }
};

const TFont* pooledFont(const TFont& AFont)
{
    static std::unordered_set<TFont, TFontHash> pool;  // nodes stay put: parts point into it
    const auto found = pool.find(AFont);
    if (found != pool.end())
        return &*found;
    if (pool.size() >= kFontPoolMax)
        return nullptr;
    return &*pool.insert(AFont).first;
}

bool alwaysSent(std::string_view statement)
{
    return statement.substr(0, kAlwaysSent.size()) == kAlwaysSent;
}

// The earlier part of this component when its marks can be kept: same component at the same
// position, a class and renderer that promise it, no change stamped since, the same font in force.
const TVNCollectedPart* unchangedPart(const TVNActionMarks* AEarlier, size_t AIndex, TComponent* AComponent)
{
    if (!AEarlier || AIndex >= AEarlier->Parts.Parts.size())
        return nullptr;
    const TVNCollectedPart& part = AEarlier->Parts.Parts[AIndex];
    if (part.Component != AComponent || !part.Reusable)
        return nullptr;
    if (part.Settles)
        AComponent->SettleStamp();
    if (AComponent->StateStamp() > AEarlier->Parts.CollectedAt
        || size_t(part.First) + part.Count > AEarlier->Marks.size())
        return nullptr;
    // Reusable parts are controls (see collectInto).
    const auto* control = static_cast<const TControl*>(AComponent);
    if (!control->ParentCustomHint() || !part.Font)
        return nullptr;
    // Unstamped font changes: one made in place through a font handed out, or one of a parent's
    // font this control follows. Otherwise the font is as it was (its own font and ParentFont
    // change only through stamped setters), and its line need not be read.
    const TControl* source = control;
    if (control->FontHandedOut())
        source = control->FontSource();
    else if (part.FontFollowsParent && control->Parent())
        source = control->Parent()->FontSource();
    else if (!part.FontFollowsParent)
        return &part;
    if (source->Font() != *part.Font)
        return nullptr;
    return &part;
}

// Whether a fresh part of this component may be kept by the next collection.
bool reusable(TComponent* AComponent, const TVNVclDLL* ADll, const TVNActionList& AList, size_t AFirst)
{
    if (!ADll || !ADll->FollowsStamps || !qobject_cast<TControl*>(AComponent) || !AComponent->StampsEveryChange())
        return false;
    for (size_t k = AFirst; k < AList.Lines.Size(); ++k)
        if (alwaysSent(AList.Lines[k]))
            return false;
    return true;
}

// Starts fetching the bytes of a component (its renderer or a handler reads much more of it than
// the stamp). Nothing is read through the pointer, and prefetching never faults: the component
// may even be gone.
void prefetchObject(const void* AComponent)
{
    vnPrefetchBytes(AComponent, 1024);  // a standard control
}

// The same with its name and its QObject part, for a component that exists.
void prefetchWhole(const TComponent* AComponent)
{
    prefetchObject(AComponent);
    __builtin_prefetch(AComponent->Name().constData());
    AComponent->PrefetchPrivate();
}

// Each component stamped since the earlier collection: with thousands of live forms the rest of
// it is not cached when its renderer is called.
void prefetchChanged(const TCustomForm* AForm, quint64 ACollectedAt)
{
    for (const TComponent* component : AForm->Components())
        if (component && component->StateStamp() > ACollectedAt)
            prefetchWhole(component);
}

// Appends the form's statements; false (and nothing added) when the form asked to skip this
// collection. AEarlier, for the form whose parts are recorded, lets unchanged components keep
// their marks; sub-forms are collected whole.
bool collectInto(TCustomForm* form, TVNActionList& list, const TVNActionMarks* AEarlier, bool ARecordParts)
{
    if (!form->ParentCustomHint()) {
        form->SetParentCustomHint(true);
        return false;
    }

    // Written as UTF-8 straight away: these lines are made on every event.
    std::string name;
    vnAppendUtf8(name, form->Name());
    list.Lines.Add().append("this.__name = \"").append(name).append("\";");
    const auto addSize = [&](const char* ASuffix, int AValue) {
        list.Lines.Add().append("this.").append(name).append(ASuffix).append(std::to_string(AValue)).append("px\";");
    };
    addSize("__top=\"", form->Top());
    addSize("__wid=\"", form->ClientWidth());
    addSize("__hei=\"", form->ClientHeight());
    if (!form->Owner()) {
        std::string& title = list.Lines.Add();
        title.append("document.title =\"");
        vnAppendScriptString(title, form->Caption());
        title.append("\";");
    }
    list.Resent.resize(list.Lines.Size(), false);
    list.Kept.resize(list.Lines.Size(), false);
    list.Marks.resize(list.Lines.Size(), 0);

    std::vector<TVNCollectedPart>* parts = ARecordParts ? &list.Parts.Parts : nullptr;
    if (AEarlier)
        prefetchChanged(form, AEarlier->Parts.CollectedAt);
    // By index: a module may change the ownership list while it runs.
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* component = form->Components(i);
        const size_t first = list.Lines.Size();
        if (parts)
            parts->push_back(TVNCollectedPart{component, std::uint32_t(first), 0});
        if (!component)
            continue;

        if (const TVNCollectedPart* earlier = unchangedPart(AEarlier, size_t(i), component)) {
            for (std::uint32_t k = 0; k < earlier->Count; ++k) {
                list.Lines.Add();
                list.Marks.push_back(AEarlier->Marks[earlier->First + k]);
            }
            list.Resent.resize(list.Lines.Size(), false);
            list.Kept.resize(list.Lines.Size(), true);
            TVNCollectedPart& part = parts->back();
            part.Count = earlier->Count;
            part.Reusable = true;
            part.PlainControl = earlier->PlainControl;
            part.Settles = earlier->Settles;
            part.Font = earlier->Font;
            part.FontFollowsParent = earlier->FontFollowsParent;
            continue;
        }

        // Settled before the renderer reads it: a change made through a reference after this
        // moment is stamped by the next collection.
        const bool settles = component->SettleStamp();
        const TVNVclDLL* dll = vnFindRenderer(component);
        if (dll)
            vnCallAction(*dll, component, list.Lines);
        const bool resend = takeResendRequest(component);
        list.Resent.resize(list.Lines.Size(), resend);
        list.Kept.resize(list.Lines.Size(), false);
        list.Marks.resize(list.Lines.Size(), 0);
        if (resend)
            for (size_t k = first; k < list.Lines.Size(); ++k)
                list.Lines[k].insert(0, 1, ' ');
        if (parts) {
            TVNCollectedPart& part = parts->back();
            part.Count = std::uint32_t(list.Lines.Size() - first);
            part.Reusable = reusable(component, dll, list, first);
            part.Settles = settles;
            part.Rendered = dll != nullptr;
            if (part.Reusable) {
                const auto* control = static_cast<const TControl*>(component);
                part.Font = pooledFont(control->FontSource()->Font());
                part.FontFollowsParent = control->FontFollowsParent();
                part.Reusable = part.Font != nullptr;
            }
        }

        TCustomForm* subForm = nullptr;
        const bool holdsForm = isSubForm(component, subForm);
        if (parts)
            parts->back().PlainControl = !holdsForm && qobject_cast<TControl*>(component);
        if (holdsForm) {
            collectInto(subForm, list, nullptr, false);
            list.Resent.resize(list.Lines.Size(), false);
            list.Kept.resize(list.Lines.Size(), false);
            list.Marks.resize(list.Lines.Size(), 0);
        }
    }
    return true;
}

// Writes the texts of the kept lines of the part that holds line ALine, from its renderer. The
// component has not changed since (that is why it was kept), so it gives the same statements.
void writeKeptPart(TVNActionList& AList, size_t ALine)
{
    const auto& parts = AList.Parts.Parts;
    auto after = std::upper_bound(parts.begin(), parts.end(), ALine,
                                  [](size_t line, const TVNCollectedPart& part) { return line < part.First; });
    if (after == parts.begin())
        return;
    const TVNCollectedPart& part = *(after - 1);
    if (ALine >= size_t(part.First) + part.Count)
        return;
    auto* component = const_cast<TComponent*>(part.Component);
    const TVNVclDLL* dll = component ? vnFindRenderer(component) : nullptr;
    if (!dll)
        return;
    TVNStatements fresh;
    vnCallAction(*dll, component, fresh);
    for (size_t k = 0; k < part.Count && k < fresh.Size(); ++k) {
        const size_t line = part.First + k;
        AList.Lines[line] = std::move(fresh[k]);
        AList.Marks[line] = vnActionMark(AList.Lines[line]);
        AList.Kept[line] = false;
    }
}

} // namespace

std::uint64_t vnActionMark(std::string_view AStatement)
{
    return std::hash<std::string_view>()(AStatement);
}

void vnCollectActionsInto(TCustomForm* AForm, TVNActionList& AList, const TVNActionMarks* AEarlier)
{
    AList.Lines.Clear();
    AList.Resent.clear();
    AList.Marks.clear();
    AList.Kept.clear();
    AList.Parts.Parts.clear();
    AList.Parts.CollectedAt = TComponent::StateClock();
    AList.Parts.TableLoads = gVclTableLoads;
    // Earlier marks serve only while every name is as it was and the same renderers are loaded.
    if (AEarlier && (!AEarlier->Collected || AEarlier->Parts.TableLoads != gVclTableLoads
                     || TComponent::LastRenamed() > AEarlier->Parts.CollectedAt))
        AEarlier = nullptr;
    AList.Collected = AForm && collectInto(AForm, AList, AEarlier, true);
    if (!AList.Collected) {
        AList.Lines.Clear();
        AList.Resent.clear();
        AList.Marks.clear();
        AList.Kept.clear();
        AList.Parts.Parts.clear();
        return;
    }
    for (size_t i = 0; i < AList.Lines.Size(); ++i)
        if (!AList.Kept[i])
            AList.Marks[i] = vnActionMark(AList.Lines[i]);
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
    marks.Marks = AList.Marks;
    marks.Parts = AList.Parts;
    return marks;
}

TVNActionMarks vnSettledActionMarks(const TVNActionList& AList)
{
    TVNActionMarks marks = vnActionMarks(AList);
    for (size_t i = 0; i < AList.Lines.Size(); ++i)
        if (AList.Resent[i])
            marks.Marks[i] = vnActionMark(std::string_view(AList.Lines[i]).substr(1));
    return marks;
}

bool vnActionRequestPending(TCustomForm* AForm, const TVNActionMarks* AKnown)
{
    if (!AForm || !AForm->ParentCustomHint())
        return true;
    const std::vector<TVNCollectedPart>* parts = AKnown ? &AKnown->Parts.Parts : nullptr;
    for (int i = 0; i < AForm->ComponentCount(); ++i) {
        TComponent* component = AForm->Components(i);
        if (!component)
            continue;
        if (parts && size_t(i) < parts->size()) {
            const TVNCollectedPart& part = (*parts)[size_t(i)];
            if (part.Component == component && part.PlainControl
                && component->StateStamp() <= AKnown->Parts.CollectedAt)
                continue;
        }
        if (resendRequested(component))
            return true;
        TCustomForm* subForm = nullptr;
        if (isSubForm(component, subForm) && vnActionRequestPending(subForm))
            return true;
    }
    return false;
}

void vnPrefetchRendered(const TVNActionMarks& AMarks)
{
    for (const TVNCollectedPart& part : AMarks.Parts.Parts)
        if (part.Rendered && part.Component)
            prefetchObject(part.Component);
}

void vnPrefetchRenderedState(const TCustomForm* AForm, const TVNActionMarks& AMarks)
{
    if (!AForm)
        return;
    const std::vector<TVNCollectedPart>& parts = AMarks.Parts.Parts;
    const size_t count = std::min(parts.size(), size_t(AForm->ComponentCount()));
    // Only through the form's list, whose components exist: a recorded pointer may be stale.
    for (size_t i = 0; i < count; ++i)
        if (parts[i].Rendered && parts[i].Component && AForm->Components(int(i)) == parts[i].Component)
            AForm->Components(int(i))->PrefetchState();
}

std::string vnDiffScript(const TVNActionMarks& ABefore, TVNActionList& AAfter)
{
    std::string script;
    if (!ABefore.Collected || !AAfter.Collected)
        return script;
    const size_t count = std::min(ABefore.Marks.size(), AAfter.Lines.Size());
    for (size_t i = 0; i < count; ++i) {
        // A kept line is never always sent (its part would not have been kept).
        if (AAfter.Kept[i]) {
            if (ABefore.Marks[i] == AAfter.Marks[i])
                continue;
            writeKeptPart(AAfter, i);
        }
        const std::string& text = AAfter.Lines[i];
        if (ABefore.Marks[i] != AAfter.Marks[i] || alwaysSent(text))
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
