// Bounds of the HTTP front end (gSettings.Http, render/vnSettings.h) in bytes, and the bodies
// held across connections.
#pragma once

#include "vnSettings.h"

#include <QtGlobal>

// The same in bytes, computed wide.
inline qint64 vnMaxUnsentBytes() { return qint64(gSettings.Http.MaxUnsentKb) * 1024; }
inline qint64 vnMaxPostBytes() { return qint64(gSettings.Http.MaxPostKb) * 1024; }
inline qint64 vnMaxInflightBytes() { return qint64(gSettings.Http.MaxInflightMb) * 1048576; }
