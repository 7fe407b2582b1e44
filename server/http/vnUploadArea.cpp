#include "vnUploadArea.h"

#include "vnGlobals.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {

// Folders of the program folder whose files the server (or Qt, which also looks for plug-ins in
// the program folder) loads as code. Compared without regard to case, as module lookup is.
const char* const kCodeFolders[] = {
    "apps", "vcls", "publics", "lib",
    "platforms", "platformthemes", "platforminputcontexts", "imageformats", "iconengines", "styles",
    "sqldrivers", "generic", "tls", "networkinformation", "printsupport", "xcbglintegrations",
    "egldeviceintegrations"};

// Types a browser shows without running anything; every other type is offered as a download.
const char* const kPassiveTypes[] = {
    "image/png", "image/jpeg", "image/gif", "image/webp", "image/bmp", "image/x-icon",
    "image/vnd.microsoft.icon", "image/avif", "text/plain", "text/csv", "application/pdf",
    "application/json"};

// Levels of an upload folder: each is created and checked on its own.
constexpr int kMaxFolderDepth = 16;
// Remembered folders other than the upload folder; beyond this an upload into a new folder is
// refused like one over quota.
constexpr int kMaxCountedFolders = 4096;
// Usage is counted again after this long, and at most this often when it would refuse.
constexpr qint64 kRecountMs = 10 * 60 * 1000;
constexpr qint64 kRecountWhenFullMs = 2000;

bool isCodeFolderName(const QString& AName)
{
    for (const char* name : kCodeFolders)
        if (AName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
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

QString programFolder()
{
    return gAppDir.endsWith(QLatin1Char('/')) ? gAppDir : gAppDir + QLatin1Char('/');
}

bool within(const QString& APath, const QString& AFolder)
{
    return APath == AFolder || APath.startsWith(AFolder + QLatin1Char('/'));
}

// Where a folder really is (links followed) must be below the program folder, not the program
// folder itself, and in no code folder: neither by its first part nor inside where a code folder
// really lies (a code folder may itself be a link).
bool acceptableRealFolder(const QString& AFolder, const QString& ACanonicalRoot)
{
    const QString real = QFileInfo(AFolder).canonicalFilePath();
    if (real.isEmpty() || real == ACanonicalRoot || !within(real, ACanonicalRoot))
        return false;
    if (isCodeFolderName(real.mid(ACanonicalRoot.size() + 1).section(QLatin1Char('/'), 0, 0)))
        return false;
    for (const char* name : kCodeFolders) {
        const QString code = QFileInfo(ACanonicalRoot + QLatin1Char('/') + QLatin1String(name)).canonicalFilePath();
        if (!code.isEmpty() && within(real, code))
            return false;
    }
    return true;
}

QString canonicalUploadFolder()
{
    static QString key;
    static QString canonical;
    const QString folder = programFolder() + gUploadDir;
    if (folder != key || canonical.isEmpty()) {
        key = folder;
        canonical = gAppDir.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
    }
    return canonical;
}

bool renameWithoutReplacing(const QByteArray& AFrom, const QByteArray& ATo, int& AErrno)
{
    if (::renameat2(AT_FDCWD, AFrom.constData(), AT_FDCWD, ATo.constData(), RENAME_NOREPLACE) == 0)
        return true;
    AErrno = errno;
    if (AErrno != EINVAL && AErrno != ENOSYS)
        return false;
    // A file system without the flag: a hard link fails the same way on a taken name.
    if (::link(AFrom.constData(), ATo.constData()) != 0) {
        AErrno = errno;
        return false;
    }
    ::unlink(AFrom.constData());
    return true;
}

// --- usage of the area ---

struct TUsage
{
    qint64 bytes = 0;
    qint64 files = 0;
};

struct TUsageState
{
    QString uploadFolder;            // canonical; counted with everything below it
    QSet<QString> others;            // canonical folders outside it; generated names only
    TUsage usage;
    bool counted = false;
    QElapsedTimer since;
};

TUsageState& usageState()
{
    static TUsageState state;
    return state;
}

// Counts without following links; the iterator keeps its own list, it does not recurse.
TUsage countFolder(const QString& AFolder, bool ABelow)
{
    TUsage usage;
    if (AFolder.isEmpty())
        return usage;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                    ABelow ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (!ABelow && !vnIsGeneratedUploadName(info.fileName()))
            continue;
        usage.bytes += info.size();
        ++usage.files;
    }
    return usage;
}

void countAll(TUsageState& AState)
{
    AState.uploadFolder = canonicalUploadFolder();
    AState.usage = countFolder(AState.uploadFolder, true);
    for (const QString& folder : AState.others) {
        const TUsage more = countFolder(folder, false);
        AState.usage.bytes += more.bytes;
        AState.usage.files += more.files;
    }
    AState.counted = true;
    AState.since.start();
}

bool fits(const TUsage& AUsage, qint64 ABytes, TVNUploadRoom& AWhy)
{
    if (gSettings.UploadQuotaMb > 0 && AUsage.bytes + ABytes > qint64(gSettings.UploadQuotaMb) * 1048576) {
        AWhy = TVNUploadRoom::OverQuota;
        return false;
    }
    if (gSettings.MaxUploadFiles > 0 && AUsage.files + 1 > gSettings.MaxUploadFiles) {
        AWhy = TVNUploadRoom::OverFileCount;
        return false;
    }
    return true;
}

} // namespace

