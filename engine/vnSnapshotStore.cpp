#include "vnSnapshotStore.h"

#include "accounts/vnConnectionString.h"
#include "accounts/vnPools.h"
#include "vnDebugLog.h"
#include "vnGlobals.h"
#include "vnLog.h"
#include "vnSettings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <memory>

namespace {

const QString kConnection = QStringLiteral("vorna-snapshots");

// Both databases read these statements alike (SQLite 3.35 and later, PostgreSQL 9.5 and later).
const QString kCreate = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS vorna_snapshots (handle BIGINT NOT NULL, origin BIGINT NOT NULL, "
    "app TEXT NOT NULL, saved BIGINT NOT NULL, state TEXT NOT NULL, PRIMARY KEY (handle, origin))");
const QString kUpsert = QStringLiteral(
    "INSERT INTO vorna_snapshots (handle, origin, app, saved, state) VALUES (?, ?, ?, ?, ?) "
    "ON CONFLICT (handle, origin) DO UPDATE SET app = excluded.app, saved = excluded.saved, state = excluded.state");
// Select and delete in one statement: of two servers taking one row, one gets it. A handle that
// rows of two processes share is taken by neither: the page's own row cannot be told apart.
const QString kTake = QStringLiteral(
    "DELETE FROM vorna_snapshots WHERE handle = ? AND app = ? "
    "AND (SELECT count(*) FROM vorna_snapshots WHERE handle = ? AND app = ?) = 1 RETURNING state");

struct TStoreHealth
{
    qint64 failedAtMs = -1;  // monotonic time of the last failure of a shared store, -1 when none
    bool reported = false;   // the failure is in the log; logged again only after a success
};

TStoreHealth& health()
{
    static TStoreHealth value;
    return value;
}

qint64 monotonicMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// This process's rows. Never 0: that marks rows of the older single-key file.
qint64 origin()
{
    static const qint64 value = qint64(QRandomGenerator::system()->generate64() >> 2) + 1;
    return value;
}

bool shared()
{
    return !gSettings.SnapshotAccount.isEmpty();
}

QString storeName()
{
    return shared() ? QStringLiteral("the database account \"%1\"").arg(gSettings.SnapshotAccount)
                    : gAppDir + QStringLiteral("snapshots.db");
}

void reportOnce(const QString& AWhy)
{
    if (health().reported)
        return;
    health().reported = true;
    vnWriteStderrLine(vnDebugLine(QDateTime::currentDateTime(),
                                  QStringLiteral("Snapshot store (%1): %2; pages are not kept until it works again.")
                                      .arg(storeName(), AWhy)));
}

// The upsert, prepared once per connection: a write of thousands of instances would otherwise
// parse the same statement for each of them.
std::unique_ptr<QSqlQuery>& keptUpsert()
{
    static std::unique_ptr<QSqlQuery> query;
    return query;
}

void closeConnection()
{
    keptUpsert().reset();  // a statement must not outlive its connection
    if (!QSqlDatabase::contains(kConnection))
        return;
    QSqlDatabase::database(kConnection, false).close();
    QSqlDatabase::removeDatabase(kConnection);
}

// A failed open or statement: logged once; a shared store is closed and left alone for the retry
// period, so a database that is gone costs one wait per period, not one per page.
void failed(const QString& AWhy)
{
    reportOnce(AWhy.trimmed().isEmpty() ? QStringLiteral("the database gave no reason") : AWhy.trimmed());
    if (!shared())
        return;
    health().failedAtMs = monotonicMs();
    closeConnection();
}

// The configured account as connection settings, or why it cannot be the store.
bool accountSettings(TVNSqlSettings& AOut, QString& AWhy)
{
    const TJson* accounts = vnJsonFind(gConfig, "database");
    if (accounts && accounts->is_array()) {
        for (const TJson& entry : *accounts) {
            if (vnJsonValueText(vnJsonGet(entry, "name")) != gSettings.SnapshotAccount)
                continue;
            try {
                if (vnJsonInt(entry, "enabled", 1) != 1) {
                    AWhy = QStringLiteral("the account is disabled");
                    return false;
                }
                AOut = vnSqlSettings(vnAccountConnectionString(entry), vnAccountParams(entry), gAppDir);
            } catch (const std::exception& e) {
                AWhy = QString::fromUtf8(e.what());
                return false;
            }
            if (AOut.qtDriver != QLatin1String("QPSQL")) {
                AWhy = QStringLiteral("the account is not a PostgreSQL database");
                return false;
            }
            vnAddConnectTimeout(AOut, gSettings.DbConnectTimeout);
            // A server that vanished from the network ends a statement too, not only a slow one.
            if (!AOut.connectOptions.contains(QLatin1String("tcp_user_timeout"), Qt::CaseInsensitive))
                AOut.connectOptions += QStringLiteral(";tcp_user_timeout=%1").arg(gSettings.DbConnectTimeout * 1000);
            return true;
        }
    }
    AWhy = QStringLiteral("config.json has no such account");
    return false;
}

// Rows written before rows had an origin keep their handle, under origin 0.
bool upgradeOlderFile(QSqlDatabase& ADb)
{
    QSqlQuery columns(ADb);
    if (!columns.exec(QStringLiteral("PRAGMA table_info(vorna_snapshots)")))
        return false;
    QStringList names;
    while (columns.next())
        names << columns.value(1).toString();
    columns.finish();
    if (names.isEmpty() || names.contains(QLatin1String("origin")))
        return true;
    QSqlQuery step(ADb);
    return step.exec(QStringLiteral("ALTER TABLE vorna_snapshots RENAME TO vorna_snapshots_single"))
        && step.exec(kCreate)
        && step.exec(QStringLiteral("INSERT INTO vorna_snapshots (handle, origin, app, saved, state) "
                                    "SELECT handle, 0, app, saved, state FROM vorna_snapshots_single"))
        && step.exec(QStringLiteral("DROP TABLE vorna_snapshots_single"));
}

QSqlDatabase openSqlite()
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(gAppDir + QStringLiteral("snapshots.db"));
    if (!db.open()) {
        failed(QStringLiteral("cannot open: ") + db.lastError().text());
        return QSqlDatabase();
    }
    QSqlQuery setup(db);
    // Written after answers, read at a recreation: the write-ahead log keeps both short, and a
    // lost last write costs only the last change, not the file.
    setup.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    setup.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    const bool made = db.transaction() && upgradeOlderFile(db) && setup.exec(kCreate) && db.commit();
    if (!made) {
        const QString why = setup.lastError().text() + db.lastError().text();
        db.rollback();
        failed(why);
        db.close();
        return QSqlDatabase();
    }
    return db;
}

