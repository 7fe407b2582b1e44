// The listener's request handlers: the route table.
#include "MainForm.h"

#include "http/vnRoutes.h"

void TMainForm::AttachHttpHandlers()
{
    vnAttachRoutes(FHttpServer);
}
