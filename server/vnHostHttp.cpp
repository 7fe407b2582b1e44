// The listener's request handlers: the route table (server/http/vnRoutes).
#include "vnHost.h"

#include "http/vnRoutes.h"

void TVNHost::AttachHttpHandlers()
{
    vnAttachRoutes(FHttpServer);
}
