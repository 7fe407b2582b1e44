// A temporary program folder with an apps/ folder, and helpers that place the test plug-ins
// (built into VORNA_TEST_PLUGIN_DIR) there under any name and with any last-write time.
#pragma once

#include "vnGlobals.h"
#include "vnLog.h"
#include "vnModuleRegistry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace modtest {

inline QStringList& capturedLog()
{
    static QStringList lines;
    return lines;
}

inline void captureLine(const QString& line)
{
    capturedLog().append(line);
}

// A fixed local time on an even second, far enough in the past for every file system.
inline QDateTime baseTime()
{
    return QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0));
}

inline bool setWriteTime(const QString& path, const QDateTime& when)
{
    const qint64 ms = when.toMSecsSinceEpoch();
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

inline ino_t inodeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// The build tag compiled into a loaded test module, or -1.
inline int tagOf(quint64 handle)
{
    using TTag = int (*)();
    const auto tag = reinterpret_cast<TTag>(vnModuleExport(handle, "vnVersionTag"));
    return tag ? tag() : -1;
}

class TProgramFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("apps")));
        gAppDir = dir.path() + QLatin1Char('/');
        capturedLog().clear();
        vnSetDebugSink(&captureLine);
        vnSetDebugOn(true);
    }

    void TearDown() override
    {
        vnSetDebugOn(false);
        vnSetDebugSink(nullptr);
    }

    QString apps() const { return dir.path() + QStringLiteral("/apps"); }
    QString inApps(const QString& name) const { return apps() + QLatin1Char('/') + name; }

    static QString pluginFile(const QString& plugin)
    {
        return QStringLiteral(VORNA_TEST_PLUGIN_DIR "/") + plugin + QStringLiteral(".dll");
    }

    static QByteArray pluginBytes(const QString& plugin)
    {
        QFile file(pluginFile(plugin));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Copies the test plug-in `plugin` ("modtest_v7") to apps/<name>, made as a new file.
    QString install(const QString& plugin, const QString& name,
                    const QDateTime& when = baseTime())
    {
        const QString target = inApps(name);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        const QString source = pluginFile(plugin);
        EXPECT_TRUE(QFile::copy(source, target)) << qPrintable(source);
        EXPECT_TRUE(setWriteTime(target, when));
        return target;
    }

    QTemporaryDir dir;
};

} // namespace modtest
