/// \file
/// The contract of a component renderer module (a ".dll" file in the program's vcls/ folder).
///
/// The server renders only the frame of a form. Every control in it is turned into HTML, Vue data,
/// methods and update statements by the renderer module of its class, and browser events for the
/// control are applied through the same module.
///
/// Module name. "vn" + the control's class name + ".dll", all lower case: a TButton is rendered by
/// vntbutton.dll; an application's own class TMyEdit by vntmyedit.dll (never by its base class's
/// module). A control whose HelpKeyword is not empty selects a variant: "vn" + class name + "__" +
/// HelpKeyword + ".dll" in lower case (a TPanel with HelpKeyword "card" uses vntpanel__card.dll;
/// there is no fall-back to the plain module). Every form (a class publishing FormStyle) uses
/// vntform.dll. A control without a module is left out of the page with everything inside it.
///
/// Calling interface. The exports are extern "C" functions (declare them with VORNA_EXPORT) that
/// take the live control and return a QString by value; host and module share one C++ runtime,
/// heap and Qt, so the string simply moves across. ACtrl is the live object (TControl, or a
/// TComponent such as TTimer and TMainMenu); cast it with qobject_cast to the class you render,
/// read its properties and change them as needed. Exceptions may leave an export; the host guards
/// every call (an error in a container's children drops the remaining children of that container).
///
/// \verbatim
///   vnGetExtra(ACtrl)    optional. JSON array of resource lines the control needs in the page head
///                        (<script src=...>, <link href=...>, <style>...</style>, each on one
///                        line, no double quotes inside a style). Lines equal without regard to case
///                        are added once per page.
///   vnGetHead(ACtrl)     required. JSON array of HTML lines that open the control. For a container
///                        the children's lines follow, then the tail.
///   vnGetTail(ACtrl)     optional (required for main menus). JSON array of HTML lines that close
///                        the control.
///   vnGetData(ACtrl)     required. JSON array of Vue data entries, one per element, each written
///                        as in an object literal with its trailing comma: "button1__cap:\"OK\","
///   vnGetMounted(ACtrl)  optional. JSON array of statements for the page's mounted() hook.
///   vnGetMethods(ACtrl)  optional. JSON array of Vue method definitions, each with its trailing
///                        comma: "button1__click(e){...},"
///   vnGetAction(ACtrl)   required for every class a form owns. JSON array of statements that set
///                        the control's data entries to the control's present state, one complete
///                        statement per element, each ending in its own ";":
///                          "this.button1__cap=\"OK\";"
///                        After every browser event the server collects these again and sends the
///                        browser only the statements that changed. A statement that begins with
///                        "/*real*/ " (comment and one blank) is sent every time, changed or not.
///   vnGetEvent(ACtrl, AData)  required for controls that receive events. AData is the browser's
///                        message as JSON text: {"m":"event","i":<form handle>,"c":<control's
///                        full name>,"v":<value, escaped with the browser's escape()>,"e":<event
///                        name, e.g. "onclick", "onchange">}. Apply the value to the control and
///                        run its handler (Button->Click(), Edit->SetText(...) fires OnChange, ...).
///                        The result is not used; the server learns the new state through
///                        vnGetAction. The event name "_update" on a TLabel, TPanel or TButton is
///                        turned by the server into "onclick" after it set the caption from "v".
/// \endverbatim
///
/// Every export but vnGetEvent returns a JSON array of strings as text. Text that is not a JSON
/// array (the empty text included) counts as the empty array; blank elements of data, mounted and
/// methods are skipped, head and tail elements are kept as they are.
///
/// Names. The browser addresses a control by its full name: the owner's Name + "__" + the
/// control's Name when the owner is not the application's main form (class TForm1), else the
/// control's Name alone, all lower case (vnFullName in the base library): "button1",
/// "form2__edit1". Data keys are the full name + "__" + a short suffix of the module's choice:
/// "button1__cap", "button1__vis", "edit1__val"; the form frame uses Name + "__wid"/"__hei".
/// Events are posted with the page function
/// `vnevent(event, '<full name>', '<value expression>', '<event name>', [!handle!])`,
/// where the value expression is evaluated in the page (e.g. 'this.edit1__val').
///
/// Statements and methods address the page's Vue instance as "this." (the server rewrites "this."
/// into "window._this." where a statement runs outside a Vue method).
///
/// Placeholders the page assembly replaces in module output: "[!handle!]" (the form instance's
/// window handle in decimal, the client id of every message), "[!shuntflag!]", "[!resource!]"
/// (the base folder of script and style files, "dist"), "[!caption!]" (the form's caption) and
/// "[!classname!]" (the form's class name). They are replaced in full pages only, not in the
/// statements of vnGetAction.
///
/// Order of calls for a control c: extra, head, (children of a windowed c, each fully), tail,
/// data, mounted, methods. A TTimer or TPopupMenu owned by the form gets the same sequence after
/// the controls; a TMainMenu owned by the form gets head, tail and data only; other non-visual
/// components get nothing. Hidden and disabled controls are rendered too: express Visible and Enabled in the
/// output.
///
/// A minimal module:
///
/// \code
/// #include <vorna/vnRenderer.h>
/// #include <vnVcl.h>
///
/// VORNA_EXPORT QString vnGetHead(TComponent* ACtrl) {
///   auto* b = qobject_cast<TButton*>(ACtrl);
///   QString n = vnFullName(b);   // from the base library (vnBase.h)
///   return vnJsonToText(TJson::array({vnU8("<el-button v-show=\"" + n + "__vis\" @click=...>{{" + n + "__cap}}</el-button>")}));
/// }
/// VORNA_EXPORT QString vnGetData(TComponent* ACtrl) { ... }
/// VORNA_EXPORT QString vnGetAction(TComponent* ACtrl) { ... }
/// VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData) {
///   qobject_cast<TButton*>(ACtrl)->Click();
///   return QString();
/// }
/// \endcode
///
/// Threading: the host calls every export on its one thread (the Qt event loop's), one call at a
/// time: a renderer needs no locks, and must not call back into the host from threads of its own.
#pragma once

