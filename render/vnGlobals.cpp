#include "vnGlobals.h"

#include <algorithm>
#include <cmath>
#include <limits>

QString gAppDir;
QString gTitle = QStringLiteral("VornaServer v20251230");
int gPort = 9000;
int gShuntFlag = 0;
QDateTime gStartTime = QDateTime::currentDateTime();

TJson gConfig = TJson::object();
int gMaxUploadSize = 60;
int gExpire = 1800;
int gMaxInstances = 20000;
int gMaxInstancesPerClient = 500;
int gMaxHintKb = 64;
QString gUploadDir = QStringLiteral("upload/");
QString gErrorHtml = vnBuiltinErrorHtml();

bool gManaged = false;
int gIdleHour = 6;

TJson gDbHandles = TJson::object();

double vnSecondsSinceStart()
{
    return gStartTime.msecsTo(QDateTime::currentDateTime()) / 1000.0;
}

int vnExpirySecond()
{
    const qint64 at = qint64(std::llround(vnSecondsSinceStart())) + qint64(gExpire);
    return int(std::clamp<qint64>(at, 0, std::numeric_limits<int>::max()));
}
