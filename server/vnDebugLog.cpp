/*
 * Turns a message into one timestamped log line, cut to the configured length, and writes lines to
 * standard error, flushing after each one.
 */
#include "vnDebugLog.h"

#include <QByteArray>
#include <cstdio>


QString vnCutLogMessage(const QString& msg, int maxChars)
{
    if (maxChars <= 0 || msg.size() <= maxChars)
        return msg;
    qsizetype keep = maxChars;
    // With 80 of 200 characters allowed the tail says 120 more, or 121 when a pair would be split.
    if (msg.at(keep - 1).isHighSurrogate())
        --keep;
    return msg.left(keep) + QStringLiteral(" ... (%1 more)").arg(msg.size() - keep);
}

QString vnDebugLine(const QDateTime& when, const QString& msg)
{
    return when.toString(QStringLiteral("hh:mm:ss zzz ")) + vnCutLogMessage(msg, gSettings.LogLineMax);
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
