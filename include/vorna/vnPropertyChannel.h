/// \file
/// The property channel: the members of an application's main form through which the host and
/// the application talk. Every form class (TCustomForm) carries them; the names below are the
/// published property and event names, usable with QObject::property()/setProperty().
/// Applications that only ask their page for something (queue a script, a full re-render, a
/// control's state sent again) use vorna/vnPageRequests.h instead of writing the members.
///
/// \verbatim
/// | Member           | Host does                      | Meaning                                                     |
/// |------------------|--------------------------------|-------------------------------------------------------------|
/// | Hint             | merges, reads, rewrites        | the hint document: a JSON object text (vnHintKeys.h)        |
/// | HelpFile         | reads, sends, empties          | script the application queues for the browser; sent at the  |
/// |                  |                                | end of the next update answer (or in the page's mounted     |
/// |                  |                                | section); emptied at the start of every event message       |
/// | HelpContext      | writes at creation             | handle of the module the instance came from (64 bits)       |
/// | HelpKeyword      | reads                          | rendering mode: "", "normal" or "embed" get update answers, |
/// |                  |                                | any other value gets none; a non-empty value also selects   |
/// |                  |                                | "vntform__" + HelpKeyword + ".dll" for events to the form   |
/// | TipMode          | reads, writes                  | busy mark: tipOpen while an event runs, else tipDontCare    |
/// | ScreenSnap       | sets true at creation          | marks a live client instance (only those expire)            |
/// | SnapBuffer       | writes                         | expiry: seconds since server start                          |
/// | AlphaBlend       | sets false at creation         | false: the page sends a heartbeat every 5 minutes           |
/// | DockSite         | reads, clears                  | true: the next answer re-renders the whole page             |
/// | ParentFont       | reads                          | true: every answer re-renders the whole page                |
/// | ParentCustomHint | reads, sets true               | false on the form: the next state collection is skipped;    |
/// |                  |                                | false on a control: its state is sent again                 |
/// | OnMouseUp        | invokes                        | screen facts: Button mbLeft (portrait, orientation 0/180)   |
/// |                  |                                | or mbRight; Shift the device kind (1 ssAlt desktop, 2 ssCtrl|
/// |                  |                                | Android, 3 ssLeft iPhone, 4 ssRight tablet, else ssShift);  |
/// |                  |                                | X, Y screen width and height                                |
/// | OnMouseDown      | invokes once, then clears      | the page has been mounted                                   |
/// | OnStartDock      | invokes (Sender nullptr)       | the answer of an input dialog: Hint keys interactionmethod  |
/// |                  |                                | and interactionvalue                                        |
/// | OnUnDock         | invokes (Client, NewTarget     | browser history navigation (popstate)                       |
/// |                  | nullptr)                       |                                                             |
/// | OnHelp           | invokes (Command 0)            | page scroll position in Data; the result is ignored         |
/// | Caption          | reads                          | page title ("[!caption!]")                                  |
/// | class name       | reads                          | "[!classname!]"; the main form is of class TForm1           |
/// | Handle           | reads                          | window handle = client id ("[!handle!]")                    |
/// | Owner, Parent,   | reads, calls                   | sub-form and component resolution                           |
/// | Name,            |                                |                                                             |
/// | FindComponent    |                                |                                                             |
/// | ParentWindow     | sets                           | the host's hidden panel: the form never shows on the server |
/// | Show             | calls once after creation      |                                                             |
/// \endverbatim
///
/// Threading: the members are read and written on the host's one thread only.
#pragma once

/// The property channel's member names, for QObject::property() and setProperty().
namespace vnChannel {
/// @name Published properties (the table above says what each means)
///@{
inline constexpr char Hint[] = "Hint";                  ///< the hint document (JSON object text)
inline constexpr char HelpFile[] = "HelpFile";          ///< script queued for the browser
inline constexpr char HelpContext[] = "HelpContext";    ///< handle of the module the instance came from
inline constexpr char HelpKeyword[] = "HelpKeyword";    ///< rendering mode; selects a form renderer variant
inline constexpr char TipMode[] = "TipMode";            ///< busy mark
inline constexpr char ScreenSnap[] = "ScreenSnap";      ///< marks a live client instance
inline constexpr char SnapBuffer[] = "SnapBuffer";      ///< expiry second
inline constexpr char AlphaBlend[] = "AlphaBlend";      ///< false: the page sends heartbeats
inline constexpr char DockSite[] = "DockSite";          ///< true: the next answer re-renders the page
inline constexpr char ParentFont[] = "ParentFont";      ///< true: every answer re-renders the page
inline constexpr char ParentCustomHint[] = "ParentCustomHint";///< false: skip the next collection (form), resend the state (control)
inline constexpr char Caption[] = "Caption";            ///< the page title
inline constexpr char Name[] = "Name";                  ///< the component's name
///@}

/// @name Events (std::function members, not meta-object properties)
///@{
inline constexpr char OnMouseUp[] = "OnMouseUp";        ///< screen facts
inline constexpr char OnMouseDown[] = "OnMouseDown";    ///< the page has been mounted
inline constexpr char OnStartDock[] = "OnStartDock";    ///< the answer of an input dialog
inline constexpr char OnUnDock[] = "OnUnDock";          ///< browser history navigation
inline constexpr char OnHelp[] = "OnHelp";              ///< page scroll position
///@}

/// @name Published properties that identify forms
///@{
inline constexpr char FormStyle[] = "FormStyle";      ///< every form
inline constexpr char WindowState[] = "WindowState";  ///< with PrintScale: vnIsForm
inline constexpr char PrintScale[] = "PrintScale";    ///< with WindowState: vnIsForm
inline constexpr char WindowMenu[] = "WindowMenu";    ///< a form embedded in a container
inline constexpr char VertScrollBar[] = "VertScrollBar";  ///< the form's vertical scroll bar (a gadget)
///@}
}  // namespace vnChannel

/// The main form's class name.
inline constexpr char kVnMainFormClass[] = "TForm1";
