// When the live instances' state goes to the snapshot store, and when it comes back.
//
// Written: at a clean stop (every instance), every `snapshot_interval` seconds (the instances that
// answered an event since the last write, in one transaction), or, with interval 0, on the next
// turn of the event loop after an answered event, when its answer has gone out. Taken back: when a
// page's recreation builds a new instance of the same application for a gone handle.
#pragma once

#include <QString>

class TCustomForm;

// Starts the interval writes (server start; reads gSettings).
void vnSnapshotsStart();
// Notes the application of a new instance (its snapshots are kept under that name).
void vnSnapshotTrack(TCustomForm* AForm, const QString& AApp);
// An event of this instance was answered: its snapshot is written at the next interval, or, with
// interval 0, right after this turn of the event loop.
void vnSnapshotAnswered(TCustomForm* AForm);
// Writes every live instance's snapshot now (a clean stop).
void vnSnapshotWriteAll();
// Gives the new instance the state its predecessor AOldHandle left, when the store holds one for
// the same application; true when it did.
bool vnSnapshotRestore(TCustomForm* ANew, qint64 AOldHandle, const QString& AApp);
