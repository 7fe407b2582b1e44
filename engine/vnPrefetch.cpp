#include "vnPrefetch.h"

#include "vnPage.h"

#include "vnActions.h"
#include "vnForms.h"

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

// The forms the read-ahead fetched last, one turn ahead of their requests: the request being
// handled is at most the one before the last.
const TCustomForm* gFetched[2] = {nullptr, nullptr};

void fetch(const TCustomForm* AForm)
{
    vnPrefetchForCollection(AForm);
    vnPrefetchActionSnapshot(AForm);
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

void vnPrefetchForRequest(std::string_view ARequest, int ATurnsAhead)
{
    const std::int64_t handle = vnRequestedInstance(ARequest);
    if (handle <= 0)
        return;
    if (ATurnsAhead > 1) {
        Screen()->PrefetchFormByHandle(handle);
        return;
    }
    const TCustomForm* form = Screen()->FindFormByHandle(handle);
    if (!form)
        return;
    fetch(form);
    gFetched[1] = gFetched[0];
    gFetched[0] = form;
}

void vnPrefetchInstance(const TCustomForm* AForm)
{
    // A form's address may come back for another form: then this costs one fetch too few.
    if (AForm && AForm != gFetched[0] && AForm != gFetched[1])
        fetch(AForm);
}
