// The one logging operation of the process. The main window installs the sink (its AddDebugMsg,
// which keeps lines only while the Debug tab is shown); library code logs through vnDebugMsg.
#pragma once

#include <QString>

using TDebugSink = void (*)(const QString& msg);

void vnSetDebugSink(TDebugSink sink);
// True while a sink wants lines; callers that build costly messages test it first.
bool vnDebugOn();
void vnSetDebugOn(bool on);
void vnDebugMsg(const QString& msg);
