// Document routing: every GET request passes HttpServerGetDocument, which leaves it to static
// file serving, or hands its decoded path to the application engine and answers the page.
#pragma once

#include "vnHttpTypes.h"

#include <QString>

class TVNHttpConnection;

// The path the engine receives for a raw request path: "%7B", "%7D" and "%22" decoded, then
// every percent form, and the leading "/" removed.
QString vnRoutingPath(const QString& ARawPath);

// The extension of a path, from its last dot, unless a "/", "\" or ":" follows that dot;
// empty when there is none.
QString vnPathExtension(const QString& APath);

// The listener's get-document hook.
void HttpServerGetDocument(TVNHttpConnection* ACnx, THttpGetFlag& AFlags);