QString vnUploadFolderRefusal(const QString& ASubFolder)
{
    QStringList parts;
    if (!relativeParts(ASubFolder, parts))
        return QStringLiteral("it leaves the program folder");
    if (parts.isEmpty())
        return QStringLiteral("it is the program folder itself");
    if (isCodeFolderName(parts.first()))
        return QStringLiteral("the server loads code from it");
    if (parts.size() > kMaxFolderDepth)
        return QStringLiteral("it is nested too deep");
    return QString();
}

QString vnUploadTargetFolder(const QString& ASubFolder, bool* ACreateFailed)
{
    if (ACreateFailed)
        *ACreateFailed = false;
    QStringList parts;
    if (!vnUploadFolderRefusal(ASubFolder).isEmpty() || !relativeParts(ASubFolder, parts))
        return QString();
    QString folder = programFolder();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) {
        if (ACreateFailed)
            *ACreateFailed = true;
        return QString();
    }
    for (const QString& part : parts) {
        folder += part + QLatin1Char('/');
        // The parent was checked: a failed mkdir is a creation failure.
        if (!QFileInfo::exists(folder) && !QDir().mkdir(folder)) {
            if (ACreateFailed)
                *ACreateFailed = true;
            return QString();
        }
        if (!acceptableRealFolder(folder, root))
            return QString();
        if (!QFileInfo(folder).isDir()) {
            if (ACreateFailed)
                *ACreateFailed = true;
            return QString();
        }
    }
    return folder;
}

bool vnIsGeneratedUploadName(const QString& AFileName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{8}_\\d{9}_\\d{3}(___\\d{1,4})?(\\.[^/]*)?$"));
    return !AFileName.isEmpty() && AFileName[0].isDigit() && pattern.match(AFileName).hasMatch();
}

QByteArray vnUploadServedHeaders(const QString& AResolvedPath, const QByteArray& AMimeType)
{
    const QString upload = canonicalUploadFolder();
    const bool uploaded = (!upload.isEmpty() && AResolvedPath.startsWith(upload + QLatin1Char('/')))
        || vnIsGeneratedUploadName(AResolvedPath.section(QLatin1Char('/'), -1));
    if (!uploaded)
        return QByteArray();
    QByteArray lines = QByteArrayLiteral("\r\nX-Content-Type-Options: nosniff\r\nContent-Security-Policy: sandbox");
    const QByteArray type = AMimeType.toLower();
    bool passive = type.startsWith("audio/") || type.startsWith("video/");
    for (const char* known : kPassiveTypes)
        passive = passive || type == known;
    if (!passive)
        lines += QByteArrayLiteral("\r\nContent-Disposition: attachment");
    return lines;
}

// --- files being stored ---

