/*
 * Stores files posted by a page and builds the answer. ProcessPostedData_FileUpload chooses by
 * content type: a raw body is saved under the name in the request path, a multipart body under a
 * generated name. Both roads write a temporary file and then claim the final name for it.
 * TVNMultipartUpload does the multipart work, fed the whole body at once or in chunks:
 * vnUploadStreamBegin opens an entry in gStreams for the connection, and vnUploadStreamData feeds
 * it until the announced length is in and then returns the answer.
 */
#include "vnFileUpload.h"

#include "vorna/vnProtocol.h"

#include "vnHttpConnection.h"
#include "vnRouteRequest.h"
#include "vnMultipart.h"
#include "vnPercentDecode.h"

#include "vnForms.h"
#include "vnComponents.h"
#include "vnEncode.h"
#include "vnGlobals.h"
#include "vnHint.h"
#include "vnJson.h"
#include "vnLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace {

// Numbered names tried after the generated one is taken.
constexpr int kMaxNumberedNames = 9999;

// When these two are empty, the current time and a random number from 0 to 999 are used.
std::function<QDateTime()> gUploadNow;
std::function<int()> gUploadRandom;

// File errors of a multipart upload, shown by class name on the error page.
class EVnFileCreateError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
class EVnFileWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};


// File names and error messages can hold text from the request, so they pass through here before
// they go into an answer's markup.
QString htmlText(const QString& AText)
{
    return AText.toHtmlEscaped();
}

// The answers of this road go out in the system's 8-bit code page, as "text/html".
TVNHttpAnswer plainAnswer(const QString& AStatus, const QString& ABody)
{
    // Successful answers pass an empty AStatus. ABody is sent as it stands, so callers escape the
    // variable parts first.
    TVNHttpAnswer a;
    a.Status = AStatus;
    a.Body = ABody.toLocal8Bit();
    return a;
}

TVNHttpAnswer forbidden()
{
    return TVNHttpAnswer::Page(403);
}

// Step 6's page. Sent with status 500, so that the page's upload control sees the failure.
TVNHttpAnswer errorPageAnswer(const QString& AFileName, const QString& AClass,
                     const QString& AMessage)
{
    vnDebugMsg(QStringLiteral(" -> Upload failed: ") + AClass + QStringLiteral(": ") + AMessage);
    const QString page = QStringLiteral("<HTML><HEAD><TITLE>ICS WebServer Upload Demo Error</TITLE></HEAD>\r\n"
                                        "<BODY><H2>ERROR:</H2>\r\n<P>Filename = &quot;")
        + htmlText(AFileName) + QStringLiteral("&quot;</P>") + QStringLiteral("<P>") + htmlText(AClass)
        + QStringLiteral(": ") + htmlText(AMessage) + QStringLiteral("</P>")
        + QStringLiteral("<A HREF=\"/formupload.html\">More file upload</A><BR>")
        + QStringLiteral("<A HREF=\"/demo.html\">Back to demo menu</A><BR>") + QStringLiteral("</BODY>")
        + QStringLiteral("</HTML>");
    return plainAnswer(QStringLiteral("500 Internal Server Error"), page);
}

// A raw body to a name that is taken: nothing is replaced.
TVNHttpAnswer takenAnswer(const QString& AName)
{
    vnDebugMsg(QStringLiteral(" -> Upload refused, the name is taken: ") + AName);
    return plainAnswer(QStringLiteral("409 Conflict"),
                QStringLiteral("A file of this name exists already; nothing was stored: ") + htmlText(AName));
}

// The value of the first header line whose first characters are exactly APrefix.
QString headerByPrefix(const TVNHttpRequest& ARequest, const QString& APrefix)
{
    // The first matching line decides, even when its value is empty. Case counts: "clientid: 7"
    // gives "7", while "ClientId: 7" is passed over. A matching line without a colon gives an
    // empty text.
    for (const QString& line : ARequest.HeaderLines) {
        if (!line.startsWith(APrefix, Qt::CaseSensitive))
            continue;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        return colon < 0 ? QString() : line.mid(colon + 1).trimmed();
    }
    return QString();
}

