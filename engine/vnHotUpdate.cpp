#include "vnHotUpdate.h"

#include "vnJson.h"
#include "vnLog.h"
#include "vnModuleFiles.h"
#include "vnModuleRegistry.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int kCopies = 10;

QDateTime lastWrite(const QString& path)
{
    return vnFileTime(path, 1);
}

// A copy keeps the last-write time of its source, as the Windows copy does, so that the copy
// left behind (when in use) is not newer than the base it now equals.
void keepWriteTime(const QString& source, const QString& target)
{
    struct stat info;
    if (::stat(QFile::encodeName(source).constData(), &info) != 0)
        return;
    const struct timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
    ::utimensat(AT_FDCWD, QFile::encodeName(target).constData(), times, 0);
}

// Replaces the base by the copy: the base goes first (a mapped file must never be written
// into), then the copy is written as a new file. A base that some loaded module still uses
// counts as one that cannot be deleted.
bool takeOver(const QString& base, const QString& copy)
{
    if (vnModuleFileHeld(base)) {
        vnDebugMsg(QStringLiteral(" -> hot update: %1 is in use, loading %2").arg(base, copy));
        return false;
    }
    if (!QFile::remove(base))
        return false;
    if (!QFile::copy(copy, base)) {
        vnDebugMsg(QStringLiteral(" -> hot update: copying %1 to %2 failed").arg(copy, base));
        return false;
    }
    keepWriteTime(copy, base);
    vnDebugMsg(QStringLiteral(" -> hot update: %1 replaces %2").arg(copy, base));
    return true;
}

} // namespace

TVNAppModule vnLoadAppModule(const QString& name, const QString& folder)
{
    TVNAppModule result;
    const QString relative = vnSafeModuleName(name);
    const QString base = relative.isEmpty()
        ? QString() : vnFindModuleFile(folder, relative + QLatin1String(".dll"));
    if (base.isEmpty()) {
        vnSetLastModuleError(ENOENT, QStringLiteral("no such module: ") + name);
        return result;
    }

    QString best = base;
    QDateTime bestTime = lastWrite(base);
    QStringList copies;
    for (int n = 1; n <= kCopies; ++n) {
        const QString copy = vnFindModuleFile(
            folder, relative + QStringLiteral("__%1.dll").arg(n));
        if (copy.isEmpty())
            continue;
        copies.append(copy);
        const QDateTime copyTime = lastWrite(copy);
        if (copyTime.isValid() && (!bestTime.isValid() || copyTime > bestTime)) {
            best = copy;
            bestTime = copyTime;
        }
    }

    if (best != base && takeOver(base, best))
        best = base;

    result.handle = vnLoadModule(best);
    if (result.handle)
        result.path = best;

    // Copies that a live instance runs cannot go yet; a later load looks at them again.
    for (const QString& copy : copies) {
        if (!vnModuleFileHeld(copy))
            QFile::remove(copy);
    }
    return result;
}

TVNAppModule vnLoadAppModule(const QString& name)
{
    return vnLoadAppModule(name, vnAppsFolder());
}