#include <QString>

#include <string>
#include <vector>

class TComponent;

#ifndef VORNA_EXPORT
/// Declares an export of a module: C linkage, visible outside the module.
#define VORNA_EXPORT extern "C" __attribute__((visibility("default")))
#endif

/// The seven exports that take a control and return a JSON array text.
using TVNGetText = QString (*)(TComponent* ACtrl);
using TVNGetExtra = TVNGetText;    ///< vnGetExtra
using TVNGetHead = TVNGetText;     ///< vnGetHead
using TVNGetTail = TVNGetText;     ///< vnGetTail
using TVNGetData = TVNGetText;     ///< vnGetData
using TVNGetMounted = TVNGetText;  ///< vnGetMounted
using TVNGetMethods = TVNGetText;  ///< vnGetMethods
using TVNGetAction = TVNGetText;   ///< vnGetAction
/// vnGetEvent(control, message JSON text) -> text (not used by the server).
using TVNGetEvent = QString (*)(TComponent* ACtrl, const QString& AData);
/// The statements vnAppendAction appends to. Add() starts the next statement and returns its text,
/// empty, to write into. The host reuses one list from event to event: the texts keep their
/// storage, so once the list has grown to a form's size an event allocates nothing for them.
class TVNStatements
{
public:
    /// Starts the next statement; its text is empty.
    std::string& Add()
    {
        if (FCount == FTexts.size())
            FTexts.emplace_back();
        std::string& text = FTexts[FCount++];
        text.clear();
        return text;
    }
    /// The number of statements.
    size_t Size() const { return FCount; }
    /// The statement at AIndex (below Size()).
    std::string& operator[](size_t AIndex) { return FTexts[AIndex]; }
    /// The statement at AIndex (below Size()).
    const std::string& operator[](size_t AIndex) const { return FTexts[AIndex]; }
    /// Drops the statements from AIndex on (their storage stays for the next ones).
    void Truncate(size_t AIndex)
    {
        if (AIndex < FCount)
            FCount = AIndex;
    }
    /// Drops every statement (their storage stays).
    void Clear() { FCount = 0; }

private:
    std::vector<std::string> FTexts;
    size_t FCount = 0;
};

/// Optional, for speed: vnAppendAction(control, statements) appends exactly the statements
/// vnGetAction returns, each as one UTF-8 text, with no JSON in between. The host calls it instead
/// of vnGetAction on every event when a module exports it; a module without it is served through
/// vnGetAction as before.
using TVNAppendAction = void (*)(TComponent* ACtrl, TVNStatements& AStatements);

