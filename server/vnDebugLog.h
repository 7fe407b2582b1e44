// Formatting of debug log lines and the standard-error mirror switched on by VORNA_DEBUG=1.
#pragma once

#include <QDateTime>
#include <QString>

// "hh:mm:ss zzz " followed by the message unchanged.
QString vnDebugLine(const QDateTime& when, const QString& msg);

// True when the environment asks for the Debug tab at start and a copy of every line on stderr.
bool vnDebugFromEnvironment();

// Writes one line (UTF-8, newline added) to standard error.
void vnWriteStderrLine(const QString& line);