// The extension of a name the browser sent: everything from the last dot of its last component
// (a request path's extension, vnPathExtension, stops at ":" as well).
QString extensionOf(const QString& AName)
{
    // "a.tar.gz" gives ".gz", "README" gives nothing, and ".profile" is an extension as a whole.
    // An extension with a NUL character is dropped, because file system calls would end the name
    // there.
    const QString last = vnUploadLastComponent(AName);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString ext = last.mid(dot);
    return ext.contains(QChar(0)) ? QString() : ext;
}

// Gives the written file the first free name: the generated one, then the numbered ones.
// Returns the name, or an empty text when every numbered name is taken.
QString claimFreeName(TVNUploadFile& AFile, const QString& AStoredName, const QString& AExtension,
                      QString& ANameInUse)
{
    // AStoredName must end with AExtension. For "X.txt" the tries are "X.txt", "X___1.txt",
    // "X___2.txt" and so on up to "X___9999.txt", so the number stays in front of the extension.
    const QString base = AStoredName.left(AStoredName.size() - AExtension.size());
    for (int n = 0; n <= kMaxNumberedNames; ++n) {
        const QString name = n == 0 ? AStoredName
                                    : base + QStringLiteral("___") + QString::number(n) + AExtension;
        // Set before the claim, so that after a throw the error page shows the name that failed.
        ANameInUse = name;
        // Only a taken name leads to the next number; another failure would hardly be cured by a
        // new name and ends the search at once.
        switch (AFile.Claim(name)) {
        case TVNUploadFile::TClaim::Claimed:
            return name;
        case TVNUploadFile::TClaim::NameTaken:
            continue;
        case TVNUploadFile::TClaim::Failed:
            throw EVnFileCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                         .arg(name, AFile.ErrorString()).toStdString());
        }
    }
    return QString();
}

// The answer when the upload area has no room left.
TVNHttpAnswer fullAnswer(TVNUploadRoom AWhy)
{
    // Callers have already ruled out Enough, so whatever is not OverQuota is reported as the file
    // limit.
    const QString text = AWhy == TVNUploadRoom::OverQuota
        ? QStringLiteral("The upload area is full (upload_quota_mb); nothing was stored.")
        : QStringLiteral("The upload area holds as many files as allowed (max_upload_files); nothing was stored.");
    vnDebugMsg(QStringLiteral(" -> Upload refused: ") + text);
    return plainAnswer(QStringLiteral("507 Insufficient Storage"), text);
}

// Notes the upload in the form's hint document.
void noteInHint(TCustomForm* AForm, const QString& ASentName, const QString& AStoredName)
{
    // The changes are made to a local document and reach the form only through the store at the
    // end. The single members hold the latest upload, the arrays collect them: after a and then b,
    // "__uploadsource" is b and "__uploadsources" is [a, b].
    TJson doc = vnHintDoc(AForm);
    vnJsonMember(doc, "__uploadsource") = vnU8(ASentName);
    vnJsonMember(doc, "__upload") = vnU8(AStoredName);
    TJson& sources = vnJsonMember(doc, "__uploadsources");
    // A missing member or one of another type becomes an empty array first, because push_back
    // throws on a JSON value such as a string or a number.
    if (!sources.is_array())
        sources = TJson::array();
    sources.push_back(vnU8(ASentName));
    TJson& files = vnJsonMember(doc, "__uploadfiles");
    if (!files.is_array())
        files = TJson::array();
    // Each call adds one element to both arrays, even an empty text when nothing was stored, so
    // the entries added here stay paired.
    files.push_back(vnU8(AStoredName));
    vnStoreHintDoc(AForm, doc);  // past max_hint_kb the old notes stay
}

} // namespace

