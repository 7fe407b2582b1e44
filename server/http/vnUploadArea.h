// The upload area: which folders a client may store files into, how files are claimed there
// without ever replacing one, how much the area may hold, and the answer headers that keep an
// uploaded file from running script in the site's origin when it is fetched back.
#pragma once

#include "vnSettings.h"

#include <QByteArray>
#include <QString>

// Limits of the upload area: gSettings.UploadQuotaMb and gSettings.MaxUploadFiles (0: none).

// Why a sub-folder of the program folder, as a client or the configuration names it ("\" counts
// as "/"), can never take uploads; empty when its name is acceptable. Refused: anything that
// leaves the program folder, the program folder itself, and the folders the server loads code
// from (apps, vcls, publics, lib and Qt's plug-in folders), whatever their letter case, and
// folders nested more than 16 levels deep.
QString vnUploadFolderRefusal(const QString& ASubFolder);

// The absolute folder (ending in "/") for such a sub-folder, created one level at a time. Each
// level is checked again with links followed, so nothing is ever created behind a link that leads
// out or into a code folder. Empty when refused, or when it cannot be created (*ACreateFailed).
QString vnUploadTargetFolder(const QString& ASubFolder, bool* ACreateFailed = nullptr);

// True for a name that multipart uploads generate ("20251230_153045123_042___1.png").
bool vnIsGeneratedUploadName(const QString& AFileName);

// Extra answer header lines (each after "\r\n") for a static file at its resolved path: for
// files in the upload folder or under a generated upload name, "nosniff", a sandboxing content
// security policy and, unless the type is passive (pictures, sound, video, plain text, PDF,
// JSON), "Content-Disposition: attachment". Empty for every other file.
QByteArray vnUploadServedHeaders(const QString& AResolvedPath, const QByteArray& AMimeType);

// A file being stored: written under a hidden temporary name in its folder, then given its name
// with a rename that never replaces an existing file. Dropped unless claimed.
class TVNUploadFile
{
public:
    explicit TVNUploadFile(const QString& AFolder);
    ~TVNUploadFile();
    TVNUploadFile(const TVNUploadFile&) = delete;
    TVNUploadFile& operator=(const TVNUploadFile&) = delete;

    enum class TClaim { Claimed, NameTaken, Failed };

    bool Write(const char* AData, qint64 ASize);   // Open, Append and Close in one
    bool Open();                                   // creates the temporary file
    bool Append(const char* AData, qint64 ASize);
    bool Close();                                  // flushes to disk
    TClaim Claim(const QString& AName);            // the name inside the folder, once closed
    qint64 Size() const { return FSize; }
    QString ErrorString() const { return FError; }

private:
    bool Fail(int AErrno);

    QString FFolder;
    QString FTempPath;
    QString FError;
    int FFd = -1;
    qint64 FSize = 0;
    bool FClaimed = false;
};

enum class TVNUploadRoom { Enough, OverQuota, OverFileCount };

// Whether ABytes more fit into the area when stored in AFolder (absolute, as from
// vnUploadTargetFolder). The area is the upload folder with everything below it, plus the
// generated-name files of every other folder an upload went to. Usage is counted once and kept up
// to date by vnUploadCounted; it is counted again when it would refuse (at most every few
// seconds) and every ten minutes, so files removed by others make room again.
TVNUploadRoom vnUploadRoom(const QString& AFolder, qint64 ABytes);
void vnUploadCounted(qint64 ABytes);
// Forgets the counted usage (the configuration or the program folder changed).
void vnUploadForgetUsage();
