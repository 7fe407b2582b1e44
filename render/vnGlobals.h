// Process values, one per process. They live in the shared base library so that the host and
// every plug-in module see the same copy.
#pragma once

#include "vnJson.h"
#include "vnSettings.h"

#include <QDateTime>
#include <QString>

// --- program start ---
extern QString gAppDir;       // program folder, always ending in "/"
extern QString gTitle;        // "VornaServer v20251230"
extern int gPort;             // HTTP port ("port"; default kDefaultPort, a command-line port wins)
extern int gShuntFlag;        // sixth command-line argument
extern QDateTime gStartTime;  // base of uptime and instance expiry

// --- configuration (config.json) ---
extern TJson gConfig;         // the one in-memory copy of config.json
// (the other settings: gSettings, vnSettings.h)
inline constexpr int kDefaultPort = 9000;
inline constexpr int kDefaultMaxUploadSize = 60;
inline constexpr int kDefaultExpire = 1800;
inline constexpr char kDefaultUploadDir[] = "upload/";
extern int gMaxUploadSize;    // "max_upload_size": MiB, default kDefaultMaxUploadSize
extern int gExpire;           // "expire": seconds, default kDefaultExpire
extern QString gUploadDir;    // "upload_dir": relative to gAppDir, ends in "/"; default kDefaultUploadDir
extern QString gErrorHtml;    // "errorhtml": page answered when an application cannot be served; default vnBuiltinErrorHtml()

// --- manager channel ---
extern bool gManaged;
extern int gIdleHour;

// --- database accounts ---
extern TJson gDbHandles;      // {"db":[...]} handed to application modules

// Seconds since gStartTime (the clock of instance expiry).
double vnSecondsSinceStart();
// The expiry second of an instance created or kept alive now: seconds since start plus gExpire,
// added in 64 bits and capped at INT_MAX, so a large "expire" never wraps to the past.
int vnExpirySecond();
// The built-in error page (default of "errorhtml").
QString vnBuiltinErrorHtml();