// Drops the first nine characters of the path and decodes the rest as UTF-8; a shorter path gives
// an empty name. Decoding comes before the callers' checks, so a separator written as "%2F" is
// seen there as "/".
QString vnUploadRequestFileName(const QString& APath)
{
    const QByteArray raw = APath.mid(9).toUtf8();
    const QByteArray bytes =
        vnPercentDecode(std::string_view(raw.constData(), size_t(raw.size())), true);
    return QString::fromUtf8(bytes);
}

// Of the sent name only the extension survives. At 14:07:09.123 with ARandom 7, "photo.jpg" gives
// a name ending in "_140709123_007.jpg". Three digits is the least width, so a larger number is
// not cut.
QString vnUploadStoredName(const QDateTime& ANow, int ARandom, const QString& ASentName)
{
    return ANow.toString(QStringLiteral("yyyyMMdd_HHmmsszzz_"))
        + QStringLiteral("%1").arg(ARandom, 3, 10, QLatin1Char('0')) + extensionOf(ASentName);
}

// Both kinds of slash count, whatever system the server runs on. "C:\dir\a.txt" gives "a.txt" and
// "dir/" gives an empty text. With no slash at all the cut is -1, so the whole name is returned.
QString vnUploadLastComponent(const QString& AName)
{
    const qsizetype cut = qMax(AName.lastIndexOf(QLatin1Char('/')), AName.lastIndexOf(QLatin1Char('\\')));
    return AName.mid(cut + 1);
}

// Passing empty functions brings back the real clock and random numbers.
void vnSetUploadNameSource(std::function<QDateTime()> ANow, std::function<int()> ARandom)
{
    gUploadNow = std::move(ANow);
    gUploadRandom = std::move(ARandom);
}

QString vnUploadBinarySavedText()
{
    return QStringLiteral("<HTML><HEAD><TITLE>ICS WebServer Form Demo</TITLE></HEAD>\r\n"
                          "<BODY><H2>Your file has been saved1:</H2>\r\n"
                          "<P>Filename = &quot;<A HREF=\"/formupload.html\">More file upload</A><BR>"
                          "<A HREF=\"/demo.html\">Back to demo menu</A><BR></BODY></HTML>");
}

// The multipart type is searched for inside the header, because the boundary follows it there. The
// binary type must be the whole header, in any case, so one with a parameter behind it gets the
// 403 like an unknown type.
TVNHttpAnswer ProcessPostedData_FileUpload(const TVNHttpRequest& ARequest)
{
    const QString fileName = vnUploadRequestFileName(ARequest.RawPath);
    const QString& contentType = ARequest.ContentType;
    if (contentType.contains(QLatin1String("multipart/form-data")))
        return ProcessPosteData_FileUploadMultipartFormData(ARequest, fileName);
    if (contentType.compare(QLatin1String("application/binary"), Qt::CaseInsensitive) == 0)
        return ProcessPosteData_FileUploadBinaryData(ARequest, fileName);
    return forbidden();
}

