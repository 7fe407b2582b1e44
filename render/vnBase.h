// The base library in one include: JSON documents, encoders, hint and component helpers, the
// renderer table and page walk, the page generator and the form state script.
#pragma once

#include "vnActions.h"
#include "vnComponents.h"
#include "vnEncode.h"
#include "vnFormToHtml.h"
#include "vnGlobals.h"
#include "vnHint.h"
#include "vnJson.h"
#include "vnLog.h"
#include "vnRenderWalk.h"
#include "vnRendererCall.h"
#include "vnScriptText.h"
#include "vnVclDll.h"
