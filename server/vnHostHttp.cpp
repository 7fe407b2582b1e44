// The listener's request handlers: document routing for GET, the POST roads for POST, and the
// event channel's clean-up when a connection closes.
#include "vnHost.h"

#include "http/vnHttpServer.h"
#include "http/vnPostRoads.h"
#include "http/vnRouting.h"
#include "http/vnSse.h"

#include "engine/vnProcessData.h"

void TVNHost::AttachHttpHandlers()
{
    FHttpServer->OnGetDocument = &HttpServerGetDocument;
    FHttpServer->OnPostDocument = &HttpServerPostDocument;
    FHttpServer->OnPostedData = &HttpServerPostedData;
    // A closed connection leaves the event-channel list at once.
    FHttpServer->OnConnectionClosed = &vnSseConnectionClosed;
    // Static files pass the same forbidden-file test as the engine's requests, judged by the
    // name of the file itself: HEAD, and names the engine reads otherwise, get no way around it.
    FHttpServer->OnServeFile = [](const QString& ARelative) { return !vnIsForbiddenFile(ARelative); };
}
