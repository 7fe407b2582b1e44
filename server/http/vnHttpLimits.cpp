#include "vnHttpLimits.h"

