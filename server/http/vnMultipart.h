// A small multipart/form-data decoder: splits a body held in memory into its parts and reads
// each part's name and file name from its Content-Disposition header. Binary-safe; one pass
// over the body.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <stdexcept>
#include <vector>

struct TVNFormPart
{
    QString Name;           // the "name" parameter
    QString FileName;       // "filename*" when usable, else "filename"; as sent (may hold a path)
    bool HasFileName = false;
    QByteArray ContentType; // the part's own Content-Type, empty when missing
    QByteArray Data;        // the part's bytes, exactly as sent (vnDecodeMultipart only)
    qsizetype DataOffset = 0; // where those bytes lie in the body
    qsizetype DataSize = 0;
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
// an opening delimiter, a part that is not closed by a delimiter, or more than 1000 parts.
std::vector<TVNFormPart> vnDecodeMultipart(const QByteArray& ABody, const QByteArray& ABoundary);
// The same without copying any part's bytes: Data stays empty, DataOffset and DataSize locate
// them in ABody. Uploads use this, so a file is held in memory once, in the collected body.
std::vector<TVNFormPart> vnDecodeMultipartInPlace(const QByteArray& ABody, const QByteArray& ABoundary);

// A file name as it came in a part header: UTF-8 when valid, else Latin-1; HTML character
// references (&#NNN; &#xHH; &amp; &lt; &gt; &quot; &apos;) decoded.
QString vnDecodeFormFileName(const QByteArray& ARaw);

// The same decoder for a body that arrives piece by piece: each part's head is read when it is
// complete and its bytes go to OnData as they come, so memory stays at one part head and one
// delimiter's length whatever the body's size. Accepts and refuses exactly what
// vnDecodeMultipart does (Feed and Finish throw EVnFormDataError).
class TVNMultipartStream
{
public:
    explicit TVNMultipartStream(const QByteArray& ABoundary);

    // A part's head is complete (Data empty); return true to get its bytes through OnData.
    std::function<bool(const TVNFormPart&)> OnPart;
    std::function<void(const char*, qsizetype)> OnData;
    // The part taken by OnPart ended (after all its bytes).
    std::function<void()> OnPartEnd;

    void Feed(const char* AData, qsizetype ASize);
    // The body is complete: throws when it did not end with the closing delimiter.
    void Finish();
    size_t PartCount() const { return FParts; }

private:
    enum class TState { Start, Preamble, Delimiter, DelimiterLine, Head, Data, Done };
    void Process(bool AEnd);
    void Emit(qsizetype ACount);

    QByteArray FDashBoundary;  // "--" + boundary
    QByteArray FDelimiter;     // "\r\n--" + boundary
    QByteArray FPending;       // bytes not yet decoded
    TState FState = TState::Start;
    bool FTaking = false;      // the current part's bytes go to OnData
    size_t FParts = 0;
};
