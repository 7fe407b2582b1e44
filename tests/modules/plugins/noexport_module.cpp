// A test module without vnDirectInteraction (and without vnLoad).
#include "vorna/vnApp.h"

VORNA_EXPORT int vnVersionTag()
{
    return 99;
}
