// Finding module files inside a module folder (apps/, vcls/, publics/).
//
// Names come from clients ("MyApp", "sub\\api.dll") and are matched without regard to letter
// case, as the Windows file system does. A name never reaches a file outside its folder.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The name in its safe relative form: back slashes as "/", "." and empty parts dropped.
// Empty when the name is absolute, climbs out ("..") or carries characters no module name has
// (NUL, ":", "*", "?").
QString vnSafeModuleName(const QString& name);

// The absolute path of the existing file that `name` (relative to `folder`) names, with the
// letter case as it is on disk; empty when there is none or when the name (or a symbolic link
// on the way) leads outside `folder`. The exact spelling is tried first; otherwise every part
// of the name is matched without regard to case against a cached listing of its folder.
// Among several spellings of one name on disk the first in code-point order wins.
QString vnFindModuleFile(const QString& folder, const QString& name);

// The entry of `dir` whose name equals `fileName` without regard to case (exact spelling
// preferred); empty when there is none. `dir` is trusted (already inside the module folder).
QString vnFindInFolder(const QString& dir, const QString& fileName);

// For each of the file names: false only when the folder certainly holds no entry of that name
// in any letter case (its listing is current), true otherwise. One look at the folder for all
// of them: hot update asks for ten names on every load, and they are almost never there.
QList<bool> vnFolderMayHold(const QString& dir, const QStringList& fileNames);

// QFileInfo(path).canonicalFilePath(), remembered while `path` and the remembered canonical path
// still name the same file (a stat call of each, one when they are the same text, instead of
// resolving every part of the path again).
QString vnCanonicalPath(const QString& path);

// vnCanonicalPath(path) when it names a regular file (after links), else empty.
QString vnCanonicalFilePath(const QString& path);

// The folder of application and direct-API modules: gAppDir + "apps".
QString vnAppsFolder();
