// The snapshot store: one row per instance handle with its application and its state document
// (engine/vnSnapshotState.h), in an SQLite file of the program folder ("snapshots.db").
//
// Every call runs on the host's thread; a store that cannot be opened or written logs why once
// and is tried again at the next call.
#pragma once

#include "vnJson.h"

#include <QString>

#include <optional>

// Writes (or replaces) the snapshot of one instance.
bool vnStoreSnapshot(qint64 AHandle, const QString& AApp, const TJson& AState);
// The snapshot of a handle, which the call removes from the store; none when there is none or it
// belongs to another application (the name compared without regard to case).
std::optional<TJson> vnTakeSnapshot(qint64 AHandle, const QString& AApp);
// Drops the snapshots older than the given hours.
void vnDropOldSnapshots(int AHours);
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
