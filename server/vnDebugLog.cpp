#include "vnDebugLog.h"

#include <QByteArray>
#include <cstdio>

QString vnDebugLine(const QDateTime& when, const QString& msg)
{
    return when.toString(QStringLiteral("hh:mm:ss zzz ")) + msg;
}

bool vnDebugFromEnvironment()
{
    return qEnvironmentVariable("VORNA_DEBUG") == QLatin1String("1");
}

void vnWriteStderrLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