/// Optional, for speed: vnAppendLines(control, part, lines) appends exactly the elements that the
/// JSON export of that part returns (vnGetExtra ... vnGetMethods), each as one UTF-8 text, blank
/// ones included, and returns true; false leaves ALines as it was and sends the host to the JSON
/// export. The host asks only for parts whose JSON export the module has (the JSON exports still
/// decide which parts a module renders) and calls it instead of that export while building a
/// page; a module without it is served through the JSON exports as before.
enum class TVNLinesPart : int { Extra = 0, Head = 1, Tail = 2, Data = 3, Mounted = 4, Methods = 5 };
/// vnAppendLines
using TVNAppendLines = bool (*)(TComponent* ACtrl, TVNLinesPart APart, std::vector<std::string>& ALines);

/// Optional, for speed: vnStatementsFollowStamps() returns true to promise that the module's
/// statements for a control depend on nothing but the control's own state, the font in force
/// (TControl::FontSource) and the names of the control and its owners: no other object, no
/// state kept in the module, no event handler's presence. For a control of a class that stamps
/// every change (TComponent::StampsEveryChange), the host then skips vnAppendAction while the
/// control's stamp and font in force are as they were at the last collection, and keeps the
/// marks of the statements it had. A module without it is called for every control on every
/// event, as before.
using TVNStatementsFollowStamps = bool (*)();

/// The module every form is rendered by, whatever its class (a form with a HelpKeyword picks the
/// variant "vntform__" + keyword + ".dll").
inline constexpr char kVnFormRenderer[] = "vntform.dll";

/// @name Export names, as looked up with dlsym
///@{
inline constexpr char kVnGetExtra[] = "vnGetExtra";       ///< the export vnGetExtra
inline constexpr char kVnGetHead[] = "vnGetHead";         ///< the export vnGetHead
inline constexpr char kVnGetTail[] = "vnGetTail";         ///< the export vnGetTail
inline constexpr char kVnGetData[] = "vnGetData";         ///< the export vnGetData
inline constexpr char kVnGetMounted[] = "vnGetMounted";   ///< the export vnGetMounted
inline constexpr char kVnGetMethods[] = "vnGetMethods";   ///< the export vnGetMethods
inline constexpr char kVnGetAction[] = "vnGetAction";     ///< the export vnGetAction
inline constexpr char kVnGetEvent[] = "vnGetEvent";       ///< the export vnGetEvent
inline constexpr char kVnAppendAction[] = "vnAppendAction";  ///< the export vnAppendAction
inline constexpr char kVnAppendLines[] = "vnAppendLines";    ///< the export vnAppendLines
inline constexpr char kVnStatementsFollowStamps[] = "vnStatementsFollowStamps";  ///< the export vnStatementsFollowStamps
///@}

// Declarations for modules that implement the exports (define only those you need).

/// Resource lines for the page head (optional).
VORNA_EXPORT QString vnGetExtra(TComponent* ACtrl);
/// HTML lines that open the control (required).
VORNA_EXPORT QString vnGetHead(TComponent* ACtrl);
/// HTML lines that close the control (optional; required for main menus).
VORNA_EXPORT QString vnGetTail(TComponent* ACtrl);
/// Vue data entries of the control (required).
VORNA_EXPORT QString vnGetData(TComponent* ACtrl);
/// Statements for the page's mounted() hook (optional).
VORNA_EXPORT QString vnGetMounted(TComponent* ACtrl);
/// Vue method definitions (optional).
VORNA_EXPORT QString vnGetMethods(TComponent* ACtrl);
/// Statements that set the control's data entries to its present state (required).
VORNA_EXPORT QString vnGetAction(TComponent* ACtrl);
/// Applies a browser event to the control (required for controls that receive events).
VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData);
/// vnGetAction's statements appended as UTF-8 texts (optional, for speed).
VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements);
/// A page part's lines appended as UTF-8 texts (optional, for speed).
VORNA_EXPORT bool vnAppendLines(TComponent* ACtrl, TVNLinesPart APart, std::vector<std::string>& ALines);
/// True to promise that the statements follow the control's change stamps (optional, for speed).
VORNA_EXPORT bool vnStatementsFollowStamps();