TVNHttpAnswer ProcessPosteData_FileUploadBinaryData(const TVNHttpRequest& ARequest, const QString& FileName)
{
    // The name is appended to the folder as it is, so whatever could point elsewhere is refused:
    // separators, a colon (drive or stream on Windows), NUL, "." and "..". An empty name has no
    // file to create.
    if (FileName.contains(QLatin1Char('/')) || FileName.contains(QLatin1Char('\\'))
        || FileName.contains(QLatin1Char(':')) || FileName.contains(QChar(0)) || FileName.isEmpty()
        || FileName == QLatin1String(".") || FileName == QLatin1String("..")) {
        return forbidden();
    }
    // An empty folder has two meanings, and this flag tells them apart: refused gives 403, could
    // not be created gives 500.
    bool createFailed = false;
    const QString folder = vnUploadTargetFolder(gUploadDir, &createFailed);
    if (folder.isEmpty()) {
        if (!createFailed) {
            return forbidden();
        }
        vnDebugMsg(QStringLiteral(" -> Upload folder cannot be created: ") + gUploadDir);
        return plainAnswer(QStringLiteral("500 Internal Server Error"),
                           QStringLiteral("The upload folder cannot be created."));
    }
    // An existing name (or a link) is never replaced: the answer cannot tell another name.
    const QString target = folder + FileName;
    // exists() follows links and is false for a link whose target is gone; the second test catches
    // that case.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return takenAnswer(FileName);
    const QByteArray& body = ARequest.Body();
    // Asked with the full body size before anything is written, so a refusal costs no disk space.
    const TVNUploadRoom room = vnUploadRoom(folder, body.size());
    if (room != TVNUploadRoom::Enough)
        return fullAnswer(room);
    // Written under a temporary name and renamed: no half-written file is ever seen by the name.
    TVNUploadFile file(folder);
    // Starting as Failed sends a failed write down the same 500 branch as a failed claim.
    TVNUploadFile::TClaim claim = TVNUploadFile::TClaim::Failed;
    if (file.Write(body.constData(), body.size()))
        claim = file.Claim(FileName);
    // Another upload can take the name between the first check and this claim, so the 409 is
    // needed here as well.
    if (claim == TVNUploadFile::TClaim::NameTaken)
        return takenAnswer(FileName);
    if (claim != TVNUploadFile::TClaim::Claimed) {
        vnDebugMsg(QStringLiteral(" -> Cannot save ") + target + QStringLiteral(": ") + file.ErrorString());
        return plainAnswer(QStringLiteral("500 Internal Server Error"),
                           QStringLiteral("The file could not be saved: ") + htmlText(FileName));
    }
    // Counted only once the file has its final name; the refused and failed uploads above return
    // before this.
    vnUploadCounted(body.size());
    return plainAnswer(QString(), vnUploadBinarySavedText());
}

namespace {

// One multipart upload. The first part named "file" (without regard to case) goes to a temporary
// file in its target folder as its bytes arrive; the end of the body checks the whole, names the
// file and answers. Fed the whole body at once or piece by piece as it streams in.
class TVNMultipartUpload
{
public:
    TVNMultipartUpload(const QString& ASubFolder, const QByteArray& ABoundary) : FSubFolder(ASubFolder)
    {
        // An exception from the decoder's setup is kept as the upload's error instead of leaving
        // the constructor, so the object exists and Finish can answer. The callbacks use FFile
        // unchecked, relying on TakePart to return true only once the file is open.
        Guard([&] {
            FDecoder = std::make_unique<TVNMultipartStream>(ABoundary);
            FDecoder->OnPart = [this](const TVNFormPart& APart) { return TakePart(APart); };
            FDecoder->OnData = [this](const char* AData, qsizetype ASize) {
                if (!FFile->Append(AData, ASize))
                    throw EVnFileWriteError(QStringLiteral("Cannot write file \"%1\". %2")
                                                .arg(FSent, FFile->ErrorString()).toStdString());
            };
            FDecoder->OnPartEnd = [this] {
                // Closing is checked too, because buffered bytes may fail only when they are
                // flushed.
                if (!FFile->Close())
                    throw EVnFileWriteError(QStringLiteral("Cannot write file \"%1\". %2")
                                                .arg(FSent, FFile->ErrorString()).toStdString());
            };
        });
    }

    // After the first error further bytes are dropped, so the rest of the body can still be read
    // from the connection.
    void Feed(const char* AData, qsizetype ASize)
    {
        if (FErrorClass.isEmpty())
            Guard([&] { FDecoder->Feed(AData, ASize); });
    }

