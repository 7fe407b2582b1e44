#include "vnFileUpload.h"

#include "vnHttpConnection.h"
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

void log(const QString& AText)
{
    vnDebugMsg(AText);
}

QString htmlText(const QString& AText)
{
    return AText.toHtmlEscaped();
}

void answerPlain(TVNHttpConnection* ACnx, const QString& AStatus, const QString& ABody)
{
    THttpGetFlag flags = hgWillSendMySelf;
    ACnx->AnswerString(flags, AStatus, QString(), QString(), ABody);
}

// Step 6's page. Sent with status 500, so that the page's upload control sees the failure.
void answerErrorPage(TVNHttpConnection* ACnx, const QString& AFileName, const QString& AClass,
                     const QString& AMessage)
{
    log(QStringLiteral(" -> Upload failed: ") + AClass + QStringLiteral(": ") + AMessage);
    const QString page = QStringLiteral("<HTML><HEAD><TITLE>ICS WebServer Upload Demo Error</TITLE></HEAD>\r\n"
                                        "<BODY><H2>ERROR:</H2>\r\n<P>Filename = &quot;")
        + htmlText(AFileName) + QStringLiteral("&quot;</P>") + QStringLiteral("<P>") + htmlText(AClass)
        + QStringLiteral(": ") + htmlText(AMessage) + QStringLiteral("</P>")
        + QStringLiteral("<A HREF=\"/formupload.html\">More file upload</A><BR>")
        + QStringLiteral("<A HREF=\"/demo.html\">Back to demo menu</A><BR>") + QStringLiteral("</BODY>")
        + QStringLiteral("</HTML>");
    answerPlain(ACnx, QStringLiteral("500 Internal Server Error"), page);
}

// A raw body to a name that is taken: nothing is replaced.
void answerTaken(TVNHttpConnection* ACnx, const QString& AName)
{
    log(QStringLiteral(" -> Upload refused, the name is taken: ") + AName);
    answerPlain(ACnx, QStringLiteral("409 Conflict"),
                QStringLiteral("A file of this name exists already; nothing was stored: ") + htmlText(AName));
}

// The value of the first header line whose first characters are exactly APrefix.
QString headerByPrefix(const TVNHttpConnection* ACnx, const QString& APrefix)
{
    const QStringList lines = ACnx->RequestHeaderLines();
    for (const QString& line : lines) {
        if (!line.startsWith(APrefix, Qt::CaseSensitive))
            continue;
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        return colon < 0 ? QString() : line.mid(colon + 1).trimmed();
    }
    return QString();
}

