#include "vnModuleRegistry.h"

#include "vnLog.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <dlfcn.h>

namespace {

struct TLoadedModule
{
    void* library = nullptr;
    QString file;  // canonical path of the file it was loaded from
    int references = 0;
};

QHash<quint64, TLoadedModule>& loadedModules()
{
    static QHash<quint64, TLoadedModule> modules;
    return modules;
}

int gLastErrorCode = 0;
QString gLastError;

} // namespace

void vnSetLastModuleError(int code, const QString& text)
{
    gLastErrorCode = code;
    gLastError = text;
}

QString vnLastModuleError()
{
    return gLastError;
}

int vnLastModuleErrorCode()
{
    return gLastErrorCode;
}

quint64 vnLoadModule(const QString& path)
{
    // The canonical path keys the registry, so that one file has one key however it is named.
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        vnSetLastModuleError(ENOENT, QStringLiteral("no such module file: ") + path);
        vnDebugMsg(QStringLiteral(" -> load module failed: ") + gLastError);
        return 0;
    }
    void* library = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        vnSetLastModuleError(ENOEXEC, QString::fromLocal8Bit(why ? why : "unknown loader error"));
        vnDebugMsg(QStringLiteral(" -> load module failed: ") + gLastError);
        return 0;
    }
    const quint64 handle = quint64(reinterpret_cast<quintptr>(library));
    TLoadedModule& entry = loadedModules()[handle];
    entry.library = library;
    entry.file = file;
    ++entry.references;
    return handle;
}

bool vnReleaseModule(quint64 handle)
{
    auto found = loadedModules().find(handle);
    if (found == loadedModules().end()) {
        vnDebugMsg(QStringLiteral(" -> release of an unknown module handle: %1").arg(handle));
        return false;
    }
    void* library = found->library;
    if (--found->references <= 0)
        loadedModules().erase(found);
    // Every load went through dlopen once, so every release matches one dlclose.
    if (dlclose(library) != 0) {
        const char* why = dlerror();
        vnDebugMsg(QStringLiteral(" -> unload module failed: ") + QString::fromLocal8Bit(why ? why : ""));
    }
    return true;
}

void* vnModuleExport(quint64 handle, const char* name)
{
    const auto found = loadedModules().constFind(handle);
    if (found == loadedModules().constEnd())
        return nullptr;
    dlerror();
    return dlsym(found->library, name);
}

bool vnModuleFileHeld(const QString& path)
{
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        return false;
    for (const TLoadedModule& entry : loadedModules()) {
        if (entry.file == file)
            return true;
    }
    return false;
}

int vnModuleReferences(quint64 handle)
{
    const auto found = loadedModules().constFind(handle);
    return found == loadedModules().constEnd() ? 0 : found->references;
}

QString vnModuleFilePath(quint64 handle)
{
    const auto found = loadedModules().constFind(handle);
    return found == loadedModules().constEnd() ? QString() : found->file;
}
