/// \file
/// The database of the pooled connection an application module was handed.
///
/// vnLoad receives AConnection, the native client handle of one pooled connection of the first
/// database account (a sqlite3*, PGconn*, ...). Rather than that driver's C API, a module can use
/// the same connection through Qt's SQL classes:
///
/// \code
/// #include <vorna/vnDatabase.h>
/// #include <QSqlQuery>
///
/// QSqlDatabase db = vnDatabase(AConnection);   // keep AConnection from vnLoad
/// QSqlQuery query(db);
/// query.prepare("SELECT name FROM customers WHERE id = ?");
/// query.addBindValue(id);                      // values always as bound parameters
/// if (query.exec() && query.next())
///     Label1->SetCaption(query.value(0).toString());
/// \endcode
///
/// Link the module with Qt6::Sql (find_package(Qt6 REQUIRED COMPONENTS Sql), then
/// target_link_libraries(myapp PRIVATE Qt6::Sql)).
///
/// The connection belongs to the host's pool and is shared with other instances of the
/// application: never close, remove or clone it, and use it only on the host's thread (where every
/// export and handler runs). An open transaction should end within the handler that began it.
#pragma once

#include <QSqlDatabase>
#include <QString>

/// The name of the QSqlDatabase connection behind a native handle the host handed out (vnLoad's
/// AConnection, or a handle of the "db" document); empty when the handle is not one of the pool's
/// open connections. Exported by the host's base library.
QString vnDatabaseConnectionName(const void* AConnection);

/// That connection's QSqlDatabase; an invalid one (isValid() false) for an unknown handle.
inline QSqlDatabase vnDatabase(const void* AConnection)
{
    const QString name = vnDatabaseConnectionName(AConnection);
    return name.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(name, false);
}