QString extensionOf(const QString& AName)
{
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
    const QString base = AStoredName.left(AStoredName.size() - AExtension.size());
    for (int n = 0; n <= kMaxNumberedNames; ++n) {
        const QString name = n == 0 ? AStoredName
                                    : base + QStringLiteral("___") + QString::number(n) + AExtension;
        ANameInUse = name;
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
void answerFull(TVNHttpConnection* ACnx, TVNUploadRoom AWhy)
{
    const QString text = AWhy == TVNUploadRoom::OverQuota
        ? QStringLiteral("The upload area is full (upload_quota_mb); nothing was stored.")
        : QStringLiteral("The upload area holds as many files as allowed (max_upload_files); nothing was stored.");
    log(QStringLiteral(" -> Upload refused: ") + text);
    answerPlain(ACnx, QStringLiteral("507 Insufficient Storage"), text);
}

// Notes the upload in the form's hint document.
void noteInHint(TCustomForm* AForm, const QString& ASentName, const QString& AStoredName)
{
    TJson doc = vnHintDoc(AForm);
    vnJsonMember(doc, "__uploadsource") = vnU8(ASentName);
    vnJsonMember(doc, "__upload") = vnU8(AStoredName);
    TJson& sources = vnJsonMember(doc, "__uploadsources");
    if (!sources.is_array())
        sources = TJson::array();
    sources.push_back(vnU8(ASentName));
    TJson& files = vnJsonMember(doc, "__uploadfiles");
    if (!files.is_array())
        files = TJson::array();
    files.push_back(vnU8(AStoredName));
    vnStoreHintDoc(AForm, doc);  // past max_hint_kb the old notes stay
}

} // namespace

QString vnUploadRequestFileName(const QString& APath)
{
    const QByteArray raw = APath.mid(9).toUtf8();
    const QByteArray bytes =
        vnPercentDecode(std::string_view(raw.constData(), size_t(raw.size())), true);
    return QString::fromUtf8(bytes);
}

QString vnUploadStoredName(const QDateTime& ANow, int ARandom, const QString& ASentName)
{
    return ANow.toString(QStringLiteral("yyyyMMdd_HHmmsszzz_"))
        + QStringLiteral("%1").arg(ARandom, 3, 10, QLatin1Char('0')) + extensionOf(ASentName);
}

QString vnUploadLastComponent(const QString& AName)
{
    const qsizetype cut = qMax(AName.lastIndexOf(QLatin1Char('/')), AName.lastIndexOf(QLatin1Char('\\')));
    return AName.mid(cut + 1);
}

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

void ProcessPostedData_FileUpload(TVNHttpConnection* ClientCnx)
{
    const QString fileName = vnUploadRequestFileName(ClientCnx->Path());
    const QString contentType = ClientCnx->RequestContentType();
    if (contentType.contains(QLatin1String("multipart/form-data")))
        ProcessPosteData_FileUploadMultipartFormData(ClientCnx, fileName);
    else if (contentType.compare(QLatin1String("application/binary"), Qt::CaseInsensitive) == 0)
        ProcessPosteData_FileUploadBinaryData(ClientCnx, fileName);
    else
        ClientCnx->Answer403();
}

void ProcessPosteData_FileUploadBinaryData(TVNHttpConnection* ClientCnx, const QString& FileName)
{
    if (FileName.contains(QLatin1Char('/')) || FileName.contains(QLatin1Char('\\'))
        || FileName.contains(QLatin1Char(':')) || FileName.contains(QChar(0)) || FileName.isEmpty()
        || FileName == QLatin1String(".") || FileName == QLatin1String("..")) {
        ClientCnx->Answer403();
        return;
    }
    bool createFailed = false;
    const QString folder = vnUploadTargetFolder(gUploadDir, &createFailed);
    if (folder.isEmpty()) {
        if (!createFailed) {
            ClientCnx->Answer403();
            return;
        }
        log(QStringLiteral(" -> Upload folder cannot be created: ") + gUploadDir);
        answerPlain(ClientCnx, QStringLiteral("500 Internal Server Error"),
                    QStringLiteral("The upload folder cannot be created."));
        return;
    }
    // An existing name (or a link) is never replaced: the answer cannot tell another name.
    const QString target = folder + FileName;
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        answerTaken(ClientCnx, FileName);
        return;
    }
    const TVNUploadRoom room = vnUploadRoom(folder, ClientCnx->FDataLen);
    if (room != TVNUploadRoom::Enough) {
        answerFull(ClientCnx, room);
        return;
    }
    // Written under a temporary name and renamed: no half-written file is ever seen by the name.
    TVNUploadFile file(folder);
    TVNUploadFile::TClaim claim = TVNUploadFile::TClaim::Failed;
    if (file.Write(ClientCnx->FPostedRawData.constData(), ClientCnx->FDataLen))
        claim = file.Claim(FileName);
    if (claim == TVNUploadFile::TClaim::NameTaken) {
        answerTaken(ClientCnx, FileName);
        return;
    }
    if (claim != TVNUploadFile::TClaim::Claimed) {
        log(QStringLiteral(" -> Cannot save ") + target + QStringLiteral(": ") + file.ErrorString());
        answerPlain(ClientCnx, QStringLiteral("500 Internal Server Error"),
                    QStringLiteral("The file could not be saved: ") + htmlText(FileName));
        return;
    }
    vnUploadCounted(ClientCnx->FDataLen);
    answerPlain(ClientCnx, QString(), vnUploadBinarySavedText());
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
        Guard([&] {
            FDecoder = std::make_unique<TVNMultipartStream>(ABoundary);
            FDecoder->OnPart = [this](const TVNFormPart& APart) { return TakePart(APart); };
            FDecoder->OnData = [this](const char* AData, qsizetype ASize) {
                if (!FFile->Append(AData, ASize))
                    throw EVnFileWriteError(QStringLiteral("Cannot write file \"%1\". %2")
                                                .arg(FSent, FFile->ErrorString()).toStdString());
            };
            FDecoder->OnPartEnd = [this] {
                if (!FFile->Close())
                    throw EVnFileWriteError(QStringLiteral("Cannot write file \"%1\". %2")
                                                .arg(FSent, FFile->ErrorString()).toStdString());
            };
        });
    }

    void Feed(const char* AData, qsizetype ASize)
    {
        if (FErrorClass.isEmpty())
            Guard([&] { FDecoder->Feed(AData, ASize); });
    }

    // The body is complete: stores the file and answers.
    void Finish(TVNHttpConnection* ACnx)
    {
        if (FErrorClass.isEmpty())
            Guard([&] { FDecoder->Finish(); });
        QString storedName;
        QString storedPath;
        if (FErrorClass.isEmpty() && !FRefused && FFile && FFile->Size() > 0) {
            if (const TVNUploadRoom room = vnUploadRoom(FFolder, FFile->Size()); room != TVNUploadRoom::Enough) {
                answerFull(ACnx, room);
                return;
            }
            Guard([&] {
                const QDateTime now = gUploadNow ? gUploadNow() : QDateTime::currentDateTime();
                const int random = gUploadRandom ? gUploadRandom() : int(QRandomGenerator::global()->bounded(1000));
                const QString generated = vnUploadStoredName(now, random, FSent);
                FNameForErrors = generated;
                storedName = claimFreeName(*FFile, generated, extensionOf(FSent), FNameForErrors);
                if (storedName.isEmpty())
                    log(QStringLiteral(" -> No free file name for ") + generated);
                else
                    vnUploadCounted(FFile->Size());
                storedPath = storedName.isEmpty() ? QString() : FFolder + storedName;
            });
        }
        if (!FErrorClass.isEmpty()) {
            answerErrorPage(ACnx, FNameForErrors, FErrorClass, FErrorMessage);
            return;
        }
        if (FRefused) {
            log(QStringLiteral(" -> Upload folder refused: ") + FSubFolder);
            ACnx->Answer403();
            return;
        }
        QString sentName;
        if (!FFound)
            log(QStringLiteral(" -> Missing file"));
        else if (FSent.isEmpty())
            log(QStringLiteral(" -> Missing file name"));
        else if (FFile->Size() == 0)
            log(QStringLiteral(" -> Empty file"));
        else
            sentName = FSent;
        answerStored(ACnx, sentName, storedName, storedPath);
    }

