// What the engine needs from the process that hosts it. The host (server/vnHost) fills it in at
// start; tests fill it in themselves, so the engine runs without any window.
#pragma once

class TWinControl;

struct TVNEngineHost
{
    // Parent of every live instance. It is never shown; null leaves new forms without a parent.
    TWinControl* InstanceParent = nullptr;
    // True while the operator watches the debug log: every page sent is also kept as "_vntemp.html".
    bool SaveDebugPages = false;
};

// The one engine host of the process.
TVNEngineHost& vnEngineHost();
