// The POST roads. HttpServerPostDocument decides once the head is read: a message in the path
// (road A) is answered at once; the interaction endpoint "/vorna/post" (road B), direct modules
// (".dll", road C), WeChat modules (".wx", road D) and uploads (any other path, road E) take
// their body through HttpServerPostedData, which collects it and dispatches it when complete.
#pragma once

#include "vnHttpTypes.h"

#include <QString>

class TVNHttpConnection;

enum class TVNPostRoad { Message, Interaction, Direct, WeChat, Upload };

// The road of a POST, from its raw path (not decoded).
TVNPostRoad vnPostRoad(const QString& ARawPath);

// The upload limit in bytes: gMaxUploadSize MiB.
qint64 vnPostByteLimit();
// The body limit of a road: uploads gMaxUploadSize MiB, every other road gHttpLimits.MaxPostKb.
qint64 vnPostByteLimit(TVNPostRoad ARoad);

// The listener's post-document and posted-data hooks.
void HttpServerPostDocument(TVNHttpConnection* ACnx, THttpGetFlag& AFlags);
void HttpServerPostedData(TVNHttpConnection* ACnx);
