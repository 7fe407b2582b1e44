// The data module. The database drivers are Qt SQL plug-ins that load on first use, so there is
// nothing to link here; the object exists so the program creates its parts in the usual order,
// and it answers which drivers this installation offers.
#pragma once

#include <QObject>
#include <QStringList>

class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);

    // The Qt SQL drivers that can be loaded (QSQLITE, QPSQL, ...).
    static QStringList AvailableDrivers();
};

extern TDM* DM;
