// STUB: uploads are stored by the upload area; until then an upload is answered 404.
#include "vnFileUpload.h"

#include "vnHttpConnection.h"

void ProcessPostedData_FileUpload(TVNHttpConnection* ACnx)
{
    ACnx->AnswerStatus(404);
}
