// The renderer modules: the table (one entry per module file in the vcls folder, and the index
// from the module's lower-case file name to its entry) and the calls of their exports. Module code
// runs across a module boundary: whatever it throws is caught at the call and comes back as
// EVnRenderError, as does a missing export.
#pragma once

#include "vnJson.h"
#include "vorna/vnRenderer.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

class TComponent;

struct TVNVclDLL
{
    QString DllName;     // file name in lower case, e.g. "vntbutton.dll"
    quint64 Inst = 0;    // module handle; 0 when loading failed (every entry point is then null)
    TVNGetExtra GetExtra = nullptr;
    TVNGetEvent GetEvent = nullptr;
    TVNGetHead GetHead = nullptr;
    TVNGetTail GetTail = nullptr;
    TVNGetData GetData = nullptr;
    TVNGetMounted GetMount = nullptr;
    TVNGetAction GetAction = nullptr;
    TVNGetMethods GetMethods = nullptr;
    TVNAppendAction AppendAction = nullptr;  // optional: the statements without JSON text
    TVNAppendLines AppendLines = nullptr;    // optional: the page parts without JSON text
    bool FollowsStamps = false;              // vnStatementsFollowStamps() said so at loading
};

extern std::vector<TVNVclDLL> gVclDlls;
// Counts the loadings of the table: kept statement marks name their renderers by position, valid
// while this is unchanged.
extern int gVclTableLoads;
// Absent until a renderer file was found; keys are DllName, values positions in gVclDlls.
extern std::optional<QHash<QString, int>> gVclIndex;

// Called after each module with its position and the number of files.
using TVNRendererProgress = std::function<void(int AIndex, int ACount)>;

// Loads every ordinary *.dll file of vclsDir (sorted by name) into the table and builds the
// index. A file that cannot be loaded is entered with Inst 0. Returns the number of files.
int vnLoadRenderers(const QString& vclsDir, const TVNRendererProgress& progress = {});
// Unloads the modules from the last entry to the first and empties the table and the index.
void vnUnloadRenderers();

// The module file name for a component: "vn" + class + ".dll", "vntform.dll" for forms, or
// "vn" + class + "__" + HelpKeyword + ".dll" for a class variant; all lower case.
QString vnRendererName(const TComponent* AComponent);
// The table entry of a module name, or nullptr.
const TVNVclDLL* vnFindRendererByName(const QString& ADllName);
// The table entry for a component (vnRendererName looked up), or nullptr. Cached per class.
const TVNVclDLL* vnFindRenderer(const TComponent* AComponent);
// The entry of "vntform.dll", or nullptr.
const TVNVclDLL* vnFormRenderer();

// --- calling a module's exports ---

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
// Appends the control's statements (vnAppendAction where exported, else vnGetAction read as
// lines; elements that are not texts as JSON writes them) to ALines, as UTF-8. Throws
// EVnRenderError like vnCallLines.
void vnCallAction(const TVNVclDLL& ADll, TComponent* ACtrl, TVNStatements& ALines);
// Appends the lines of a page part (not Action) to ALines as UTF-8: through vnAppendLines where
// the module has it and takes the part, else the JSON export read as vnCallLines reads it
// (elements that are not texts as JSON writes them). Throws EVnRenderError like vnCallLines,
// with nothing appended.
void vnCallLinesUtf8(const TVNVclDLL& ADll, TVNLinesExport AWhich, TComponent* ACtrl,
                     std::vector<std::string>& ALines);
// Calls vnGetEvent with the message text; its result is returned as it came.
QString vnCallEvent(const TVNVclDLL& ADll, TComponent* ACtrl, const QString& AData);

// An element of a lines result as text: strings as they are, other values as JSON writes them.
QString vnLineText(const TJson& AElement);
// The UTF-8 text of an element, without a copy for strings.
std::string vnLineUtf8(const TJson& AElement);
