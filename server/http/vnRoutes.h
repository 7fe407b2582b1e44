// The route table: every road a request to this server can take, and its handler.
//
// A request's road is chosen once its head is read (vnRoadOf): by the method, the path and, for
// a GET, the engine's reading of the path. The table (vnRoutes.cpp) then says what becomes of
// the body and which handler answers. Handlers (beside the table) get the request with its
// complete body and give back a typed answer; only the event channel and streamed uploads work
// on the connection itself.
#pragma once

#include "vnRouteRequest.h"
#include "vnHttpTypes.h"

#include <optional>

class TVNHttpServer;

enum class TVNRoad {
    // GET (HEAD is the listener's own: the file's head)
    EventChannel,   // "/vns_sse_start_" + window handle: the page's event channel
    MessageFile,    // a path that is a JSON message: a file of that name (normally 404)
    Restart,        // "/__restart": restarts the server, from this machine only
    ForbiddenFile,  // an existing file the engine keeps to itself: "404" as text
    StartPage,      // "/" while index.html exists: that file
    Redirect,       // a path with "iblog_show": a refresh to the site root
    MessageGet,     // a path that is a JSON message once unescaped again: the engine answers it
    DirectGet,      // "/x.dll": the direct-API module x.dll with the query
    WeChatGet,      // "/x.wx": the direct-API module x.dll with {"data": query}
    Application,    // "/myapp", "/myapp.vn", "/" without index.html (application "default")
    StaticFile,     // anything else: the file from the program folder, 404 when missing
    // POST
    MessageInPath,  // a path that is a JSON message: the engine answers it; the body is dropped
    Interaction,    // "/vorna/post" (any letter case): the page's message in the body
    DirectPost,     // "/x.dll": the direct-API module x.dll with the body
    WeChatPost,     // "/x.wx": the module x.dll with {"path","params","data"}
    Upload          // any other path: multipart uploads and raw "application/binary" bodies
};

// What becomes of a request body.
enum class TVNBody {
    None,     // GET: the body is not wanted (read and dropped)
    Dropped,  // read and dropped; over max_post_kb: 413
    Whole,    // collected whole before the handler runs; over max_post_kb: 413
    Upload    // over max_upload_size: 403; multipart streams to disk, other bodies are collected
};

using TVNRoadHandler = TVNHttpAnswer (*)(const TVNHttpRequest&);
// Answers before the body is read, or leaves the request to the handler.
using TVNRoadPrecheck = std::optional<TVNHttpAnswer> (*)(const TVNHttpRequest&);
// Takes the connection over (the event channel).
using TVNRoadTakeover = void (*)(TVNHttpConnection*, THttpGetFlag&);

struct TVNRoute
{
    TVNRoad Road;
    const char* Name;        // the requests it serves, as a reader writes them; in the debug log
    TVNBody Body;
    TVNRoadPrecheck Precheck;  // may be null
    TVNRoadHandler Handler;    // null where Takeover is set
    TVNRoadTakeover Takeover;
};

// The road of a request whose head is read. A GET gets the engine's reading of its path into
// ARequest.Engine.
TVNRoad vnRoadOf(TVNHttpRequest& ARequest);
const TVNRoute& vnRoute(TVNRoad ARoad);

// The bound of a body on a road, in bytes (-1: not bounded here).
qint64 vnBodyLimit(TVNBody ABody);

// Attaches the table to a listener: its document, body and connection hooks, and the
// forbidden-file test of static files.
void vnAttachRoutes(TVNHttpServer* AServer);
