#include "vnModuleFiles.h"

#include "vnGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>

#include <sys/stat.h>
#include <time.h>

namespace {

// One folder's entries by case-folded name. A listing is trusted while the folder's change
// time stays the same, but only when it was taken well after that change: a file system with a
// coarse clock may record two changes within the same tick.
struct TFolderListing
{
    qint64 changedNs = 0;  // the folder's modification time, ns since the epoch
    qint64 scannedNs = 0;  // when the listing was taken, same clock
    QHash<QString, QStringList> byFoldedName;
};

constexpr qint64 kRacyNs = 2000LL * 1000 * 1000;

// The folder's modification time in ns, or -1 when it is no folder. Read with stat(): going
// through local-time dates costs a time-zone lookup on every request.
qint64 folderChangedNs(const QString& dir)
{
    struct stat st {};
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

qint64 nowNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

QHash<QString, TFolderListing>& listingCache()
{
    static QHash<QString, TFolderListing> cache;
    return cache;
}

const TFolderListing* folderListing(const QString& dir)
{
    const qint64 changed = folderChangedNs(dir);
    if (changed < 0) {
        listingCache().remove(dir);
        return nullptr;
    }
    auto found = listingCache().find(dir);
    if (found != listingCache().end() && found->changedNs == changed && found->scannedNs - changed > kRacyNs)
        return &found.value();

    TFolderListing listing;
    listing.changedNs = changed;
    listing.scannedNs = nowNs();
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& entry : entries)
        listing.byFoldedName[entry.toCaseFolded()].append(entry);
    // Several spellings of one name: the choice must not depend on the locale.
    for (QStringList& spellings : listing.byFoldedName)
        std::sort(spellings.begin(), spellings.end());
    return &listingCache().insert(dir, listing).value();
}

bool statPath(const QString& path, struct stat& st)
{
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// Canonical paths already worked out, by the path asked for. Resolving one walks every part of
// the path with a system call each (and a read of every link), three times per page load; an
// entry is used only while the path still names the same file as its canonical path does, so a
// rename or a changed link on the way is noticed at once.
struct TCanonical
{
    dev_t device = 0;
    ino_t inode = 0;
    QString path;
};

constexpr qsizetype kCanonicalMemoLimit = 1024;  // the names are a client's: keep the memo bounded

QHash<QString, TCanonical>& canonicalMemo()
{
    static QHash<QString, TCanonical> memo;
    return memo;
}

// The canonical form of a path whose stat() the caller has just read into st.
QString canonicalOfStatted(const QString& path, const struct stat& st)
{
    const auto found = canonicalMemo().constFind(path);
    if (found != canonicalMemo().constEnd() && found->device == st.st_dev && found->inode == st.st_ino) {
        // A path that is its own canonical form was checked by the caller's stat() already.
        if (found->path == path)
            return found->path;
        struct stat now {};
        if (statPath(found->path, now) && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
            return found->path;
    }
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    if (canonicalMemo().size() >= kCanonicalMemoLimit)
        canonicalMemo().clear();
    canonicalMemo().insert(path, TCanonical{st.st_dev, st.st_ino, canonical});
    return canonical;
}

} // namespace

QString vnCanonicalPath(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || !statPath(path, st))
        return QString();
    return canonicalOfStatted(path, st);
}

QString vnCanonicalFilePath(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || !statPath(path, st) || !S_ISREG(st.st_mode))
        return QString();
    return canonicalOfStatted(path, st);
}

QString vnSafeModuleName(const QString& name)
{
    QString text = name;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.isEmpty() || text.startsWith(QLatin1Char('/')))
        return QString();
    for (const QChar c : text) {
        if (c.isNull() || c == QLatin1Char(':') || c == QLatin1Char('*') || c == QLatin1Char('?'))
            return QString();
    }
    QStringList parts;
    for (const QString& part : text.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return QString();
        if (part != QLatin1String("."))
            parts.append(part);
    }
    return parts.join(QLatin1Char('/'));
}

QString vnFindInFolder(const QString& dir, const QString& fileName)
{
    const QString exact = dir + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(exact))
        return fileName;
    const TFolderListing* listing = folderListing(dir);
    if (!listing)
        return QString();
    const auto found = listing->byFoldedName.constFind(fileName.toCaseFolded());
    if (found == listing->byFoldedName.constEnd())
        return QString();
    // The listing may be a moment old: take the first spelling that is still there.
    for (const QString& spelling : *found) {
        if (QFileInfo::exists(dir + QLatin1Char('/') + spelling))
            return spelling;
    }
    return QString();
}

QList<bool> vnFolderMayHold(const QString& dir, const QStringList& fileNames)
{
    // A listing that folderListing gives is either taken just now or still current: the folder
    // has not changed since it was taken, so a name it lacks is on disk in no spelling.
    const TFolderListing* listing = folderListing(dir);
    QList<bool> mayHold;
    mayHold.reserve(fileNames.size());
    for (const QString& fileName : fileNames)
        mayHold.append(!listing || listing->byFoldedName.contains(fileName.toCaseFolded()));
    return mayHold;
}

QString vnFindModuleFile(const QString& folder, const QString& name)
{
    const QString relative = vnSafeModuleName(name);
    if (relative.isEmpty())
        return QString();
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());

    // One stat() of the file serves both the is-a-file test and its canonical form.
    const auto isFile = [](const QString& path, struct stat& st) {
        return statPath(path, st) && S_ISREG(st.st_mode);
    };
    struct stat st {};
    QString path = root + QLatin1Char('/') + relative;
    if (!isFile(path, st)) {
        path = root;
        for (const QString& part : relative.split(QLatin1Char('/'))) {
            const QString spelling = vnFindInFolder(path, part);
            if (spelling.isEmpty())
                return QString();
            path += QLatin1Char('/') + spelling;
        }
        if (!isFile(path, st))
            return QString();
    }
    const QString canonicalFolder = vnCanonicalPath(folder);
    if (canonicalFolder.isEmpty())
        return QString();
    const QString canonical = canonicalOfStatted(path, st);
    return !canonical.isEmpty() && canonical.startsWith(canonicalFolder + QLatin1Char('/')) ? path : QString();
}

QString vnAppsFolder()
{
    return gAppDir + QLatin1String("apps");
}
