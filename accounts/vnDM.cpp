/*
 * Defines the global data module pointer and lists Qt's SQL drivers.
 */
#include "vnDM.h"

#include <QSqlDatabase>

TDM* DM = nullptr;

TDM::TDM(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
}

QStringList TDM::AvailableDrivers()
{
    return QSqlDatabase::drivers();
}
