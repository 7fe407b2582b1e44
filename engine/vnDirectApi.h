// Calls into direct-API modules: modules in apps/ that export vnDirectInteraction (one text in,
// one text out, no form). The module is loaded for the one call and released right after it.
#pragma once

#include <QString>

enum class TVNDirectOutcome {
    Answered,   // the module answered; text is its answer
    NoLibrary,  // no module file of that name inside apps/ (text "no library")
    NoExport,   // the file exists but cannot be loaded or has no vnDirectInteraction (text "no library")
    Failed      // the module threw; text is empty
};

struct TVNDirectAnswer
{
    TVNDirectOutcome outcome = TVNDirectOutcome::NoLibrary;
    QString text;
    QString contentType;  // "application/json" when the module answered a probe with "json=1", else empty
};

// The answer of every direct call that finds no usable module.
QString vnNoLibraryText();

// Calls vnDirectInteraction of the module `moduleName` (relative to apps/, as the client names
// it: "api.dll", "sub\\api.dll"; matched without regard to case; never outside apps/) with
// `argument`. When the module answered and `jsonProbe` contains "json=1", the answer's content
// type is "application/json". Module exceptions are caught and logged, never passed on.
//
// What the callers pass (".wx" paths are named with ".dll" instead):
//   message {"m":"direct"}    module n + ".dll", argument and probe = data
//   GET  x.dll                argument and probe = the query parameters
//   GET  x.wx                 argument {"data": query parameters}, probe = the query parameters
//   POST x.dll                argument and probe = the body
//   POST x.wx                 argument {"path","params","data"}, probe = the body
// The request processor turns NoExport and Failed into its step's error code and an empty
// answer (vnDirectAnswerText); the POST roads answer `text` as it is, Failed as 500.
TVNDirectAnswer vnCallDirect(const QString& moduleName, const QString& argument,
                             const QString& jsonProbe);
// The same with the argument as the text that is probed for "json=1".
TVNDirectAnswer vnCallDirect(const QString& moduleName, const QString& argument);

// The text of an answered call or of a missing module ("no library"); throws std::runtime_error
// for a module without vnDirectInteraction or one that failed.
QString vnDirectAnswerText(const TVNDirectAnswer& answer);
