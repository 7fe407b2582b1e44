#include "vnHotUpdate.h"

#include "vnJson.h"
#include "vnLog.h"
#include "vnModuleFiles.h"
#include "vnModuleRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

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

// Copies the file into a new hidden file in AFolder (never a module name) and returns its path;
// empty when any byte could not be copied, with nothing left behind.
QString copyBeside(const QString& source, const QString& folder)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QByteArray path = QFile::encodeName(folder) + "/.hotupdate_XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        return QString();
    ::fchmod(fd, 0755);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        qint64 done = 0;
        while (ok && done < n) {
            const ssize_t w = ::write(fd, chunk.constData() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += ok ? w : 0;
        }
        if (!ok)
            break;
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path.constData());
        return QString();
    }
    return QFile::decodeName(path);
}

// Replaces the base by the copy. The copy is first written completely beside the base, then
// renamed over it: a failed copy (a full disk, an unreadable file) leaves the base as it was, and
// a rename never writes into a file that is mapped. A base that some loaded module still uses
// counts as one that cannot be replaced.
bool takeOver(const QString& base, const QString& copy)
{
    if (vnModuleFileHeld(base)) {
        vnDebugMsg(QStringLiteral(" -> hot update: %1 is in use, loading %2").arg(base, copy));
        return false;
    }
    const QString temp = copyBeside(copy, QFileInfo(base).absolutePath());
    if (temp.isEmpty()) {
        vnDebugMsg(QStringLiteral(" -> hot update: copying %1 to %2 failed; %2 is kept").arg(copy, base));
        return false;
    }
    keepWriteTime(copy, temp);
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(base).constData()) != 0) {
        vnDebugMsg(QStringLiteral(" -> hot update: replacing %1 failed; it is kept").arg(base));
        ::unlink(QFile::encodeName(temp).constData());
        return false;
    }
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

    QStringList copyNames;
    for (int n = 1; n <= kCopies; ++n)
        copyNames.append(relative + QLatin1String("__") + QString::number(n) + QLatin1String(".dll"));
    // A name without a sub-folder lies in the folder itself, whose listing rules out the copies
    // that are not there without a look at each of them.
    const QList<bool> mayExist = relative.contains(QLatin1Char('/'))
        ? QList<bool>(kCopies, true) : vnFolderMayHold(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()), copyNames);

    QString best = base;
    std::optional<QDateTime> bestTime;  // read once a copy is there to compare with
    QStringList copies;
    for (int n = 1; n <= kCopies; ++n) {
        if (!mayExist.at(n - 1))
            continue;
        const QString copy = vnFindModuleFile(folder, copyNames.at(n - 1));
        if (copy.isEmpty())
            continue;
        copies.append(copy);
        if (!bestTime)
            bestTime = lastWrite(base);
        const QDateTime copyTime = lastWrite(copy);
        if (copyTime.isValid() && (!bestTime->isValid() || copyTime > *bestTime)) {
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
