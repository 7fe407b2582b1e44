// Runs tests/support/pg_cluster.sh (start, stop, ...) for the tests that need a throw-away
// PostgreSQL server; the including test target defines VORNA_PG_CLUSTER_SCRIPT. The exit code,
// -1 when the script did not end normally; 77 means the server binaries are not installed.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

inline int vnRunPgClusterScript(const QStringList& AArgs, QString* AOutput = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(VORNA_PG_CLUSTER_SCRIPT)} + AArgs);
    p.waitForFinished(180000);
    if (AOutput)
        *AOutput = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
