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
#include <QSaveFile>

#include <stdexcept>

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

// The sub-folder as clean relative parts; false when it would leave the program folder.
bool relativeParts(const QString& ASubFolder, QStringList& AParts)
{
    QString rel = ASubFolder;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rel.startsWith(QLatin1Char('/')) || rel.contains(QLatin1Char(':')) || rel.contains(QChar(0)))
        return false;
    AParts.clear();
    for (const QString& part : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return false;
        if (part != QLatin1String("."))
            AParts.append(part);
    }
    return true;
}

bool insideRoot(const QString& APath, const QString& ACanonicalRoot)
{
    const QString real = QFileInfo(APath).canonicalFilePath();
    return !real.isEmpty() && (real == ACanonicalRoot || real.startsWith(ACanonicalRoot + QLatin1Char('/')));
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

// Creates the first free name in AFolder and writes AData into it; returns the name, or an empty
// text when every numbered name is taken.
QString saveUnderFreeName(const QString& AFolder, const QString& AStoredName, const QString& AExtension,
                          const QByteArray& AData, QString& ANameInUse)
{
    const QString base = AStoredName.left(AStoredName.size() - AExtension.size());
    for (int n = 0; n <= kMaxNumberedNames; ++n) {
        const QString name = n == 0 ? AStoredName
                                    : base + QStringLiteral("___") + QString::number(n) + AExtension;
        ANameInUse = name;
        QFile file(AFolder + name);
        // NewOnly never opens an existing file (nor follows a link someone left there).
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(AFolder + name) || QFileInfo(AFolder + name).isSymLink())
                continue;
            throw EVnFileCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                         .arg(name, file.errorString()).toStdString());
        }
        if (file.write(AData) != AData.size() || !file.flush()) {
            const QString reason = file.errorString();
            file.close();
            file.remove();
            throw EVnFileWriteError(QStringLiteral("Cannot write file \"%1\". %2")
                                        .arg(name, reason).toStdString());
        }
        file.close();
        return name;
    }
    return QString();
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

QString vnUploadTargetFolder(const QString& ASubFolder, bool* ACreateFailed)
{
    if (ACreateFailed)
        *ACreateFailed = false;
    QStringList parts;
    if (!relativeParts(ASubFolder, parts))
        return QString();
    QString folder = gAppDir.endsWith(QLatin1Char('/')) ? gAppDir : gAppDir + QLatin1Char('/');
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) {
        if (ACreateFailed)
            *ACreateFailed = true;
        return QString();
    }
    // One level at a time, so that nothing is created behind a link that leads out.
    for (const QString& part : parts) {
        folder += part + QLatin1Char('/');
        // The parent is known to be inside: a failed mkdir is a creation failure.
        if (!QFileInfo::exists(folder) && !QDir().mkdir(folder)) {
            if (ACreateFailed)
                *ACreateFailed = true;
            return QString();
        }
        if (!insideRoot(folder, root))
            return QString();
        if (!QFileInfo(folder).isDir()) {
            if (ACreateFailed)
                *ACreateFailed = true;
            return QString();
        }
    }
    return folder;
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
    const QString target = folder + FileName;
    if (QFileInfo(target).isSymLink()) {
        ClientCnx->Answer403();
        return;
    }
    // Written beside the old file and renamed over it: a failed write keeps the old file.
    QSaveFile file(target);
    const bool saved = file.open(QIODevice::WriteOnly)
        && file.write(ClientCnx->FPostedRawData.constData(), ClientCnx->FDataLen) == ClientCnx->FDataLen
        && file.commit();
    if (!saved) {
        log(QStringLiteral(" -> Cannot save ") + target + QStringLiteral(": ") + file.errorString());
        answerPlain(ClientCnx, QStringLiteral("500 Internal Server Error"),
                    QStringLiteral("The file could not be saved: ") + htmlText(FileName));
        return;
    }
    answerPlain(ClientCnx, QString(), vnUploadBinarySavedText());
}

