/// \file
/// What application and renderer modules build against in one include: JSON documents, encoders,
/// hint and component helpers, logging, and the class library. The renderer table, the page
/// walk, the page generator and the process values are the host's own and stay out of it.
#pragma once

#include "vnComponents.h"
#include "vnEncode.h"
#include "vnHint.h"
#include "vnJson.h"
#include "vnLog.h"
#include "vnScriptText.h"
