// The process's loaded plug-in modules with one reference per load.
//
// Every load takes one reference and every release gives one back; the last release unloads
// the module. A live instance holds one reference of its application module (its handle is kept
// in the form's HelpContext), a direct-API call holds one for the call. The registry also knows
// which file every module came from, so that hot update can tell whether a file is in use.
#pragma once

#include <QString>
#include <QtGlobal>

// Loads the module file by its absolute path (dlopen, RTLD_NOW | RTLD_LOCAL) and takes one
// reference. The handle as a 64-bit integer, or 0 when the file cannot be loaded (the loader's
// message goes to the debug log and to vnLastModuleError).
quint64 vnLoadModule(const QString& path);

// Gives one reference back; the last one unloads the module, but only once nothing the module
// created lives (its forms, objects waiting for deferred deletion): until then the module stays
// loaded (and its file counts as held) and vnUnloadReleasedModules tries again. False (and
// nothing released) for a handle the registry did not hand out or whose references are all given
// back already.
bool vnReleaseModule(quint64 handle);
// Unloads the modules without references whose objects are gone by now (housekeeping).
void vnUnloadReleasedModules();
// Marks a module whose vnLoad gave a form: its unload waits for its forms.
void vnNoteModuleMadeForm(quint64 handle);

// The address of an export of a loaded module, or nullptr.
void* vnModuleExport(quint64 handle, const char* name);

// True while some loaded module came from this file (the same file, whatever its spelling).
bool vnModuleFileHeld(const QString& path);

// References now held on a handle (0 for an unknown one) and the file it came from.
int vnModuleReferences(quint64 handle);
QString vnModuleFilePath(quint64 handle);

// Why the last load failed, and a numeric code for log lines that want one
// (2 = no such file, 8 = the loader refused the file, 0 = no failure yet).
QString vnLastModuleError();
int vnLastModuleErrorCode();
void vnSetLastModuleError(int code, const QString& text);