    // The body is complete: stores the file and answers.
    TVNHttpAnswer Finish(const TVNHttpRequest& ARequest)
    {
        // Must come before the results are looked at: an error found at the end of the body also
        // discards the file, and then no name is claimed.
        if (FErrorClass.isEmpty())
            Guard([&] { FDecoder->Finish(); });
        QString storedName;
        QString storedPath;
        if (FErrorClass.isEmpty() && !FRefused && FFile && FFile->Size() > 0) {
            // Sizes are known only now, unlike on the raw road. This return skips the form's hint,
            // which stays as it was.
            if (const TVNUploadRoom room = vnUploadRoom(FFolder, FFile->Size()); room != TVNUploadRoom::Enough)
                return fullAnswer(room);
            Guard([&] {
                const QDateTime now = gUploadNow ? gUploadNow() : QDateTime::currentDateTime();
                const int random = gUploadRandom ? gUploadRandom() : int(QRandomGenerator::global()->bounded(1000));
                const QString generated = vnUploadStoredName(now, random, FSent);
                FNameForErrors = generated;
                storedName = claimFreeName(*FFile, generated, extensionOf(FSent), FNameForErrors);
                if (storedName.isEmpty())
                    vnDebugMsg(QStringLiteral(" -> No free file name for ") + generated);
                else
                    vnUploadCounted(FFile->Size());
                // Running out of names is no error: both texts stay empty and the page gets the
                // normal answer with an empty "file".
                storedPath = storedName.isEmpty() ? QString() : FFolder + storedName;
            });
        }
        // Errors go before the refusal, so a body that is refused and also malformed gets the
        // error page, not the 403.
        if (!FErrorClass.isEmpty())
            return errorPageAnswer(FNameForErrors, FErrorClass, FErrorMessage);
        if (FRefused) {
            vnDebugMsg(QStringLiteral(" -> Upload folder refused: ") + FSubFolder);
            return forbidden();
        }
        // Stays empty when the part, its name or its content is missing; the answer is still a
        // normal one. The order of the tests matters: FFile may be dereferenced only after the
        // first two, because it is null without a named file part.
        QString sentName;
        if (!FFound)
            vnDebugMsg(QStringLiteral(" -> Missing file"));
        else if (FSent.isEmpty())
            vnDebugMsg(QStringLiteral(" -> Missing file name"));
        else if (FFile->Size() == 0)
            vnDebugMsg(QStringLiteral(" -> Empty file"));
        else
            sentName = FSent;
        return storedAnswer(ARequest, sentName, storedName, storedPath);
    }

private:
    // Errors of decoding and of the file end the upload; the answer waits for the body's end.
    template <class F>
    void Guard(F&& AStep)
    {
        // The special classes must stand before std::exception, which would otherwise catch them
        // all and show "Exception" on the page.
        try {
            AStep();
        } catch (const EVnFormDataError& e) {
            Failed(QStringLiteral("EVnFormDataError"), e.what());
        } catch (const EVnFileCreateError& e) {
            Failed(QStringLiteral("EVnFileCreateError"), e.what());
        } catch (const EVnFileWriteError& e) {
            Failed(QStringLiteral("EVnFileWriteError"), e.what());
        } catch (const std::exception& e) {
            Failed(QStringLiteral("Exception"), e.what());
        }
    }

    void Failed(const QString& AClass, const char* AMessage)
    {
        // A non-empty class is the mark of failure that Feed and Finish test. The message is read
        // as UTF-8 because toStdString() wrote it so.
        FErrorClass = AClass;
        FErrorMessage = QString::fromUtf8(AMessage);
        FFile.reset();  // the temporary file goes
    }

    bool TakePart(const TVNFormPart& APart)
    {
        // True asks the decoder for this part's data, false skips it. FFound is set before the
        // other checks, so a first file part without a name still uses up the turn and a later one
        // is ignored.
        if (FFound || APart.Name.compare(QLatin1String("File"), Qt::CaseInsensitive) != 0)
            return false;
        FFound = true;
        FSent = vnUploadLastComponent(APart.FileName);
        FNameForErrors = FSent;
        if (FSent.isEmpty())
            return false;
        bool createFailed = false;
        // The folder is looked up only when a file part arrives, so a body without one never gets
        // this far. As on the raw road, the flag separates a refusal from a failure to create.
        FFolder = vnUploadTargetFolder(FSubFolder, &createFailed);
        if (FFolder.isEmpty() && !createFailed) {
            FRefused = true;
            return false;
        }
        if (FFolder.isEmpty())
            throw EVnFileCreateError(QStringLiteral("Cannot create folder \"%1\"").arg(FSubFolder).toStdString());
        // The temporary file is made in the target folder itself, where it later gets its name.
        FFile = std::make_unique<TVNUploadFile>(FFolder);
        if (!FFile->Open())
            throw EVnFileCreateError(QStringLiteral("Cannot create file in \"%1\". %2")
                                         .arg(FSubFolder, FFile->ErrorString()).toStdString());
        return true;
    }