private:
    // Errors of decoding and of the file end the upload; the answer waits for the body's end.
    template <class F>
    void Guard(F&& AStep)
    {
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
        FErrorClass = AClass;
        FErrorMessage = QString::fromUtf8(AMessage);
        FFile.reset();  // the temporary file goes
    }

    bool TakePart(const TVNFormPart& APart)
    {
        if (FFound || APart.Name.compare(QLatin1String("File"), Qt::CaseInsensitive) != 0)
            return false;
        FFound = true;
        FSent = vnUploadLastComponent(APart.FileName);
        FNameForErrors = FSent;
        if (FSent.isEmpty())
            return false;
        bool createFailed = false;
        FFolder = vnUploadTargetFolder(FSubFolder, &createFailed);
        if (FFolder.isEmpty() && !createFailed) {
            FRefused = true;
            return false;
        }
        if (FFolder.isEmpty())
            throw EVnFileCreateError(QStringLiteral("Cannot create folder \"%1\"").arg(FSubFolder).toStdString());
        FFile = std::make_unique<TVNUploadFile>(FFolder);
        if (!FFile->Open())
            throw EVnFileCreateError(QStringLiteral("Cannot create file in \"%1\". %2")
                                         .arg(FSubFolder, FFile->ErrorString()).toStdString());
        return true;
    }

    // Notes the upload in the hint of the form named by "clientid" and answers.
    static void answerStored(TVNHttpConnection* ACnx, const QString& ASent, const QString& AStored,
                             const QString& AStoredPath)
    {
        bool idOk = false;
        qint64 clientId = headerByPrefix(ACnx, QStringLiteral("clientid")).toLongLong(&idOk);
        if (!idOk)
            clientId = -1;
        if (TCustomForm* form = vnFindForm(clientId))
            noteInHint(form, ASent, AStored);
        else
            log(QStringLiteral(" -> Upload without a live form: ") + QString::number(clientId));

        TJson answer = TJson::object();
        answer["m"] = "update";
        answer["o"] = "console.log(\"ok\");";
        answer["file"] = vnU8(vnEscape(AStoredPath));
        answer["source"] = vnU8(vnEscape(ASent));
        answerPlain(ACnx, QString(), vnJsonToText(answer));
    }

    QString FSubFolder;
    std::unique_ptr<TVNMultipartStream> FDecoder;
    bool FFound = false;    // the file part was seen
    bool FRefused = false;  // its folder, links followed, may not take uploads
    QString FSent;          // the name the browser sent, last component
    QString FFolder;
    QString FNameForErrors;
    std::unique_ptr<TVNUploadFile> FFile;
    QString FErrorClass;
    QString FErrorMessage;
};

