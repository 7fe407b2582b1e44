// The base library as the host and its tests see it: the public part (vnBase.h) plus the
// renderer table, the page walk, the page generator, the form state script and the process
// values. Never installed; plug-in modules cannot include it.
#pragma once

#include "vnBase.h"

#include "vnActions.h"
#include "vnFormToHtml.h"
#include "vnGlobals.h"
#include "vnRenderWalk.h"
#include "vnRenderers.h"