    // Notes the upload in the hint of the form named by "clientid" and answers.
    static TVNHttpAnswer storedAnswer(const TVNHttpRequest& ARequest, const QString& ASent,
                                      const QString& AStored, const QString& AStoredPath)
    {
        bool idOk = false;
        // A missing or non-numeric "clientid" becomes -1. Without a live form only the note is
        // skipped; the stored file and the answer remain.
        qint64 clientId = headerByPrefix(ARequest, QStringLiteral("clientid")).toLongLong(&idOk);
        if (!idOk)
            clientId = -1;
        if (TCustomForm* form = vnFindForm(clientId))
            noteInHint(form, ASent, AStored);
        else
            vnDebugMsg(QStringLiteral(" -> Upload without a live form: ") + QString::number(clientId));

        TJson answer = TJson::object();
        answer["m"] = "update";
        answer["o"] = vnProtocol::UploadAnswerScript;
        // The page gets folder and name together, while the hint holds the name alone. Both are
        // empty when nothing was stored.
        answer["file"] = vnU8(vnEscape(AStoredPath));
        answer["source"] = vnU8(vnEscape(ASent));
        return plainAnswer(QString(), vnJsonToText(answer));
    }

    // The folder as requested, used in messages; FFolder is the resolved one, to which the file
    // name is appended directly.
    QString FSubFolder;
    std::unique_ptr<TVNMultipartStream> FDecoder;
    bool FFound = false;    // the file part was seen
    bool FRefused = false;  // its folder, links followed, may not take uploads
    QString FSent;          // the name the browser sent, last component
    QString FFolder;
    // Follows the upload's progress: first the sent name, then the generated one, then the
    // numbered one being tried.
    QString FNameForErrors;
    // Null until TakePart opens the file and again after Failed.
    std::unique_ptr<TVNUploadFile> FFile;
    // Empty as long as no step has failed.
    QString FErrorClass;
    QString FErrorMessage;
};

// The sub-folder of a multipart upload; empty (with a log line) when it may never take uploads.
QString multipartSubFolder(const TVNHttpRequest& ARequest)
{
    // A "destdir" of "docs" gives "docs/"; a missing or empty one gives the configured folder.
    // This judges the requested text before any body byte is decoded, and TakePart checks the real
    // folder later.
    const QString destDir = headerByPrefix(ARequest, QStringLiteral("destdir"));
    const QString subFolder = destDir.isEmpty() ? gUploadDir : destDir + QLatin1Char('/');
    const QString refusal = vnUploadFolderRefusal(subFolder);
    if (refusal.isEmpty())
        return subFolder;
    vnDebugMsg(QStringLiteral(" -> Upload folder refused: ") + subFolder + QStringLiteral(": ") + refusal);
    return QString();
}

QByteArray boundaryOf(const TVNHttpRequest& ARequest)
{
    return vnMultipartBoundary(ARequest.ContentType.toUtf8());
}

// Uploads being received piece by piece, by connection.
struct TStreamEntry
{
    // Held by pointer so that the upload keeps its address: the decoder's callbacks captured its
    // this pointer.
    std::unique_ptr<TVNMultipartUpload> upload;
    QMetaObject::Connection gone;
    TVNHttpRequest request;  // its head: the answer reads "clientid"
    qint64 received = 0;     // body bytes fed so far
};
// The connection is only a key and is not owned. Its entry goes when it is destroyed, so a new
// connection at the same address finds nothing old.
std::unordered_map<TVNHttpConnection*, TStreamEntry> gStreams;

void dropStream(TVNHttpConnection* ACnx)
{
    const auto it = gStreams.find(ACnx);
    if (it == gStreams.end())
        return;
    // Without this, each upload on a kept connection would leave one more handler behind, and an
    // old one would still act on the entry of a later upload.
    QObject::disconnect(it->second.gone);
    gStreams.erase(it);
}

} // namespace

