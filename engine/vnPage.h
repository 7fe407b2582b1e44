// Page assembly and update answers: the full page of a new instance, the answer after a message
// handler ran (changed statements plus queued script, or a full re-render in place), and the
// head-to-script conversion the full re-render needs.
#pragma once

#include "vnActions.h"
#include "vnJson.h"

#include <QByteArray>
#include <QString>

#include <string_view>

class TCustomForm;

// The resource base that "[!resource!]" stands for: the program folder's dist/.
inline constexpr char kVnResourceBase[] = "dist";
// The page copy written while the Debug tab shows.
inline constexpr char kVnTempPage[] = "_vntemp.html";

// The generated page of the form with its markers filled; saved as "_vntemp.html" in the
// program folder while the main window's Debug tab shows. Render errors reach the caller.
QString BuildPage(TCustomForm* AForm, int AShuntFlag);
// The same page in the bytes it is sent in (UTF-8), without a round trip through text.
QByteArray vnBuildPageUtf8(TCustomForm* AForm, int AShuntFlag);

// The "before" of an update: the marks of the form's statements now. When the form's last update
// answer left them known and nothing asks for a resend, those are used without collecting the
// form again (an event's handler has not run yet, and nothing but an event ran since). They are
// taken: until an answer leaves new ones, the next "before" collects the form.
TVNActionMarks vnActionSnapshot(TCustomForm* AForm);
// The known statements of the form are no longer to be trusted: code other than an event's
// handler may run on it (any other message kind, a failed message).
void vnForgetActionSnapshot(const TCustomForm* AForm);
// The answer after a handler ran on AForm, given the "before" snapshot of its host form:
// {"m":"update","o":...}, or the empty text when the form's HelpKeyword names another mode.
QString MakeUpdateResponse(TCustomForm* AForm, const TVNActionMarks& ABefore);

// Script that adds the script, style and link lines of a page's head section to a live
// document. Never throws (an error gives the empty text).
QString HeadToScript(const QString& AText);

// --- pieces, also used by the handlers ---

// Replaces every "[!caption!]" (HTML-escaped: it stands in the title), "[!classname!]",
// "[!handle!]", "[!shuntflag!]" and "[!resource!]" in one pass, so a filled-in value is never
// read as a marker itself.
QString vnFillPageMarkers(const QString& APage, const TCustomForm* AForm, int AShuntFlag);
// vnFillPageMarkers on the page's UTF-8 bytes: the same bytes as its result in UTF-8.
QByteArray vnFillPageMarkersUtf8(std::string_view APage, const TCustomForm* AForm, int AShuntFlag);
// The text between the first AStart and the first AEnd after it; empty when either is missing.
QString vnPageSection(const QString& APage, const QString& AStart, const QString& AEnd);
// {"m":AKind,"o":AText} as compact JSON text, members in this order.
QString vnAnswerText(const QString& AKind, const QString& AText);
