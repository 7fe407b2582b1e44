// The listener's request handlers: document routing for GET, the POST roads for POST.
#include "MainForm.h"

#include "http/vnHttpServer.h"
#include "http/vnPostRoads.h"
#include "http/vnRouting.h"

void TMainForm::AttachHttpHandlers()
{
    FHttpServer->OnGetDocument = &HttpServerGetDocument;
    FHttpServer->OnPostDocument = &HttpServerPostDocument;
    FHttpServer->OnPostedData = &HttpServerPostedData;
}
