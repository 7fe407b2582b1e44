// A test module whose code tells which build it is: VERSION_TAG is compiled in.
// Its direct-API export answers "v<tag>:" + the argument, and misbehaves on request.
#include "vorna/vnApp.h"

#include <stdexcept>
#include <string>

VORNA_EXPORT int vnVersionTag()
{
    return VERSION_TAG;
}

VORNA_EXPORT const char16_t* vnDirectInteraction(const char16_t* AIn)
{
    static std::u16string kept;
    const std::u16string in = AIn ? std::u16string(AIn) : std::u16string();
    if (in == u"throw std")
        throw std::runtime_error("module failure");
    if (in == u"throw other")
        throw 42;
    if (in == u"null")
        return nullptr;
    kept = u"v" + std::u16string(1, char16_t(u'0' + VERSION_TAG)) + u":" + in;
    return kept.c_str();
}
