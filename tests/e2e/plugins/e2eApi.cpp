// A direct-API module: echoes its argument; an argument with "throw" makes it fail.
#include "vorna/vnApp.h"

#include <stdexcept>

VORNA_EXPORT const char16_t* vnDirectInteraction(const char16_t* AIn)
{
    const QString argument = vnDirectArgument(AIn);
    if (argument.contains(QLatin1String("throw")))
        throw std::runtime_error("direct module failed");
    return vnKeepDirectResult(QStringLiteral("echo:") + argument);
}
