/*
 * Forwards log lines to the installed sink while the switch is on; otherwise drops them.
 */
#include "vnLog.h"

namespace {
TDebugSink gSink = nullptr;
bool gOn = false;
}

void vnSetDebugSink(TDebugSink sink) { gSink = sink; }
bool vnDebugOn() { return gOn && gSink; }
void vnSetDebugOn(bool on) { gOn = on; }

void vnDebugMsg(const QString& msg)
{
    if (gOn && gSink)
        gSink(msg);
}
