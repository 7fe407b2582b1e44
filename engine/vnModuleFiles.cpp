#include "vnModuleFiles.h"

#include "vnGlobals.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {

// One folder's entries by case-folded name. A listing is trusted while the folder's change
// time stays the same, but only when it was taken well after that change: a file system with a
// coarse clock may record two changes within the same tick.
struct TFolderListing
{
    QDateTime changed;
    QDateTime scanned;
    QHash<QString, QStringList> byFoldedName;
};

constexpr qint64 kRacyMs = 2000;

QHash<QString, TFolderListing>& listingCache()
{
    static QHash<QString, TFolderListing> cache;
    return cache;
}

const TFolderListing* folderListing(const QString& dir)
{
    const QFileInfo info(dir);
    if (!info.isDir()) {
        listingCache().remove(dir);
        return nullptr;
    }
    const QDateTime changed = info.lastModified();
    auto found = listingCache().find(dir);
    if (found != listingCache().end() && found->changed == changed
        && found->changed.msecsTo(found->scanned) > kRacyMs)
        return &found.value();

    TFolderListing listing;
    listing.changed = changed;
    listing.scanned = QDateTime::currentDateTime();
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& entry : entries)
        listing.byFoldedName[entry.toCaseFolded()].append(entry);
    // Several spellings of one name: the choice must not depend on the locale.
    for (QStringList& spellings : listing.byFoldedName)
        std::sort(spellings.begin(), spellings.end());
    return &listingCache().insert(dir, listing).value();
}

bool isInside(const QString& canonicalFolder, const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return !canonical.isEmpty() && canonical.startsWith(canonicalFolder + QLatin1Char('/'));
}

} // namespace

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

QString vnFindModuleFile(const QString& folder, const QString& name)
{
    const QString relative = vnSafeModuleName(name);
    if (relative.isEmpty())
        return QString();
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());

    QString path = root + QLatin1Char('/') + relative;
    if (!QFileInfo(path).isFile()) {
        path = root;
        for (const QString& part : relative.split(QLatin1Char('/'))) {
            const QString spelling = vnFindInFolder(path, part);
            if (spelling.isEmpty())
                return QString();
            path += QLatin1Char('/') + spelling;
        }
        if (!QFileInfo(path).isFile())
            return QString();
    }
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    return !canonicalFolder.isEmpty() && isInside(canonicalFolder, path) ? path : QString();
}

QString vnAppsFolder()
{
    return gAppDir + QLatin1String("apps");
}
