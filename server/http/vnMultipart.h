// A small multipart/form-data decoder: splits a body held in memory into its parts and reads
// each part's name and file name from its Content-Disposition header. Binary-safe; one pass
// over the body.
#pragma once

#include <QByteArray>
#include <QString>

#include <stdexcept>
#include <vector>

struct TVNFormPart
{
    QString Name;           // the "name" parameter
    QString FileName;       // "filename*" when usable, else "filename"; as sent (may hold a path)
    bool HasFileName = false;
    QByteArray ContentType; // the part's own Content-Type, empty when missing
    QByteArray Data;        // the part's bytes, exactly as sent
};

// A body that is not multipart form data as announced.
class EVnFormDataError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The boundary named by a Content-Type value ("multipart/form-data; boundary=..."), quotes
// removed; empty when there is none.
QByteArray vnMultipartBoundary(const QByteArray& AContentType);

// The parts of the body, in order. Throws EVnFormDataError for an empty boundary, a body without
// an opening delimiter, or a part that is not closed by a delimiter.
std::vector<TVNFormPart> vnDecodeMultipart(const QByteArray& ABody, const QByteArray& ABoundary);

// A file name as it came in a part header: UTF-8 when valid, else Latin-1; HTML character
// references (&#NNN; &#xHH; &amp; &lt; &gt; &quot; &apos;) decoded.
QString vnDecodeFormFileName(const QByteArray& ARaw);
