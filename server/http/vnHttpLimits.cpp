#include "vnHttpLimits.h"

TVNHttpLimits gHttpLimits;
