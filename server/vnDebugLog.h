// Formatting of debug log lines and the standard-error mirror switched on by VORNA_DEBUG=1.
#pragma once

#include "vnSettings.h"

#include <QDateTime>
#include <QString>

// Longest message kept in one log line: gSettings.LogLineMax; 0 keeps whole messages, and a
// setting below this is refused. Some lines carry whole request bodies; a longer message ends
// in " ... (N more)".
constexpr int kMinLogLineMax = 80;

// The message cut to maxChars characters (never inside a surrogate pair) with a
// " ... (N more)" tail naming the characters left out; unchanged when it fits or maxChars is 0.
QString vnCutLogMessage(const QString& msg, int maxChars);

// "hh:mm:ss zzz " followed by the message, cut to gSettings.LogLineMax characters.
QString vnDebugLine(const QDateTime& when, const QString& msg);

// True when the environment asks for the Debug tab at start and a copy of every line on stderr.
bool vnDebugFromEnvironment();

// Writes one line (UTF-8, newline added) to standard error.
void vnWriteStderrLine(const QString& line);
