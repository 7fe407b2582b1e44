// The script of a generated page: prototype functions, the Vue mounted hook and the Vue methods,
// shaped by the form's handlers and settings. What every page does alike is in the runtime
// scripts of dist/ (web/dist/), which the page loads; the page calls them with its own values.
#pragma once

#include <QString>
#include <QStringList>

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
QString vnRuntimeIncludes();
// "<script>", the cookie and answer functions on Vue's prototype, "new Vue(", "{", "el: '#app',".
void vnAddScriptOpening(QStringList& ALines);
// The mounted hook from its start marker to its end marker, with the controls' statements.
void vnAddMountedHook(QStringList& ALines, const TVNPageScriptFlags& AFlags, const QStringList& AControlMounted);
// The methods section with the controls' methods, the destroy hook and the document's end.
void vnAddMethods(QStringList& ALines, const TVNPageScriptFlags& AFlags, const QStringList& AControlMethods);