TVNHttpAnswer ProcessPosteData_FileUploadMultipartFormData(const TVNHttpRequest& ARequest, const QString& AFileName)
{
    // Multipart files get generated names, so a name in the path is refused.
    if (!AFileName.isEmpty())
        return forbidden();
    const QString subFolder = multipartSubFolder(ARequest);
    if (subFolder.isEmpty())
        return forbidden();
    TVNMultipartUpload upload(subFolder, boundaryOf(ARequest));
    upload.Feed(ARequest.Body().constData(), ARequest.Body().size());
    return upload.Finish(ARequest);
}

// Returns true when the body is to be fed through vnUploadStreamData, false when the request is
// not taken for streaming. A stream left from an earlier request on this connection is dropped
// first.
bool vnUploadStreamBegin(TVNHttpConnection* ClientCnx, const TVNHttpRequest& ARequest)
{
    dropStream(ClientCnx);
    if (!ARequest.ContentType.contains(QLatin1String("multipart/form-data"))
        || !vnUploadRequestFileName(ARequest.RawPath).isEmpty())
        return false;
    const QString subFolder = multipartSubFolder(ARequest);
    if (subFolder.isEmpty())
        return false;  // answered 403 once the body is in, as before
    TStreamEntry& entry = gStreams[ClientCnx];
    entry.upload = std::make_unique<TVNMultipartUpload>(subFolder, boundaryOf(ARequest));
    // The handler uses the pointer only as a key, since the object is already being destroyed.
    // Erasing the entry also ends the unfinished upload.
    entry.gone = QObject::connect(ClientCnx, &QObject::destroyed, [ClientCnx] { gStreams.erase(ClientCnx); });
    entry.request = ARequest;
    entry.received = 0;
    return true;
}

// The cast only fits the map's key type; the connection is not touched.
bool vnUploadStreaming(const TVNHttpConnection* ClientCnx)
{
    return gStreams.count(const_cast<TVNHttpConnection*>(ClientCnx)) != 0;
}

// Call it again whenever data arrives. No value means that the body is incomplete or that no
// stream is open here; the answer comes once, with the last byte.
std::optional<TVNHttpAnswer> vnUploadStreamData(TVNHttpConnection* ClientCnx)
{
    const auto it = gStreams.find(ClientCnx);
    if (it == gStreams.end())
        return std::nullopt;
    TStreamEntry& entry = it->second;
    const qint64 length = entry.request.Facts.ContentLength;
    // One buffer serves all connections: each chunk is handed to Feed before the next is received,
    // and nothing stays in it between calls.
    static QByteArray chunk(64 * 1024, Qt::Uninitialized);
    while (entry.received < length) {
        // Never asks for more than the body still lacks, so bytes after it stay unread. A length
        // of 150000 takes at least three reads, of 65536, 65536 and 18928 bytes.
        const qint64 received = ClientCnx->Receive(chunk.data(), qMin<qint64>(length - entry.received, chunk.size()));
        // Nothing to read at the moment: the entry keeps its count and the next call goes on from
        // there.
        if (received <= 0)
            break;
        entry.received += received;
        entry.upload->Feed(chunk.constData(), received);
    }
    if (entry.received < length)
        return std::nullopt;
    // Upload and request are moved out first, because dropStream destroys the entry and both are
    // needed for Finish. The connection is told only after that, so it no longer counts as
    // streaming when it goes on.
    const std::unique_ptr<TVNMultipartUpload> done = std::move(entry.upload);
    const TVNHttpRequest request = std::move(entry.request);
    dropStream(ClientCnx);
    ClientCnx->PostedDataReceived();
    return done->Finish(request);
}
