// Process values, one per process. They live in the shared base library so that the host and
// every plug-in module see the same copy.
#pragma once

#include "vnJson.h"

#include <QDateTime>
#include <QString>

// --- program start ---
extern QString gAppDir;       // program folder, always ending in "/"
extern QString gTitle;        // "VornaServer v20251230"
extern int gPort;             // HTTP port
extern int gShuntFlag;        // sixth command-line argument
extern QDateTime gStartTime;  // base of uptime and instance expiry

// --- configuration (config.json) ---
extern TJson gConfig;         // the one in-memory copy of config.json
extern int gMaxUploadSize;    // MiB
extern int gExpire;           // seconds
extern int gMaxInstances;     // live instances in all
extern int gMaxInstancesPerClient;  // live instances of one client address
extern int gMaxHintKb;        // KiB a client may grow an instance's hint document to
extern QString gUploadDir;    // relative to gAppDir, ends in "/"
extern QString gErrorHtml;    // page answered when an application cannot be served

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
