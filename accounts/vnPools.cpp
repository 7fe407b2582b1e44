/*
 * Keeps five database connections per account and gives out their native driver handles as
 * integers. A configuration entry is checked, deciphered if marked secret, and turned into five
 * registered Qt connections that share one retry record; an entry that fails leaves five
 * placeholders carrying the reason. Names made from account and slot number lead callers to a
 * connection, which opens on demand. The way back, from a handle to its Qt connection, also covers
 * open connections whose account was removed, because their handles may still be in use.
 */
#include "vnPools.h"

#include "vnCipher.h"
#include "vnConnectionString.h"
#include "vnDatabaseLookup.h"
#include "vnGlobals.h"
#include "vnLog.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>


namespace {

// Turns null by itself when the pools object is destroyed, so current() does not return a dangling
// pointer.
QPointer<TVNAccountPools> gCurrentPools;

qint64 monotonicMs()
{
    // Starts with the first call, so 0 is a valid time; that is why -1 stands for no failure in
    // the retry record.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
// Numbers the Qt connection names. These stay fixed for a connection's lifetime, whereas object
// names change when an account is removed.
quint64 gSqlSerial = 0;

// The pointer a driver keeps in its handle variant (sqlite3*, PGconn*, MYSQL*, SQLHANDLE).
qint64 pointerOf(const QVariant& handle)
{
    if (!handle.isValid() || !handle.constData())
        return 0;
    const char* type = handle.typeName();
    // A type name that does not end in * is not a pointer, and reading it as one would give a
    // meaningless number.
    if (!type || !*type || type[qstrlen(type) - 1] != '*')
        return 0;
    // constData() gives the address where the variant stores the pointer, hence the single
    // dereference.
    return qint64(reinterpret_cast<quintptr>(*static_cast<void* const*>(handle.constData())));
}

const TJson& requiredMember(const TJson& entry, const char* key)
{
    const TJson* item = vnJsonFind(entry, key);
    // A JSON null counts as missing.
    if (!item || item->is_null())
        throw std::runtime_error(std::string("the entry has no \"") + key + "\"");
    return *item;
}

QString requiredText(const TJson& entry, const char* key)
{
    const TJson& item = requiredMember(entry, key);
    if (!item.is_string())
        throw std::runtime_error(std::string("\"") + key + "\" must be a text");
    return vnQ(item.get<std::string>());
}

}  // namespace

// --- one pooled connection ---

TVNPooledConnection::TVNPooledConnection(const QString& name, const QString& connectionString,
                                         const QStringList& paramLines, QObject* owner,
                                         std::shared_ptr<TVNPoolBackoff> backoff)
    : QObject(owner), FBackoff(backoff ? std::move(backoff) : std::make_shared<TVNPoolBackoff>())
{
    setObjectName(name);
    TVNSqlSettings s = vnSqlSettings(connectionString, paramLines, gAppDir);
    // The timeout has to be in `s` before vnAddSqlDatabase copies the options into the Qt
    // connection.
    vnAddConnectTimeout(s, gSettings.DbConnectTimeout);
    FSqlName = QStringLiteral("vnpool_%1").arg(++gSqlSerial);
    // addDatabase per name: every pooled connection gets its own driver instance.
    vnAddSqlDatabase(s, FSqlName);
}

// Builds a placeholder: FSqlName stays empty, so no Qt connection exists and handle() gives 0.
// open() recognises a placeholder by a non-empty FBroken, so an empty reason is replaced by a
// general one.
TVNPooledConnection::TVNPooledConnection(const QString& name, const QString& brokenReason, QObject* owner)
    : QObject(owner), FBroken(brokenReason.isEmpty() ? QStringLiteral("the account cannot be read") : brokenReason)
{
    setObjectName(name);
}

TVNPooledConnection::~TVNPooledConnection()
{
    if (FSqlName.isEmpty())
        return;
    {
        // The inner block ends `db` before removeDatabase, which requires that no QSqlDatabase
        // object still uses the connection. Passing false stops the lookup from opening it.
        QSqlDatabase db = QSqlDatabase::database(FSqlName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(FSqlName);
}

bool TVNPooledConnection::connected() const
{
    if (FSqlName.isEmpty())
        return false;
    return QSqlDatabase::database(FSqlName, false).isOpen();
}

bool TVNPooledConnection::open(QString* error, bool force)
{
    if (!FBroken.isEmpty()) {
        if (error)
            *error = FBroken;
        return false;
    }
    QSqlDatabase db = QSqlDatabase::database(FSqlName, false);
    if (db.isOpen())
        return true;
    const qint64 now = monotonicMs();
    // Refuses while the last failure recorded by any connection sharing this record is too recent.
    // With DbRetrySeconds at 30 and a failure at 1000 ms, attempts are refused until 31000 ms;
    // `force` skips the wait.
    if (!force && FBackoff->failedAtMs >= 0 && now - FBackoff->failedAtMs < qint64(gSettings.DbRetrySeconds) * 1000) {
        if (error)
            *error = QStringLiteral("not tried again for %1 s after: %2").arg(gSettings.DbRetrySeconds).arg(FBackoff->error);
        return false;
    }
    if (db.open()) {
        // Ends the wait for the other connections of the account as well, since they share the
        // record.
        FBackoff->failedAtMs = -1;
        return true;
    }
    QString why = db.lastError().text();
    if (why.trimmed().isEmpty())
        why = QStringLiteral("the connection cannot be opened");
    // Read anew because a failing open can take long itself; the wait counts from its end, not
    // from its start.
    FBackoff->failedAtMs = monotonicMs();
    FBackoff->error = why;
    if (error)
        *error = why;
    return false;
}

QString TVNPooledConnection::problem() const
{
    if (!FBroken.isEmpty())
        return FBroken;
    return FBackoff ? FBackoff->error : QString();
}

qint64 TVNPooledConnection::handle() const
{
    if (FSqlName.isEmpty())
        return 0;
    QSqlDatabase db = QSqlDatabase::database(FSqlName, false);
    if (!db.isOpen() || !db.driver())
        return 0;
    return pointerOf(db.driver()->handle());
}

qint64 TVNPooledConnection::connectedHandle()
{
    QString error;
    // Without force, repeated requests during an outage get the stored error at once instead of
    // each sitting through another connect timeout.
    if (!open(&error, /*force=*/false))
        throw EVNConnectionError(QStringLiteral("%1: %2").arg(objectName(), error).toStdString());
    return handle();
}

// --- the pools of all accounts ---

TVNAccountPools::TVNAccountPools(QObject* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("AccountPools"));
    // The pools object created last is the one current() returns.
    gCurrentPools = this;
    // Modules turn the handle they were given into the pool's QSqlDatabase through this.
    vnSetDatabaseLookup([](const void* handle) {
        // Looked up on each call instead of capturing `this`, so a request after the pools are
        // gone gets an empty name.
        const TVNAccountPools* pools = current();
        return pools ? pools->sqlNameOfHandle(handle) : QString();
    });
}

QString TVNAccountPools::sqlNameOfHandle(const void* handle) const
{
    const auto wanted = qint64(reinterpret_cast<quintptr>(handle));
    // Closed connections report 0 too, so a null handle would otherwise match the first of them.
    if (wanted == 0)
        return QString();
    for (const auto& pool : FPools)
        for (const TVNPooledConnection* c : pool)
            if (c && c->handle() == wanted)
                return c->sqlConnectionName();
    // A module may still hold the handle of a removed account's connection, and it has to resolve
    // as before.
    for (const TVNPooledConnection* c : FRetired)
        if (c && c->handle() == wanted)
            return c->sqlConnectionName();
    return QString();
}

TVNAccountPools::~TVNAccountPools()
{
    // The connections are children and go with us; free them now, while we still know the order.
    for (const auto& pool : FPools) {
        // Deleting a child takes it off its parent's list, so the QObject destructor does not free
        // it a second time.
        for (TVNPooledConnection* c : pool)
            delete c;
    }
    FPools.clear();
    qDeleteAll(FRetired);
    FRetired.clear();
}

TVNAccountPools* TVNAccountPools::current()
{
    return gCurrentPools.data();
}

QString TVNAccountPools::connectionName(int account, int n)
{
    return QStringLiteral("FDConnection_%1_%2").arg(account).arg(n);
}

void TVNAccountPools::append(const TJson& entry)
{
    // Read before anything is added, so it is the number the new account will have.
    const int account = count();
    std::array<TVNPooledConnection*, 5> pool{};
    try {
        const QString text = vnAccountConnectionString(entry);
        const QStringList params = vnAccountParams(entry);
        // One record for all five: a failed open in one slot holds the others back as well.
        auto backoff = std::make_shared<TVNPoolBackoff>();
        for (int n = 0; n < 5; ++n)
            pool[n] = new TVNPooledConnection(connectionName(account, n), text, params, this, backoff);
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        // Slots filled before the exception are replaced too, so the whole account consists of
        // placeholders. Deleting a slot that is still null does nothing.
        for (int n = 0; n < 5; ++n) {
            delete pool[n];
            pool[n] = new TVNPooledConnection(connectionName(account, n), reason, this);
        }
        // Stored before the exception goes on, so a failed entry still takes up its account number
        // and later entries keep theirs.
        FPools.append(pool);
        throw;
    }
    FPools.append(pool);
}

bool TVNAccountPools::openAccount(int account)
{
    if (account < 0 || account >= count())
        return false;
    const auto& pool = FPools[account];
    QString error;
    // Slot 0 decides for the account: if it fails, the other slots are not tried. Failures in
    // slots 1 to 4 are just logged and the account still counts as open.
    if (!pool[0]->open(&error)) {
        vnDebugMsg(QStringLiteral("Account %1 is not connected: %2").arg(account).arg(error));
        return false;
    }
    for (int n = 1; n < 5; ++n) {
        if (!pool[n]->open(&error))
            vnDebugMsg(QStringLiteral("%1 is not connected: %2").arg(pool[n]->objectName(), error));
    }
    return true;
}

bool TVNAccountPools::connected(int account) const
{
    return account >= 0 && account < count() && FPools[account][0]->connected();
}

QString TVNAccountPools::problem(int account) const
{
    if (account < 0 || account >= count() || FPools[account][0]->connected())
        return QString();
    return FPools[account][0]->problem();
}

TVNPooledConnection* TVNAccountPools::connection(int account, int n) const
{
    if (account < 0 || account >= count() || n < 0 || n > 4)
        return nullptr;
    return FPools[account][n];
}

void TVNAccountPools::remove(int account)
{
    if (account < 0 || account >= count())
        return;
    for (TVNPooledConnection* c : FPools[account]) {
        // An open connection may have given out its handle, so it is kept until the pools object
        // is destroyed.
        if (c->connected()) {
            c->setObjectName(QString());  // no pool name finds it any more
            FRetired.append(c);
        } else {
            delete c;  // a closed connection never handed out a handle
        }
    }
    FPools.removeAt(account);
    // Later accounts have moved down by one and their names must follow: after account 1 is
    // removed, FDConnection_2_0 becomes FDConnection_1_0. vnPoolHandle relies on these names.
    for (int k = account; k < count(); ++k) {
        for (int n = 0; n < 5; ++n)
            FPools[k][n]->setObjectName(connectionName(k, n));
    }
}

TJson TVNAccountPools::handleEntry(int account, const TJson& configEntry) const
{
    TJson handles = TJson::array();
    // The position in the list is the slot number, so a slot that is not open still gets an entry,
    // 0.
    for (int n = 0; n < 5; ++n) {
        const TVNPooledConnection* c = connection(account, n);
        handles.push_back(c ? c->handle() : qint64(0));
    }
    TJson item = TJson::object();
    item["name"] = vnU8(vnJsonValueText(vnJsonGet(configEntry, "name")));
    item["handle"] = std::move(handles);
    return item;
}

// --- entries ---

QString vnAccountConnectionString(const TJson& entry)
{
    // The results are not used; these two calls just reject an entry without a name or remark
    // text.
    requiredText(entry, "name");
    requiredText(entry, "remark");
    const QString stored = requiredText(entry, "string");
    QString text = stored;
    const bool secret = vnJsonInt(entry, "secret", 0) == 1;
    if (secret) {
        try {
            text = vnDecrypt(stored, vnPassPhrase());
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string("the enciphered connection string cannot be deciphered (")
                                     + e.what() + ")");
        }
        if (text.trimmed().isEmpty())
            throw std::runtime_error("the enciphered connection string deciphers to nothing"
                                     " (another pass phrase?)");
    }
    // Merged for the check alone, since DriverID or Database may come from the parameter lines.
    // The returned text leaves those lines out, and append() passes them on separately.
    QList<TVNConnectionParam> params = vnParseConnectionString(text);
    for (const QString& line : vnAccountParams(entry))
        params.append(vnParseConnectionString(line));
    if (vnConnectionParam(params, QStringLiteral("DriverID")).trimmed().isEmpty()
        && vnConnectionParam(params, QStringLiteral("Database")).trimmed().isEmpty())
        throw std::runtime_error(secret ? "the deciphered connection string names neither a DriverID nor a"
                                          " Database (another pass phrase?)"
                                        : "the connection string names neither a DriverID nor a Database");
    return text;
}

QStringList vnAccountParams(const TJson& entry)
{
    // The member has to be there, but its list may be empty.
    const TJson& params = requiredMember(entry, "params");
    if (!params.is_array())
        throw std::runtime_error("\"params\" must be a list of texts");
    QStringList lines;
    for (const TJson& line : params)
        lines << vnJsonValueText(line);
    return lines;
}

qint64 vnConnectionHandle(const QString& name)
{
    TVNAccountPools* pools = TVNAccountPools::current();
    // Direct children suffice because append() makes the pools object the owner of each
    // connection. Retired connections have lost their name and are not found.
    TVNPooledConnection* c = pools
        ? pools->findChild<TVNPooledConnection*>(name, Qt::FindDirectChildrenOnly)
        : nullptr;
    if (!c)
        throw EVNConnectionError(QStringLiteral("no database connection named %1").arg(name).toStdString());
    // Opens the connection if necessary, so this throws when that fails or the retry wait is still
    // running.
    return c->connectedHandle();
}

qint64 vnPoolHandle(int account, int n)
{
    return vnConnectionHandle(TVNAccountPools::connectionName(account, n));
}

QStringList vnBuildAccountPools(TVNAccountPools* pools)
{
    QStringList problems;
    const TJson* accounts = vnJsonFind(gConfig, "database");
    TJson handles = TJson::array();
    if (accounts && accounts->is_array()) {
        for (const TJson& entry : *accounts) {
            // append() adds an account even when it throws, so `i` is valid for handleEntry below
            // in either case.
            const int i = pools->count();
            try {
                pools->append(entry);
                int enabled = 1;
                // Has its own handler so that a bad value leaves a properly built account closed,
                // instead of reporting it as one that cannot be built.
                try {
                    enabled = vnJsonInt(entry, "enabled", 1);
                } catch (const std::exception&) {
                    problems << QStringLiteral("Account %1: \"enabled\" is not a number; the account stays closed.").arg(i);
                    enabled = 0;
                }
                // A failed connection is not added to `problems`; openAccount logs it and the
                // handles show 0.
                if (enabled == 1)
                    pools->openAccount(i);
            } catch (const std::exception& e) {
                problems << QStringLiteral("Account %1 cannot be built: %2").arg(i).arg(QString::fromUtf8(e.what()));
            }
            // Runs for failed entries too, so the position in "db" equals the account number.
            handles.push_back(pools->handleEntry(i, entry));
        }
    }
    gDbHandles = TJson::object();
    gDbHandles["db"] = std::move(handles);
    return problems;
}