QSqlDatabase openShared()
{
    if (health().failedAtMs >= 0 && monotonicMs() - health().failedAtMs < qint64(gSettings.DbRetrySeconds) * 1000)
        return QSqlDatabase();
    TVNSqlSettings settings;
    QString problem;
    if (!accountSettings(settings, problem)) {
        failed(problem);
        return QSqlDatabase();
    }
    QSqlDatabase db = vnAddSqlDatabase(settings, kConnection);
    QString why;
    if (db.open()) {
        QSqlQuery setup(db);
        // Two servers starting at once may both create the table; the loser sees it made.
        if (setup.exec(QStringLiteral("SET statement_timeout = %1").arg(gSettings.DbConnectTimeout * 1000))
            && (setup.exec(kCreate) || setup.exec(kCreate)))
            return db;
        why = setup.lastError().text();
    } else {
        why = QStringLiteral("cannot connect: ") + db.lastError().text();
    }
    db = QSqlDatabase();
    failed(why);
    return QSqlDatabase();
}

QSqlDatabase store()
{
    if (QSqlDatabase::contains(kConnection)) {
        {
            QSqlDatabase db = QSqlDatabase::database(kConnection, false);
            if (db.isOpen())
                return db;
        }
        keptUpsert().reset();
        QSqlDatabase::removeDatabase(kConnection);
    }
    QSqlDatabase db = shared() ? openShared() : openSqlite();
    if (db.isOpen() && health().reported) {
        health().reported = false;
        vnWriteStderrLine(vnDebugLine(QDateTime::currentDateTime(),
                                      QStringLiteral("Snapshot store (%1) works again.").arg(storeName())));
    }
    if (db.isOpen())
        health().failedAtMs = -1;
    return db;
}

} // namespace

bool vnStoreSnapshot(qint64 AHandle, const QString& AApp, const TJson& AState)
{
    QSqlDatabase db = store();
    if (!db.isOpen())
        return false;
    std::unique_ptr<QSqlQuery>& query = keptUpsert();
    if (!query) {
        query = std::make_unique<QSqlQuery>(db);
        if (!query->prepare(kUpsert)) {
            const QString why = query->lastError().text();
            query.reset();
            db = QSqlDatabase();
            failed(why);
            return false;
        }
    }
    query->bindValue(0, AHandle);
    query->bindValue(1, origin());
    query->bindValue(2, AApp.toLower());
    query->bindValue(3, QDateTime::currentSecsSinceEpoch());
    query->bindValue(4, vnJsonToText(AState));
    if (!query->exec()) {
        const QString why = query->lastError().text();
        query.reset();
        db = QSqlDatabase();
        failed(why);
        return false;
    }
    query->finish();  // done with, so the batch's commit finds no statement in progress
    return true;
}

std::optional<TJson> vnTakeSnapshot(qint64 AHandle, const QString& AApp)
{
    QSqlDatabase db = store();
    if (!db.isOpen())
        return std::nullopt;
    const QString app = AApp.toLower();
    QSqlQuery query(db);
    query.prepare(kTake);
    query.addBindValue(AHandle);
    query.addBindValue(app);
    query.addBindValue(AHandle);
    query.addBindValue(app);
    if (!query.exec()) {
        const QString why = query.lastError().text();
        query = QSqlQuery();
        db = QSqlDatabase();
        failed(why);
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    const QString text = query.value(0).toString();
    query.finish();
    TJson state = vnTextToJson(text);
    if (!state.is_object())
        return std::nullopt;
    return state;
}

void vnDropOldSnapshots(int AHours)
{
    QSqlDatabase db = store();
    if (!db.isOpen())
        return;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM vorna_snapshots WHERE saved < ?"));
    query.addBindValue(QDateTime::currentSecsSinceEpoch() - qint64(AHours) * 3600);
    query.exec();
}

void vnOpenSnapshotStore()
{
    store();
}

TVNSnapshotBatch::TVNSnapshotBatch()
{
    QSqlDatabase db = store();
    FOpen = db.isOpen() && db.transaction();
}

TVNSnapshotBatch::~TVNSnapshotBatch()
{
    if (!FOpen)
        return;
    QSqlDatabase db = QSqlDatabase::database(kConnection, false);
    if (db.isOpen() && db.commit())
        return;
    db = QSqlDatabase();
    failed(QStringLiteral("a batch of writes was not committed"));
}

void vnCloseSnapshotStore()
{
    closeConnection();
}