// The sub-folder of a multipart upload; empty (with a log line) when it may never take uploads.
QString multipartSubFolder(const TVNHttpConnection* ACnx)
{
    const QString destDir = headerByPrefix(ACnx, QStringLiteral("destdir"));
    const QString subFolder = destDir.isEmpty() ? gUploadDir : destDir + QLatin1Char('/');
    const QString refusal = vnUploadFolderRefusal(subFolder);
    if (refusal.isEmpty())
        return subFolder;
    log(QStringLiteral(" -> Upload folder refused: ") + subFolder + QStringLiteral(": ") + refusal);
    return QString();
}

QByteArray boundaryOf(const TVNHttpConnection* ACnx)
{
    return vnMultipartBoundary(ACnx->RequestContentType().toUtf8());
}

// Uploads being received piece by piece, by connection.
struct TStreamEntry
{
    std::unique_ptr<TVNMultipartUpload> upload;
    QMetaObject::Connection gone;
};
std::unordered_map<TVNHttpConnection*, TStreamEntry> gStreams;

void dropStream(TVNHttpConnection* ACnx)
{
    const auto it = gStreams.find(ACnx);
    if (it == gStreams.end())
        return;
    QObject::disconnect(it->second.gone);
    gStreams.erase(it);
}

} // namespace

void ProcessPosteData_FileUploadMultipartFormData(TVNHttpConnection* ClientCnx, const QString& AFileName)
{
    if (!AFileName.isEmpty()) {
        ClientCnx->Answer403();
        return;
    }
    const QString subFolder = multipartSubFolder(ClientCnx);
    if (subFolder.isEmpty()) {
        ClientCnx->Answer403();
        return;
    }
    TVNMultipartUpload upload(subFolder, boundaryOf(ClientCnx));
    upload.Feed(ClientCnx->FPostedRawData.constData(), ClientCnx->FDataLen);
    upload.Finish(ClientCnx);
}

bool vnUploadStreamBegin(TVNHttpConnection* ClientCnx)
{
    dropStream(ClientCnx);
    if (!ClientCnx->RequestContentType().contains(QLatin1String("multipart/form-data"))
        || !vnUploadRequestFileName(ClientCnx->Path()).isEmpty())
        return false;
    const QString subFolder = multipartSubFolder(ClientCnx);
    if (subFolder.isEmpty())
        return false;  // answered 403 once the body is in, as before
    TStreamEntry& entry = gStreams[ClientCnx];
    entry.upload = std::make_unique<TVNMultipartUpload>(subFolder, boundaryOf(ClientCnx));
    entry.gone = QObject::connect(ClientCnx, &QObject::destroyed, [ClientCnx] { gStreams.erase(ClientCnx); });
    ClientCnx->FPostedRawData = QByteArray();
    ClientCnx->FDataLen = 0;
    return true;
}

bool vnUploadStreaming(const TVNHttpConnection* ClientCnx)
{
    return gStreams.count(const_cast<TVNHttpConnection*>(ClientCnx)) != 0;
}

void vnUploadStreamData(TVNHttpConnection* ClientCnx)
{
    const auto it = gStreams.find(ClientCnx);
    if (it == gStreams.end())
        return;
    TVNMultipartUpload* upload = it->second.upload.get();
    const qint64 length = ClientCnx->RequestContentLength();
    static QByteArray chunk(64 * 1024, Qt::Uninitialized);
    while (ClientCnx->FDataLen < length) {
        const qint64 received = ClientCnx->Receive(chunk.data(), qMin<qint64>(length - ClientCnx->FDataLen, chunk.size()));
        if (received <= 0)
            break;
        ClientCnx->FDataLen += int(received);
        upload->Feed(chunk.constData(), received);
    }
    if (ClientCnx->FDataLen < length)
        return;
    const std::unique_ptr<TVNMultipartUpload> done = std::move(it->second.upload);
    dropStream(ClientCnx);
    ClientCnx->PostedDataReceived();
    done->Finish(ClientCnx);
}
