// Upload processing: the end of every POST road that is not an interaction or a module call.
// Multipart uploads from the page's upload control are stored under generated names and noted in
// the hint document of the live form named by the "clientid" header; raw "application/binary"
// bodies are stored under the name the path ends in.
#pragma once

#include "vnRouteRequest.h"
#include "vnUploadArea.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class TVNHttpConnection;

// The answer of an upload whose body is complete in the request.
TVNHttpAnswer ProcessPostedData_FileUpload(const TVNHttpRequest& ARequest);
// The multipart receiver; AFileName is the request file name (must be empty).
TVNHttpAnswer ProcessPosteData_FileUploadMultipartFormData(const TVNHttpRequest& ARequest, const QString& AFileName);
// The raw-body receiver; FileName is the request file name.
TVNHttpAnswer ProcessPosteData_FileUploadBinaryData(const TVNHttpRequest& ARequest, const QString& FileName);

// Multipart uploads to "/upload" are decoded while their body streams in, so that memory does
// not grow with the file. Called when the head is read: true when this request is received
// that way (the body is then not collected); vnUploadStreamData takes each arrival of bytes from
// the connection and gives the answer once the body is complete.
bool vnUploadStreamBegin(TVNHttpConnection* ClientCnx, const TVNHttpRequest& ARequest);
bool vnUploadStreaming(const TVNHttpConnection* ClientCnx);
std::optional<TVNHttpAnswer> vnUploadStreamData(TVNHttpConnection* ClientCnx);

// The request file name: the path from its tenth character on, percent-decoded as UTF-8
// ("+" is a blank, a "%" without two hexadecimal digits stays).
QString vnUploadRequestFileName(const QString& APath);
// "YYYYMMDD_hhmmsszzz_" + three-digit random + the extension of ASentName (with its dot).
QString vnUploadStoredName(const QDateTime& ANow, int ARandom, const QString& ASentName);
// The last path component of a name the browser sent ("/" and "\" both separate).
QString vnUploadLastComponent(const QString& AName);

// The clock and the random source of stored names; tests replace them. Null restores the defaults.
void vnSetUploadNameSource(std::function<QDateTime()> ANow, std::function<int()> ARandom);

// The fixed answer of a stored raw body.
QString vnUploadBinarySavedText();
