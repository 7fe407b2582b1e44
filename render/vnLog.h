/// \file
/// The one logging operation of the process. The main window installs the sink (its AddDebugMsg,
/// which keeps lines only while the Debug tab is shown); library code logs through vnDebugMsg.
#pragma once

#include <QString>

/// Where log lines go: the host's AddDebugMsg.
using TDebugSink = void (*)(const QString& msg);

/// Installs the sink (the host does, once at start).
void vnSetDebugSink(TDebugSink sink);
/// True while a sink wants lines; callers that build costly messages test it first.
bool vnDebugOn();
/// Whether a sink wants lines (the host sets it while the Debug tab shows or VORNA_DEBUG=1).
void vnSetDebugOn(bool on);
/// Writes one line to the server's debug log (nothing while nobody watches).
void vnDebugMsg(const QString& msg);
