// The database accounts' connection pools: five connections per account, each a component named
// "FDConnection_" + account index + "_" + 0..4 that owns its own QSqlDatabase (and so its own
// driver instance). The name is the pool's only index and always matches the account's position.
#pragma once

#include "vnJson.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <stdexcept>

// Raised when a pooled connection cannot be found or opened; the message is the driver's error.
class EVNConnectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One pooled connection. Its objectName is its pool name; the QSqlDatabase behind it has a private
// name of its own, so renaming the component never touches the open connection.
class TVNPooledConnection : public QObject {
    Q_OBJECT
public:
    // `connectionString` is the plain text (already deciphered); `paramLines` follow it.
    TVNPooledConnection(const QString& name, const QString& connectionString,
                        const QStringList& paramLines, QObject* owner);
    // A connection that can never open: its account entry could not be read.
    TVNPooledConnection(const QString& name, const QString& brokenReason, QObject* owner);
    ~TVNPooledConnection() override;

    bool connected() const;
    // Opens the connection when it is closed; false with the driver's error otherwise.
    bool open(QString* error = nullptr);
    // The native client handle (sqlite3*, PGconn*, ...) as an integer, 0 when closed.
    qint64 handle() const;
    // The handle, opening the connection first when it is closed (automatic connect).
    // Throws EVNConnectionError when it cannot be opened.
    qint64 connectedHandle();
    QString sqlConnectionName() const { return FSqlName; }

private:
    QString FSqlName;
    QString FBroken;
};

// The pools of all accounts, owned by the main window.
class TVNAccountPools : public QObject {
    Q_OBJECT
public:
    explicit TVNAccountPools(QObject* owner);
    ~TVNAccountPools() override;

    // The pools that the free functions below use (the newest one created, null when none).
    static TVNAccountPools* current();

    static QString connectionName(int account, int n);
    int count() const { return int(FPools.size()); }

    // Builds the five connections of an entry and appends them as the next account. Throws
    // std::exception when the entry cannot be read (missing key, unreadable cipher text); the
    // account then still gets five connections that never open, so later names stay in place.
    void append(const TJson& entry);
    // Opens connection 0 (errors caught) and, when it opened, connections 1 to 4.
    // True when connection 0 is open afterwards.
    bool openAccount(int account);
    bool connected(int account) const;
    TVNPooledConnection* connection(int account, int n) const;
    // Frees the account's five connections and renames those of every later account one down.
    void remove(int account);
    // {"name": ..., "handle": [five handles, 0 for a closed connection]}
    TJson handleEntry(int account, const TJson& configEntry) const;

private:
    QList<std::array<TVNPooledConnection*, 5>> FPools;
};

// The five connections of an entry: its plain connection string and parameter lines.
// "secret" 1 means "string" is deciphered first. Throws on a missing key or unreadable cipher text.
QString vnAccountConnectionString(const TJson& entry);
QStringList vnAccountParams(const TJson& entry);

// The native handle of the connection with this pool name, found among the components of the
// pools' owner; a closed connection is opened first. Throws EVNConnectionError when there is no such
// connection or it cannot be opened.
qint64 vnConnectionHandle(const QString& name);
// vnConnectionHandle("FDConnection_" + account + "_" + n).
qint64 vnPoolHandle(int account, int n);

// Builds the pools of every entry of gConfig "database", gDbHandles from them as they then stand.
// Entries that cannot be read are left closed; returns one problem text per such entry.
QStringList vnBuildAccountPools(TVNAccountPools* pools);
