/*
 * Defines the process-wide settings with their built-in defaults and the clock for instance
 * expiry, which counts from gStartTime and adds gExpire.
 */
#include "vnGlobals.h"

#include <algorithm>
#include <cmath>
#include <limits>

QString gAppDir;
QString gTitle = QStringLiteral("VornaServer v20251230");
int gPort = kDefaultPort;
int gShuntFlag = 0;
QDateTime gStartTime = QDateTime::currentDateTimeUtc();

TJson gConfig = TJson::object();
int gMaxUploadSize = kDefaultMaxUploadSize;
int gExpire = kDefaultExpire;
QString gUploadDir = QLatin1String(kDefaultUploadDir);
QString gErrorHtml = vnBuiltinErrorHtml();

bool gManaged = false;
int gIdleHour = 6;

TJson gDbHandles = TJson::object();

double vnSecondsSinceStart()
{
    // In UTC milliseconds: local dates would cost a time-zone lookup on every request.
    return (QDateTime::currentMSecsSinceEpoch() - gStartTime.toMSecsSinceEpoch()) / 1000.0;
}

int vnExpirySecond()
{
    // Uptime is rounded to the nearest second: 99.6 s with gExpire 1800 gives 1900. A negative
    // sum, possible after the system clock is set back, becomes 0.
    const qint64 at = qint64(std::llround(vnSecondsSinceStart())) + qint64(gExpire);
    return int(std::clamp<qint64>(at, 0, std::numeric_limits<int>::max()));
}
