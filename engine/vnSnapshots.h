// When the live instances' state goes to the snapshot store, and when it comes back.
//
// Written: at a clean stop, every `snapshot_interval` seconds (a walk over the instances, like
// housekeeping's), or, with interval 0, after each answered event: the instance is noted and
// written on the next turn of the event loop, after its answer went out. Taken back: when a
// page's recreation builds a new instance of the same application for a gone handle.
#pragma once

#include <QString>

class TCustomForm;

// Starts the interval writes (server start; reads gSettings).
void vnSnapshotsStart();
// Notes the application of a new instance (its snapshots are kept under that name).
void vnSnapshotTrack(TCustomForm* AForm, const QString& AApp);
// An event of this instance was answered: with interval 0 its snapshot is written soon.
void vnSnapshotAnswered(TCustomForm* AForm);
// Writes every live instance's snapshot now (the interval, a clean stop).
void vnSnapshotWriteAll();
// Gives the new instance the state its predecessor AOldHandle left, when the store holds one for
// the same application; true when it did.
bool vnSnapshotRestore(TCustomForm* ANew, qint64 AOldHandle, const QString& AApp);
