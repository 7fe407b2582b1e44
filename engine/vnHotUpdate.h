// Loading an application module with hot update.
//
// Next to an application module name.dll the operator may drop newer builds named
// name__1.dll .. name__10.dll. Every load takes the newest of them: when the base file is free
// the newest copy replaces it (written beside it, then renamed over it) and the base is loaded; when a live instance still runs the base,
// the newest copy is loaded by its own name and stays on disk until it is free. Copies that are
// not in use are deleted after every load.
#pragma once

#include <QString>
#include <QtGlobal>

struct TVNAppModule
{
    quint64 handle = 0;  // 0 when nothing could be loaded
    QString path;        // the file the module was loaded from
};

// Picks the file to load for the application `name` (no extension; may name a sub-folder, "\\"
// counts as "/") inside `folder`, applying hot update, and loads it with one reference.
// A missing base file loads nothing (handle 0, vnLastModuleErrorCode() 2).
TVNAppModule vnLoadAppModule(const QString& name, const QString& folder);
// The same inside the program's apps/ folder.
TVNAppModule vnLoadAppModule(const QString& name);
