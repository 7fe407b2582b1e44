/// \file
/// Keys of the hint document: the JSON object text in the Hint of a form or control.
/// Keys match without regard to case; a Hint that is not a JSON object counts as {}.
///
/// Threading: hints are read and written on the host's one thread only.
#pragma once

/// Names of the hint document's keys, as the host and the page generator use them.
namespace vnHint {
/// @name Written by the application, read by the page generator
///@{
inline constexpr char Icon[] = "icon";          ///< page icon URL
inline constexpr char Attr[] = "vnattr";        ///< attribute text for the body tag
inline constexpr char Style[] = "vnstyle";      ///< CSS text for the body
inline constexpr char Head[] = "head";          ///< array of extra head lines
inline constexpr char Height[] = "height";      ///< page height text ("600" gives 600px)
inline constexpr char Sse[] = "sse";            ///< "1" opens the server-sent event channel
///@}

/// @name Written by the host at creation (request facts and instance facts)
///@{
inline constexpr char Message[] = "m";                      ///< "init"
inline constexpr char VnClass[] = "vnclass";                ///< the application name
inline constexpr char RequestUserAgent[] = "requestuseragent"; ///< the request's User-Agent header
inline constexpr char RequestHost[] = "requesthost";        ///< the request's Host header
inline constexpr char RequestHostName[] = "requesthostname";  ///< the host name part of Host
inline constexpr char RequestHostPort[] = "requesthostport";  ///< the port part of Host
inline constexpr char Url[] = "url";                        ///< the page path of an init message (name + ".vn")
inline constexpr char Ip[] = "ip";                          ///< the client's address (init, onmouseup)
inline constexpr char Ua[] = "ua";                          ///< the browser's user agent (init, onmouseup)
inline constexpr char Os[] = "os";                          ///< device kind: 1 desktop, 2 Android, 3 iPhone, 4 tablet, 0 other
inline constexpr char DllHandle[] = "DllHandle";            ///< text: module handle in decimal
inline constexpr char Params[] = "params";                  ///< text: query parameters, decoded
inline constexpr char ShuntFlag[] = "shuntflag";            ///< text
inline constexpr char GetHtmlHeight[] = "gethtmlheight";    ///< text: address of a host function
inline constexpr char Cookies[] = "_cookies";               ///< [{"name":..,"value":..}]
///@}

/// @name Screen facts (init, onmouseup, _screen)
///@{
inline constexpr char ScreenWidth[] = "screenwidth";        ///< screen width in CSS pixels
inline constexpr char ScreenHeight[] = "screenheight";      ///< screen height in CSS pixels
inline constexpr char InnerWidth[] = "innerwidth";          ///< window.innerWidth
inline constexpr char InnerHeight[] = "innerheight";        ///< window.innerHeight
inline constexpr char ClientWidth[] = "clientwidth";        ///< the document element's clientWidth
inline constexpr char ClientHeight[] = "clientheight";      ///< the document element's clientHeight
inline constexpr char AvailWidth[] = "availwidth";          ///< screen.availWidth
inline constexpr char AvailHeight[] = "availheight";        ///< screen.availHeight
inline constexpr char BodyWidth[] = "bodywidth";            ///< the body's clientWidth
inline constexpr char BodyHeight[] = "bodyheight";          ///< the body's clientHeight
inline constexpr char Orientation[] = "orientation";        ///< text, degrees
inline constexpr char DevicePixelRatio[] = "devicepixelratio";///< window.devicePixelRatio (a number with fraction)
inline constexpr char TrueWidth[] = "truewidth";            ///< screenwidth * devicepixelratio
inline constexpr char TrueHeight[] = "trueheight";          ///< screenheight * devicepixelratio
inline constexpr char CanvasId[] = "canvasid";              ///< onmouseup
inline constexpr char FullUrl[] = "fullurl";                ///< onmouseup, decoded
///@}

/// @name Written while the instance lives
///@{
inline constexpr char EventComponent[] = "__eventcomponent";  ///< full name of an event's target
inline constexpr char UploadSources[] = "__uploadsources";  ///< array: the client-side names of the files of the current upload
inline constexpr char UploadFiles[] = "__uploadfiles";      ///< array: the stored names of the files of the current upload
inline constexpr char InteractionMethod[] = "interactionmethod";  ///< "__upload_start" at upload start
inline constexpr char InteractionValue[] = "interactionvalue";///< the value of the last input dialog answer
inline constexpr char Javascript[] = "__javascript";        ///< emptied by the mounted message
///@}
}  // namespace vnHint
