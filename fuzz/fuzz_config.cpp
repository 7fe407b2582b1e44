// config.json as the server reads it at start: the file loaded, every key applied or reported,
// the legacy connection string migrated. The file lives in a temporary program folder.
#include "server/vnConfig.h"
#include "vnGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* gDir = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gDir = new QTemporaryDir;
    gAppDir = gDir->path() + QLatin1Char('/');
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (!gDir)
        LLVMFuzzerInitialize(nullptr, nullptr);
    QFile file(vnConfigPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    const TConfigResult r = vnApplyConfig();
    if (gPort < 1 || gPort > 65535 || gMaxUploadSize < 0 || gMaxUploadSize > 2047 || gExpire < 0)
        std::abort();
    if (!gConfig.is_object())
        std::abort();
    if (r.state == TConfigState::Broken && vnSaveConfig())
        std::abort();  // a file with problems is never written
    if (vnExpirySecond() < 0)
        std::abort();
    // Whatever the upload folder, it lies inside the program folder.
    const QString upload = QDir::cleanPath(gAppDir + gUploadDir);
    if (!upload.startsWith(QDir::cleanPath(gAppDir)))
        std::abort();
    return 0;
}
