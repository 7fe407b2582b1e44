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
#include <memory>
#include <stdexcept>

#include "vnSettings.h"

// A connect may take gSettings.DbConnectTimeout seconds. After a failed connect the account is
// not tried again from a handle request for gSettings.DbRetrySeconds, so an unreachable database
// stalls one request per period, not every new instance.

// The last failed connect of one account, shared by its five connections.
struct TVNPoolBackoff {
    qint64 failedAtMs = -1;  // monotonic milliseconds of the last failure, -1 when none
    QString error;
};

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
                        const QStringList& paramLines, QObject* owner,
                        std::shared_ptr<TVNPoolBackoff> backoff = {});
    // A connection that can never open: its account entry could not be read.
    TVNPooledConnection(const QString& name, const QString& brokenReason, QObject* owner);
    ~TVNPooledConnection() override;

    bool connected() const;
    // Opens the connection when it is closed; false with the driver's error otherwise. Unless
    // `force`, an account whose last connect failed less than gSettings.DbRetrySeconds ago is not tried.
    bool open(QString* error = nullptr, bool force = true);
    // The native client handle (sqlite3*, PGconn*, ...) as an integer, 0 when closed.
    qint64 handle() const;
    // The handle, opening the connection first when it is closed (automatic connect, within the
    // retry period of a failure only once). Throws EVNConnectionError when it cannot be opened.
    qint64 connectedHandle();
    // Why the connection is not open: the unreadable entry or the last failed connect; "" if none.
    QString problem() const;
    QString sqlConnectionName() const { return FSqlName; }

private:
    QString FSqlName;
    QString FBroken;
    std::shared_ptr<TVNPoolBackoff> FBackoff;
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
    // Why an unconnected account is not connected ("" when connected or not known).
    QString problem(int account) const;
    TVNPooledConnection* connection(int account, int n) const;
    // Takes the account's five connections out of the pool and renames those of every later
    // account one down. Open ones are kept open, unnamed, until the pools go: modules may still
    // hold their native handles (the loader call, gDbHandles), and nothing tells when they let go.
    void remove(int account);
    int retiredCount() const { return int(FRetired.size()); }
    // The QSqlDatabase connection name of the open pooled connection (retired ones included)
    // whose native handle this is; empty when none is.
    QString sqlNameOfHandle(const void* handle) const;
    // {"name": ..., "handle": [five handles, 0 for a closed connection]}
    TJson handleEntry(int account, const TJson& configEntry) const;

private:
    QList<std::array<TVNPooledConnection*, 5>> FPools;
    QList<TVNPooledConnection*> FRetired;
};

// The five connections of an entry: its plain connection string and parameter lines.
// "secret" 1 means "string" is deciphered first. Throws on a missing key, on cipher text that does
// not decipher to a text (another pass phrase, damaged text), and on a string that names neither
// a DriverID nor a Database: such an account stays unconnected instead of opening some stand-in.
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
