#include "vnSnapshotStore.h"

#include "vnGlobals.h"
#include "vnLog.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kConnection = QStringLiteral("vorna-snapshots");

QSqlDatabase store()
{
    if (QSqlDatabase::contains(kConnection)) {
        QSqlDatabase db = QSqlDatabase::database(kConnection, false);
        if (db.isOpen())
            return db;
        QSqlDatabase::removeDatabase(kConnection);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(gAppDir + QStringLiteral("snapshots.db"));
    if (!db.open()) {
        vnDebugMsg(QStringLiteral(" -> snapshot store: cannot open %1: %2").arg(db.databaseName(), db.lastError().text()));
        return QSqlDatabase();
    }
    QSqlQuery setup(db);
    // Written after answers, read at a recreation: the write-ahead log keeps both short, and a
    // lost last write costs only the last change, not the file.
    setup.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    setup.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    if (!setup.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS vorna_snapshots (handle INTEGER PRIMARY KEY, "
                                   "app TEXT NOT NULL, saved INTEGER NOT NULL, state TEXT NOT NULL)"))) {
        vnDebugMsg(QStringLiteral(" -> snapshot store: ") + setup.lastError().text());
        db.close();
        return QSqlDatabase();
    }
    return db;
}

} // namespace

bool vnStoreSnapshot(qint64 AHandle, const QString& AApp, const TJson& AState)
{
    QSqlDatabase db = store();
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO vorna_snapshots (handle, app, saved, state) VALUES (?, ?, ?, ?)"));
    query.addBindValue(AHandle);
    query.addBindValue(AApp.toLower());
    query.addBindValue(QDateTime::currentSecsSinceEpoch());
    query.addBindValue(vnJsonToText(AState));
    if (!query.exec()) {
        vnDebugMsg(QStringLiteral(" -> snapshot store: ") + query.lastError().text());
        return false;
    }
    return true;
}

std::optional<TJson> vnTakeSnapshot(qint64 AHandle, const QString& AApp)
{
    QSqlDatabase db = store();
    if (!db.isOpen())
        return std::nullopt;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT app, state FROM vorna_snapshots WHERE handle = ?"));
    query.addBindValue(AHandle);
    if (!query.exec() || !query.next())
        return std::nullopt;
    const QString app = query.value(0).toString();
    const QString text = query.value(1).toString();
    query.finish();
    if (app != AApp.toLower())
        return std::nullopt;
    QSqlQuery drop(db);
    drop.prepare(QStringLiteral("DELETE FROM vorna_snapshots WHERE handle = ?"));
    drop.addBindValue(AHandle);
    drop.exec();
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

TVNSnapshotBatch::TVNSnapshotBatch()
{
    QSqlDatabase db = store();
    FOpen = db.isOpen() && db.transaction();
}

TVNSnapshotBatch::~TVNSnapshotBatch()
{
    if (FOpen && !QSqlDatabase::database(kConnection, false).commit())
        vnDebugMsg(QStringLiteral(" -> snapshot store: a batch of writes was not committed"));
}

void vnCloseSnapshotStore()
{
    if (!QSqlDatabase::contains(kConnection))
        return;
    QSqlDatabase::database(kConnection, false).close();
    QSqlDatabase::removeDatabase(kConnection);
}
