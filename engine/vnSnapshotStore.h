// The snapshot store: one row per instance with its application and its state document
// (engine/vnSnapshotState.h). By default an SQLite file of the program folder ("snapshots.db");
// with config.json "snapshot_account" a table in that database account's PostgreSQL database,
// which every server behind the proxy shares, so any of them can restore a page another one built.
//
// A row is keyed by the instance's handle and the writing process's origin (a random number of
// the process): handles are unique within a process only, so two servers, or one server before
// and after a restart, may hand out the same handle. A write never replaces another process's
// row; a take restores a handle's row only when exactly one row of that application holds it.
//
// Every call runs on the host's thread. A store that cannot be opened logs why once, is left
// alone for "db_retry_seconds", and is then tried again; a statement may take at most
// "db_connect_timeout" seconds.
#pragma once

#include "vnJson.h"

#include <QString>

#include <optional>

// Writes (or replaces) the snapshot of one instance of this process.
bool vnStoreSnapshot(qint64 AHandle, const QString& AApp, const TJson& AState);
// The snapshot of a handle, which the call removes from the store; none when there is none, when
// it belongs to another application (the name compared without regard to case), or when more
// than one process left one under this handle (the page's own cannot be told apart). Of two
// servers taking one snapshot at once, one gets it.
std::optional<TJson> vnTakeSnapshot(qint64 AHandle, const QString& AApp);
// Drops the snapshots older than the given hours.
void vnDropOldSnapshots(int AHours);
// Opens the store ahead of the first page that needs it (the server's start).
void vnOpenSnapshotStore();
// Many writes as one transaction of the store: the batch begins when made and commits when it goes.
class TVNSnapshotBatch
{
public:
    TVNSnapshotBatch();
    ~TVNSnapshotBatch();
    TVNSnapshotBatch(const TVNSnapshotBatch&) = delete;
    TVNSnapshotBatch& operator=(const TVNSnapshotBatch&) = delete;

private:
    bool FOpen = false;
};

// Closes the store (tests; the server's end).
void vnCloseSnapshotStore();
