// Calling a renderer module's exports. Module code runs across a module boundary: whatever it
// throws is caught at the call and comes back as EVnRenderError, as does a missing export.
#pragma once

#include "vnJson.h"
#include "vnVclDll.h"

#include <QString>
#include <stdexcept>

class TComponent;

class EVnRenderError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The exports that return a JSON array of lines.
enum class TVNLinesExport { Extra, Head, Tail, Data, Mounted, Methods, Action };

// True when the module exports that function.
bool vnHasExport(const TVNVclDLL& ADll, TVNLinesExport AWhich);
// Calls the export and reads its result as a JSON array; any other result (also the empty
// text or "null") is the empty array. Throws EVnRenderError when the export is missing or fails.
TJson vnCallLines(const TVNVclDLL& ADll, TVNLinesExport AWhich, TComponent* ACtrl);
// Calls vnGetEvent with the message text; its result is returned as it came.
QString vnCallEvent(const TVNVclDLL& ADll, TComponent* ACtrl, const QString& AData);

// An element of a lines result as text: strings as they are, other values as JSON writes them.
QString vnLineText(const TJson& AElement);
// The UTF-8 text of an element, without a copy for strings.
std::string vnLineUtf8(const TJson& AElement);