TVNUploadFile::TVNUploadFile(const QString& AFolder) : FFolder(AFolder)
{
}

TVNUploadFile::~TVNUploadFile()
{
    if (FFd >= 0)
        ::close(FFd);
    if (!FClaimed && !FTempPath.isEmpty())
        ::unlink(QFile::encodeName(FTempPath).constData());
}

bool TVNUploadFile::Fail(int AErrno)
{
    FError = QString::fromLocal8Bit(std::strerror(AErrno));
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
    return false;
}

bool TVNUploadFile::Write(const char* AData, qint64 ASize)
{
    return Open() && Append(AData, ASize) && Close();
}

bool TVNUploadFile::Open()
{
    // mkstemp creates the file exclusively (O_EXCL), so it never opens a file or link that
    // someone else put there.
    QByteArray path = QFile::encodeName(FFolder) + ".vnupload_XXXXXX";
    FFd = ::mkstemp(path.data());
    if (FFd < 0)
        return Fail(errno);
    FTempPath = QFile::decodeName(path);
    ::fchmod(FFd, 0644);
    return true;
}

bool TVNUploadFile::Append(const char* AData, qint64 ASize)
{
    if (FFd < 0)
        return false;
    qint64 done = 0;
    while (done < ASize) {
        const ssize_t n = ::write(FFd, AData + done, size_t(qMin<qint64>(ASize - done, 1 << 20)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(n < 0 ? errno : ENOSPC);
        done += n;
    }
    FSize += done;
    return true;
}

bool TVNUploadFile::Close()
{
    if (FFd < 0)
        return false;
    const bool synced = ::fsync(FFd) == 0;
    const int syncError = errno;
    const bool closed = ::close(FFd) == 0;
    FFd = -1;
    if (!synced || !closed) {
        FError = QString::fromLocal8Bit(std::strerror(synced ? errno : syncError));
        return false;
    }
    return true;
}

TVNUploadFile::TClaim TVNUploadFile::Claim(const QString& AName)
{
    if (FTempPath.isEmpty() || FClaimed || FFd >= 0)
        return TClaim::Failed;
    int error = 0;
    if (renameWithoutReplacing(QFile::encodeName(FTempPath), QFile::encodeName(FFolder + AName), error)) {
        FClaimed = true;
        return TClaim::Claimed;
    }
    if (error == EEXIST)
        return TClaim::NameTaken;
    FError = QString::fromLocal8Bit(std::strerror(error));
    return TClaim::Failed;
}

// --- usage ---

TVNUploadRoom vnUploadRoom(const QString& AFolder, qint64 ABytes)
{
    TUsageState& state = usageState();
    if (state.counted && state.uploadFolder != canonicalUploadFolder())
        state.others.clear();  // another program folder or upload folder
    if (!state.counted || state.since.elapsed() > kRecountMs || state.uploadFolder != canonicalUploadFolder())
        countAll(state);
    const QString real = QFileInfo(AFolder).canonicalFilePath();
    const bool inUploadFolder = !state.uploadFolder.isEmpty() && within(real, state.uploadFolder);
    if (!real.isEmpty() && !inUploadFolder && !state.others.contains(real)) {
        if (state.others.size() >= kMaxCountedFolders)
            return TVNUploadRoom::OverFileCount;
        state.others.insert(real);
        const TUsage more = countFolder(real, false);
        state.usage.bytes += more.bytes;
        state.usage.files += more.files;
    }
    TVNUploadRoom why = TVNUploadRoom::Enough;
    if (fits(state.usage, ABytes, why))
        return TVNUploadRoom::Enough;
    if (state.since.elapsed() < kRecountWhenFullMs)
        return why;
    countAll(state);
    return fits(state.usage, ABytes, why) ? TVNUploadRoom::Enough : why;
}

void vnUploadCounted(qint64 ABytes)
{
    TUsageState& state = usageState();
    state.usage.bytes += ABytes;
    ++state.usage.files;
}

void vnUploadForgetUsage()
{
    TUsageState& state = usageState();
    state.others.clear();
    state.usage = TUsage();
    state.counted = false;
}
