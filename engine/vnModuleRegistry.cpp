#include "vnModuleRegistry.h"

#include "vnLiveInstance.h"
#include "vnModuleFiles.h"

#include "vnLog.h"

#include "vnForms.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHash>

#include <cerrno>
#include <dlfcn.h>
#include <link.h>

namespace {

struct TLoadedModule
{
    void* library = nullptr;
    QString file;  // canonical path of the file it was loaded from
    int references = 0;
    const void* base = nullptr;  // where the loader mapped it (to tell which objects it made)
    int owed = 0;  // given-back references whose unload waits until nothing of the module lives
    bool madeForms = false;  // vnLoad gave a form: forms of the module may outlive its instances
};

QHash<quint64, TLoadedModule>& loadedModules()
{
    static QHash<quint64, TLoadedModule> modules;
    return modules;
}

int gLastErrorCode = 0;
QString gLastError;

const void* baseOf(void* ALibrary)
{
    link_map* map = nullptr;
    Dl_info info{};
    if (dlinfo(ALibrary, RTLD_DI_LINKMAP, &map) != 0 || !map || !dladdr(map->l_ld, &info))
        return nullptr;
    return info.dli_fbase;
}

void closeOwed(TLoadedModule& AEntry)
{
    for (; AEntry.owed > 0; --AEntry.owed) {
        if (dlclose(AEntry.library) != 0) {
            const char* why = dlerror();
            vnDebugMsg(QStringLiteral(" -> unload module failed: ") + QString::fromLocal8Bit(why ? why : ""));
        }
    }
}

// True while a form of the module lives: an instance that came from it, or a form whose class
// the module defines (its code backs the form's virtual functions).
bool formsLive(quint64 AHandle, const void* ABase)
{
    for (TCustomForm* form : Screen()->FormList()) {
        if (TVNLiveInstance(form).Module() == AHandle)
            return true;
        Dl_info info{};
        if (ABase && dladdr(form->metaObject(), &info) && info.dli_fbase == ABase)
            return true;
    }
    return false;
}

// Unloads a module without references once nothing it created lives. Objects whose deletion
// was deferred (deleteLater) are deleted first: their destructors are the module's code. Only
// modules that made forms have the form list walked (a direct-API call must not cost a walk).
// False while the module has to stay.
bool settle(quint64 AHandle)
{
    auto found = loadedModules().find(AHandle);
    if (found == loadedModules().end())
        return true;
    if (found->references <= 0 && QCoreApplication::instance()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        found = loadedModules().find(AHandle);  // deleted objects may have loaded or released
        if (found == loadedModules().end())
            return true;
    }
    if (found->references > 0) {
        closeOwed(*found);  // other references keep it mapped
        return true;
    }
    if (found->madeForms && formsLive(AHandle, found->base))
        return false;
    closeOwed(*found);
    loadedModules().erase(found);
    return true;
}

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
    const QString file = vnCanonicalFilePath(path);
    if (file.isEmpty()) {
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
    if (!entry.base)
        entry.base = baseOf(library);
    ++entry.references;
    closeOwed(entry);  // a module waiting for its unload is in use again
    return handle;
}

bool vnReleaseModule(quint64 handle)
{
    auto found = loadedModules().find(handle);
    if (found == loadedModules().end() || found->references <= 0) {
        vnDebugMsg(QStringLiteral(" -> release of an unknown module handle: %1").arg(handle));
        return false;
    }
    // Every load went through dlopen once, so every release matches one dlclose; the last one
    // waits while something the module created still lives.
    --found->references;
    ++found->owed;
    if (!settle(handle))
        vnDebugMsg(QStringLiteral(" -> module %1 stays loaded: objects it created still live").arg(handle));
    return true;
}

void vnNoteModuleMadeForm(quint64 handle)
{
    const auto found = loadedModules().find(handle);
    if (found != loadedModules().end())
        found->madeForms = true;
}

void vnUnloadReleasedModules()
{
    QList<quint64> waiting;
    for (auto it = loadedModules().cbegin(); it != loadedModules().cend(); ++it)
        if (it->references <= 0)
            waiting << it.key();
    for (const quint64 handle : waiting) {
        const auto found = loadedModules().constFind(handle);
        if (found != loadedModules().constEnd() && found->references <= 0)
            settle(handle);
    }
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
    const QString file = vnCanonicalPath(path);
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
