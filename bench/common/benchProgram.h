// The in-process benchmarks' program folder and the request a browser's page open carries.
#pragma once

#include "engine/vnProcessData.h"

#include <QDir>
#include <QFile>
#include <QString>

// Copies every module file ("*.dll") of AFrom into ATo (made when missing).
inline void benchCopyModules(const QString& AFrom, const QString& ATo)
{
    QDir().mkpath(ATo);
    const QDir from(AFrom);
    for (const QString& name : from.entryList({QStringLiteral("*.dll")}, QDir::Files))
        QFile::copy(from.filePath(name), ATo + QLatin1Char('/') + name);
}

// A request from a browser on this machine, with the given User-Agent.
inline TVNRequest benchBrowserRequest(const QString& AUserAgent)
{
    TVNRequest r;
    r.UserAgent = AUserAgent;
    r.Host = QStringLiteral("127.0.0.1:9000");
    r.HostName = QStringLiteral("127.0.0.1");
    r.HostPort = QStringLiteral("9000");
    r.PeerAddr = QStringLiteral("127.0.0.1");
    return r;
}
