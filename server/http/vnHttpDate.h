// HTTP dates ("Sun, 06 Nov 1994 08:49:37 GMT") without the locale.
#pragma once

#include <QByteArray>

// The current time as an HTTP date; formatted once per second and reused.
const QByteArray& vnHttpDateNow();
// Seconds since the epoch as an HTTP date.
QByteArray vnHttpDate(qint64 secsSinceEpoch);
// Parses an HTTP date (IMF-fixdate, RFC 850 or asctime form); false when it is none of them.
bool vnParseHttpDate(const QByteArray& text, qint64& secsSinceEpoch);
