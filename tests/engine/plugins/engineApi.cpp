// A direct-API module (and an application module without vnLoad).
#include "vorna/vnApp.h"

VORNA_EXPORT const char16_t* vnDirectInteraction(const char16_t* AIn)
{
    return vnKeepDirectResult(QStringLiteral("echo:") + vnDirectArgument(AIn));
}
