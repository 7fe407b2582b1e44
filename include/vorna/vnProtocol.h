/// \file
/// The interaction protocol between a page and the server: the messages the page posts to
/// "/vorna/post" and the answers it gets. A message is one JSON object (member names match without
/// regard to case, a missing member reads as null), posted as plain JSON text or as that text
/// passed through the browser's escape(); an answer is the body of the HTTP response.
///
/// The page side lives in the runtime scripts (web/dist/vorna*.js) and the page's own script; the
/// server side in engine/vnMessages*.cpp, dispatched by engine/vnProcessData.cpp.
///
/// Threading: the server handles one message at a time on its one thread; a page may still send
/// the next message before the answer to the last one arrives.
#pragma once

/// Names and fixed texts of the interaction protocol.
namespace vnProtocol {

/// Address of every message.
inline constexpr char PostPath[] = "/vorna/post";

// --- message kinds: the value of `m` --------------------------------------------------------

/// @name Sent by the page
///@{
inline constexpr char MsgMouseUp[] = "onmouseup";            ///< once after load (form has OnMouseUp): i + the screen facts below
inline constexpr char MsgMounted[] = "mounted";              ///< after load (form has OnMouseDown): i
inline constexpr char MsgHeart[] = "heart";                  ///< every 300000 ms unless AlphaBlend: i
inline constexpr char MsgEvent[] = "event";                  ///< a control or pseudo-target: i, c, v, e
inline constexpr char MsgPopState[] = "popstate";            ///< browser history navigation: i
inline constexpr char MsgInteraction[] = "interaction";      ///< input dialog confirmed: i, s, t, v
inline constexpr char MsgBeforeUnload[] = "onbeforeunload";  ///< the page is left: i
inline constexpr char MsgWechat[] = "wechat";                ///< WeChat mini-program: i, v, e (no handler)
///@}

/// @name Accepted from other clients; the page does not send them
///@{
inline constexpr char MsgInit[] = "init";      ///< create an instance: url (name + ".vn"), params + screen facts
inline constexpr char MsgReload[] = "reload";  ///< answered with the reload script
inline constexpr char MsgDirect[] = "direct";  ///< call a direct-API module: n (module name), data
///@}

// --- message keys ---------------------------------------------------------------------------

inline constexpr char KeyKind[] = "m";         ///< message kind (long name "mode")
inline constexpr char KeyClient[] = "i";       ///< window handle of the instance (long name "cid")
inline constexpr char KeyTarget[] = "c";       ///< control name, form name or pseudo-target ("component")
inline constexpr char KeyValue[] = "v";        ///< value, escaped by the page ("value")
inline constexpr char KeyEvent[] = "e";        ///< event name passed to the renderer
inline constexpr char KeyMethod[] = "t";       ///< method of an interaction ("method")
inline constexpr char KeySource[] = "s";       ///< source tag of an interaction, ignored ("class")
inline constexpr char KeyCookieName[] = "name";  ///< cookie name of a _cookie event
inline constexpr char KeyModule[] = "n";       ///< module name of a direct message
inline constexpr char KeyData[] = "data";      ///< argument text of a direct message
inline constexpr char KeyUrl[] = "url";        ///< page path of an init message
inline constexpr char KeyParams[] = "params";  ///< query parameters of an init message
/// @name Screen facts (onmouseup, init, _screen; _screen has width/height for screenwidth/screenheight)
///@{
inline constexpr char KeyOs[] = "os";          ///< device kind: 1 desktop, 2 Android, 3 iPhone, 4 tablet, 0 other
inline constexpr char KeyCanvasId[] = "canvasid";  ///< the canvas id (a hash of a canvas drawing, the user agent and the language)
inline constexpr char KeyFullUrl[] = "fullurl";  ///< the page's address, escaped
inline constexpr char KeyUa[] = "ua";            ///< the user agent, escaped
inline constexpr char KeyOrientation[] = "orientation";  ///< degrees, as text
inline constexpr char KeyWidth[] = "width";      ///< screen width (_screen)
inline constexpr char KeyHeight[] = "height";    ///< screen height (_screen)
///@}

/// @name Pseudo-targets of an event (`c`)
///@{
inline constexpr char TargetScreen[] = "_screen";  ///< the window was resized: screen facts
inline constexpr char TargetCookie[] = "_cookie";  ///< a cookie to note in the hint: name, v
inline constexpr char TargetScroll[] = "_scroll";  ///< the page scrolled: v = scroll top
///@}

/// @name Event names (`e`) and values (`v`) with a meaning of their own
///@{
inline constexpr char EventUpdate[] = "_update";            ///< on TLabel/TPanel/TButton: caption = v, then onclick
inline constexpr char EventStartDock[] = "onstartdock";     ///< before the first file of an upload
inline constexpr char EventEndDock[] = "onenddock";         ///< after the last file of an upload
inline constexpr char EventFileName[] = "getfilename";      ///< name of a picked file
inline constexpr char ValueUploadStart[] = "__start__";     ///< with onstartdock: the upload lists restart
inline constexpr char ValueUploadSuccess[] = "__success__"; ///< with onenddock
inline constexpr char ValueUploadBegin[] = "__start__upload__";  ///< a form-level upload begins
inline constexpr char ValueUploadEnd[] = "__end__upload__";      ///< no target, no answer
///@}

// --- answers ----------------------------------------------------------------------------------

/// @name Kinds of the answers {"m":kind,"o":text}: `o` is a JSON string
///@{
inline constexpr char AnswerUpdate[] = "update";      ///< run o as script
inline constexpr char AnswerHtml[] = "html";          ///< replace the document by o
inline constexpr char AnswerRecreate[] = "recreate";  ///< stop the timers, write page o
inline constexpr char AnswerNone[] = "none";          ///< the instance is busy; nothing was done
inline constexpr char AnswerShowForm[] = "showform";  ///< write o into a new document (page side only)
inline constexpr char AnswerWxProfile[] = "wx_getuserprofile";  ///< WeChat profile (page side only)
///@}

/// @name Fixed answer texts
///@{
inline constexpr char AnswerOkText[] = "{\"m\":\"ok\"}";          ///< nothing to do
inline constexpr char AnswerNoFormText[] = "{\"m\":\"no form\"}"; ///< mounted: no such instance
inline constexpr char AnswerReloadText[] = "this.Label1__cap=\"Vornareload\";";  ///< reload (script, not JSON)
inline constexpr char ReloadScript[] = "location.reload();";      ///< update script: popstate without instance
///@}

/// Member added to the answer of an `event`, `heart` or `mounted` message whose instance the server
/// no longer holds (it was restarted, or the instance expired): {"m":"update","o":"","gone":text}.
/// The text is the notice the page shows while it reopens itself through the recreation (an
/// `onmouseup` message naming the gone instance); pages that do not know the member ignore it.
inline constexpr char KeyGone[] = "gone";

/// The script of the upload answer {"m":"update","o":..,"file":..,"source":..} from "/upload".
inline constexpr char UploadAnswerScript[] = "console.log(\"ok\");";

}  // namespace vnProtocol
