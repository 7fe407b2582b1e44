// The host's process values (gAppDir, gPort, gConfig, ...). They are defined in the shared base
// library so that application and renderer modules see the same copy as the host.
#pragma once

#include "vnGlobals.h"
