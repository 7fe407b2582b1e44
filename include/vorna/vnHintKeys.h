// Keys of the hint document: the JSON object text in the Hint of a form or control.
// Keys match without regard to case; a Hint that is not a JSON object counts as {}.
//
// Threading: hints are read and written on the host's one thread only.
#pragma once

namespace vnHint {
// Written by the application, read by the page generator.
inline constexpr char Icon[] = "icon";          // page icon URL
inline constexpr char Attr[] = "vnattr";        // attribute text for the body tag
inline constexpr char Style[] = "vnstyle";      // CSS text for the body
inline constexpr char Head[] = "head";          // array of extra head lines
inline constexpr char Height[] = "height";      // page height text ("600" gives 600px)
inline constexpr char Sse[] = "sse";            // "1" opens the server-sent event channel

// Written by the host at creation (request facts and instance facts).
inline constexpr char Message[] = "m";                      // "init"
inline constexpr char VnClass[] = "vnclass";                // the application name
inline constexpr char RequestUserAgent[] = "requestuseragent";
inline constexpr char RequestHost[] = "requesthost";
inline constexpr char RequestHostName[] = "requesthostname";
inline constexpr char RequestHostPort[] = "requesthostport";
inline constexpr char Url[] = "url";
inline constexpr char Ip[] = "ip";
inline constexpr char Ua[] = "ua";
inline constexpr char Os[] = "os";                          // device kind: 1 desktop, 2 Android,
                                                            // 3 iPhone, 4 tablet, 0 other
inline constexpr char DllHandle[] = "DllHandle";            // text: module handle in decimal
inline constexpr char Params[] = "params";                  // text: query parameters, decoded
inline constexpr char ShuntFlag[] = "shuntflag";            // text
inline constexpr char GetHtmlHeight[] = "gethtmlheight";    // text: address of a host function
inline constexpr char Cookies[] = "_cookies";               // [{"name":..,"value":..}]

// Screen facts (init, onmouseup, _screen).
inline constexpr char ScreenWidth[] = "screenwidth";
inline constexpr char ScreenHeight[] = "screenheight";
inline constexpr char InnerWidth[] = "innerwidth";
inline constexpr char InnerHeight[] = "innerheight";
inline constexpr char ClientWidth[] = "clientwidth";
inline constexpr char ClientHeight[] = "clientheight";
inline constexpr char AvailWidth[] = "availwidth";
inline constexpr char AvailHeight[] = "availheight";
inline constexpr char BodyWidth[] = "bodywidth";
inline constexpr char BodyHeight[] = "bodyheight";
inline constexpr char Orientation[] = "orientation";        // text, degrees
inline constexpr char DevicePixelRatio[] = "devicepixelratio";
inline constexpr char TrueWidth[] = "truewidth";            // screenwidth * devicepixelratio
inline constexpr char TrueHeight[] = "trueheight";
inline constexpr char CanvasId[] = "canvasid";              // onmouseup
inline constexpr char FullUrl[] = "fullurl";                // onmouseup, decoded

// Written while the instance lives.
inline constexpr char EventComponent[] = "__eventcomponent";  // full name of an event's target
inline constexpr char UploadSources[] = "__uploadsources";
inline constexpr char UploadFiles[] = "__uploadfiles";
inline constexpr char InteractionMethod[] = "interactionmethod";  // "__upload_start" at upload start
inline constexpr char InteractionValue[] = "interactionvalue";
inline constexpr char Javascript[] = "__javascript";        // emptied by the mounted message
}  // namespace vnHint