void ProcessPosteData_FileUploadMultipartFormData(TVNHttpConnection* ClientCnx, const QString& AFileName)
{
    if (!AFileName.isEmpty()) {
        ClientCnx->Answer403();
        return;
    }
    const QString destDir = headerByPrefix(ClientCnx, QStringLiteral("destdir"));
    const QString subFolder = destDir.isEmpty() ? gUploadDir : destDir + QLatin1Char('/');
    QStringList checkedParts;
    if (!relativeParts(subFolder, checkedParts)) {
        log(QStringLiteral(" -> Upload folder refused: ") + subFolder);
        ClientCnx->Answer403();
        return;
    }

    QString sentName;
    QString storedName;
    QString storedPath;
    QString nameForErrors;
    try {
        // A view of the collected body, not a copy: uploads can be large.
        const QByteArray body = QByteArray::fromRawData(ClientCnx->FPostedRawData.constData(), ClientCnx->FDataLen);
        const std::vector<TVNFormPart> parts =
            vnDecodeMultipart(body, vnMultipartBoundary(ClientCnx->RequestContentType().toUtf8()));
        const TVNFormPart* filePart = nullptr;
        for (const TVNFormPart& part : parts)
            if (part.Name.compare(QLatin1String("File"), Qt::CaseInsensitive) == 0) {
                filePart = &part;
                break;
            }
        const QString sent = filePart ? vnUploadLastComponent(filePart->FileName) : QString();
        nameForErrors = sent;
        if (!filePart) {
            log(QStringLiteral(" -> Missing file"));
        } else if (sent.isEmpty()) {
            log(QStringLiteral(" -> Missing file name"));
        } else if (filePart->Data.isEmpty()) {
            log(QStringLiteral(" -> Empty file"));
        } else {
            bool createFailed = false;
            const QString folder = vnUploadTargetFolder(subFolder, &createFailed);
            if (folder.isEmpty() && !createFailed) {
                log(QStringLiteral(" -> Upload folder refused: ") + subFolder);
                ClientCnx->Answer403();
                return;
            }
            if (folder.isEmpty())
                throw EVnFileCreateError(QStringLiteral("Cannot create folder \"%1\"").arg(subFolder).toStdString());
            const QDateTime now = gUploadNow ? gUploadNow() : QDateTime::currentDateTime();
            const int random = gUploadRandom ? gUploadRandom() : int(QRandomGenerator::global()->bounded(1000));
            const QString generated = vnUploadStoredName(now, random, sent);
            nameForErrors = generated;
            const QString stored = saveUnderFreeName(folder, generated, extensionOf(sent), filePart->Data,
                                                     nameForErrors);
            if (stored.isEmpty())
                log(QStringLiteral(" -> No free file name for ") + generated);
            sentName = sent;
            storedName = stored;
            storedPath = stored.isEmpty() ? QString() : folder + stored;
        }
    } catch (const EVnFormDataError& e) {
        answerErrorPage(ClientCnx, nameForErrors, QStringLiteral("EVnFormDataError"), QString::fromUtf8(e.what()));
        return;
    } catch (const EVnFileCreateError& e) {
        answerErrorPage(ClientCnx, nameForErrors, QStringLiteral("EVnFileCreateError"), QString::fromUtf8(e.what()));
        return;
    } catch (const EVnFileWriteError& e) {
        answerErrorPage(ClientCnx, nameForErrors, QStringLiteral("EVnFileWriteError"), QString::fromUtf8(e.what()));
        return;
    } catch (const std::exception& e) {
        answerErrorPage(ClientCnx, nameForErrors, QStringLiteral("Exception"), QString::fromUtf8(e.what()));
        return;
    }

    bool idOk = false;
    qint64 clientId = headerByPrefix(ClientCnx, QStringLiteral("clientid")).toLongLong(&idOk);
    if (!idOk)
        clientId = -1;
    if (TCustomForm* form = vnFindForm(clientId))
        noteInHint(form, sentName, storedName);
    else
        log(QStringLiteral(" -> Upload without a live form: ") + QString::number(clientId));

    TJson answer = TJson::object();
    answer["m"] = "update";
    answer["o"] = "console.log(\"ok\");";
    answer["file"] = vnU8(vnEscape(storedPath));
    answer["source"] = vnU8(vnEscape(sentName));
    answerPlain(ClientCnx, QString(), vnJsonToText(answer));
}
