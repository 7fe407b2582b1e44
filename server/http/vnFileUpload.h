// Upload processing: the end of every POST road that is not an interaction or a module call.
#pragma once

class TVNHttpConnection;

// Called once the connection's body (FPostedRawData, FDataLen bytes) is complete; answers it.
void ProcessPostedData_FileUpload(TVNHttpConnection* ACnx);
