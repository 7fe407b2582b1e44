// The snapshot choices applications make for their forms (include/vorna/vnSnapshot.h): opting
// out and their own members. Kept here, in the library modules link, for the host to read.
#pragma once

#include "vorna/vnSnapshot.h"

#include <QList>

struct TVNSnapshotMember
{
    QString Name;
    std::function<QVariant()> Get;
    std::function<void(const QVariant&)> Set;
};

// True when the application left this form out of the snapshots.
bool vnSnapshotOptedOut(const TComponent* AForm);
// The members the application added to this form's snapshot (empty when none).
QList<TVNSnapshotMember> vnSnapshotMembersOf(const TComponent* AForm);
