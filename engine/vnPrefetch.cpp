#include "vnPrefetch.h"

#include "vnFormRecord.h"

#include "vnActions.h"
#include "vnPrefetchBytes.h"
#include "vnForms.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::string_view kInteraction = "POST /vorna/post ";
// The page posts the message through escape(): `"i":` reads "%22i%22%3A"; a plain JSON body
// has it as it is.
constexpr std::string_view kEscapedId = "%22i%22%3A";
constexpr std::string_view kPlainId = "\"i\":";
constexpr int kMaxDigits = 18;  // below the largest handle; longer runs are no handle

// The decimal number right after AKey in AText, or -1.
std::int64_t numberAfter(std::string_view AText, std::string_view AKey)
{
    const size_t at = AText.find(AKey);
    if (at == std::string_view::npos)
        return -1;
    std::int64_t value = 0;
    int digits = 0;
    for (size_t k = at + AKey.size(); k < AText.size() && AText[k] >= '0' && AText[k] <= '9'; ++k) {
        if (++digits > kMaxDigits)
            return -1;
        value = value * 10 + (AText[k] - '0');
    }
    return digits > 0 ? value : -1;
}

// The forms whose first step the read-ahead took last, one turn ahead of their requests: the
// request being handled is at most the one before the last.
const TCustomForm* gFetched[2] = {nullptr, nullptr};

// What is fetched of the form: the object with the members an application class adds after it,
// the hint text every event reads, the control the last event went to.
constexpr size_t kFormBytes = sizeof(TCustomForm) + 512;
constexpr size_t kHintBytes = 2048;
constexpr size_t kControlBytes = 512;
constexpr size_t kListBytes = 2048;  // of the component list: a large form's rest waits

// Marks a note whose form's bytes were asked for at the turn before (handles stay below it).
constexpr std::int64_t kFormAsked = std::int64_t(1) << 62;

// Of each array of the last answer's marks: a large form's rest would only push out what was
// fetched first.
constexpr size_t kMarksBytes = 4096;

// An instance's state is a chain: the index entry gives the form, the form its component list,
// hint, name, QObject part and record, the list its controls, the record its marks. It is
// fetched a link per turn, so that each step reads only what the step before asked for: reading
// a line that is still on its way stalls until it comes.
//
// First step: the form, and what its members point to (read from the form's lines, which the
// turn before asked for, or which are waited for here when it did not).
void fetchForm(const TCustomForm* AForm)
{
    const QList<TComponent*>& components = AForm->Components();
    const QString& hint = AForm->Hint();
    vnPrefetchBytes(components.constData(), std::min(size_t(components.size()) * sizeof(TComponent*), kListBytes));
    vnPrefetchBytes(hint.constData(), std::min(size_t(hint.size()) * sizeof(QChar), kHintBytes));
    __builtin_prefetch(AForm->Name().constData());
    AForm->PrefetchPrivate();
    vnPrefetchBytes(AForm->HostData(), sizeof(TVNFormRecord));
}

// Second step: through the component list and the record, which the first step asked for.
void fetchState(const TCustomForm* AForm)
{
    for (const TComponent* component : AForm->Components())
        if (component)
            component->PrefetchStamp();
    vnPrefetchBytes(AForm->LastFound(), kControlBytes);
    if (const TVNFormRecord* record = vnFormRecord(AForm)) {
        const TVNActionMarks& marks = record->Marks;  // what vnActionSnapshot takes
        vnPrefetchBytes(marks.Marks.data(), std::min(marks.Marks.size() * sizeof(marks.Marks[0]), kMarksBytes));
        vnPrefetchBytes(marks.Parts.Parts.data(),
                        std::min(marks.Parts.Parts.size() * sizeof(TVNCollectedPart), kMarksBytes));
    }
}

} // namespace

std::int64_t vnRequestedInstance(std::string_view ARequest)
{
    if (ARequest.substr(0, kInteraction.size()) != kInteraction)
        return -1;
    const size_t body = ARequest.find("\r\n\r\n");
    if (body == std::string_view::npos)
        return -1;
    const std::string_view message = ARequest.substr(body + 4);
    const std::int64_t id = numberAfter(message, kEscapedId);
    return id >= 0 ? id : numberAfter(message, kPlainId);
}

std::int64_t vnPrefetchForRequest(std::string_view ARequest, int ATurnsAhead, std::int64_t ANote)
{
    const std::int64_t handle = ANote != 0 ? ANote & ~kFormAsked : vnRequestedInstance(ARequest);
    if (handle <= 0)
        return -1;
    if (ATurnsAhead > 2) {
        Screen()->PrefetchFormByHandle(handle);
        return handle;
    }
    const TCustomForm* form = Screen()->FindFormByHandle(handle);
    if (!form)
        return handle;
    if (ATurnsAhead == 2 || (ANote & kFormAsked) == 0)
        vnPrefetchBytes(form, kFormBytes);
    if (ATurnsAhead == 2)
        return handle | kFormAsked;
    fetchForm(form);
    gFetched[1] = gFetched[0];
    gFetched[0] = form;
    return handle;
}

void vnPrefetchInstance(const TCustomForm* AForm)
{
    if (!AForm)
        return;
    // A form's address may come back for another form: then this costs one fetch too few.
    if (AForm != gFetched[0] && AForm != gFetched[1]) {
        vnPrefetchBytes(AForm, kFormBytes);
        fetchForm(AForm);
    }
    fetchState(AForm);
    // The next step: reached through the last target, which the fetch asked for.
    if (const TComponent* found = AForm->LastFound()) {
        __builtin_prefetch(found->Name().constData());
        found->PrefetchPrivate();
    }
    // The components the last answer found changed: the handler is likely to change them again.
    if (const TVNFormRecord* record = vnFormRecord(AForm))
        vnPrefetchRendered(record->Marks);
}
