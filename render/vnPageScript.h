// The script of a generated page: prototype functions, the Vue mounted hook and the Vue methods,
// shaped by the form's handlers and settings. What every page does alike is in the runtime
// scripts of dist/ (web/dist/), which the page loads; the page calls them with its own values.
// The lines that never change are made once and kept.
#pragma once

#include <QString>

#include <string>
#include <vector>

class TVNPageText;

struct TVNPageScriptFlags
{
    QString Name;            // the form's Name
    bool HasMouseUp = false; // "onmouseup" after load, "_screen" on resize
    bool HasMouseDown = false; // "mounted" after load
    bool HasHelp = false;    // "_scroll" on scrolling
    bool Heartbeat = true;   // false with AlphaBlend
    bool Sse = false;        // server-sent event channel
    QString QueuedScript;    // the form's HelpFile
    QString DisconnectText;  // notice when the heartbeat fails
};

// One line of script tags that load the runtime scripts (after the libraries and vorna.js).
void vnAddRuntimeIncludes(TVNPageText& APage);
// "<script>", the cookie and answer functions on Vue's prototype, "new Vue(", "{", "el: '#app',".
void vnAddScriptOpening(TVNPageText& APage);
// The mounted hook from its start marker to its end marker, with the controls' statements.
void vnAddMountedHook(TVNPageText& APage, const TVNPageScriptFlags& AFlags,
                      const std::vector<std::string>& AControlMounted);
// The methods section with the controls' methods, the destroy hook and the document's end.
void vnAddMethods(TVNPageText& APage, const TVNPageScriptFlags& AFlags,
                  const std::vector<std::string>& AControlMethods);
