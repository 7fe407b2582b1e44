// Shared names of the HTTP front end: the per-request decision and the handler hooks.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class TVNHttpConnection;

// What the listener does with a request once the handler returns. The listener presets it
// (hgSendDoc for GET, hg403 for a GET whose path leaves the document root, hg404 for POST)
// and the handler may change it.
enum THttpGetFlag {
    hgSendDoc,        // serve the file named by the path from the document root
    hgSendStream,     // send the stream given with TVNHttpConnection::SetDocStream
    hgWillSendMySelf, // the handler has answered or will answer itself
    hg404,
    hg403,
    hg401,
    hg400,
    hgAcceptData,     // the handler takes the request body through OnPostedData, piece by piece
    hgCollectBody,    // the listener gathers the whole body and hands it to OnBodyCollected
    hgSendDirList,    // no directory listings here: answered as 403
    hg501
};

using THttpDocumentHook = std::function<void(TVNHttpConnection*, THttpGetFlag&)>;
using THttpConnectionHook = std::function<void(TVNHttpConnection*)>;
// A connection and the complete body of its current request.
using THttpBodyHook = std::function<void(TVNHttpConnection*, const QByteArray&)>;
// A path below the document root in, true when that file may be sent.
using THttpFileFilter = std::function<bool(const QString&)>;
