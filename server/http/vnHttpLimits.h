// Bounds of the HTTP front end against clients that send too much, too slowly or never read.
// Read from config.json at start (server/vnConfig.cpp); the listener and the POST roads read
// them when they need them, so tests may change them at any time.
#pragma once

#include <QtGlobal>

struct TVNHttpLimits
{
    int MaxConnections = 10000;    // open client connections; past it a new one gets 503
    int HeaderTimeoutSec = 30;     // time to send a complete request head
    int KeepAliveTimeoutSec = 120; // idle time between requests
    int MaxUnsentKb = 4096;        // queued output before the next request waits (channels drop)
    int MaxPostKb = 1024;          // bodies of interactions, path messages and direct calls
    int MaxInflightMb = 256;       // accepted bodies held across all connections
};

extern TVNHttpLimits gHttpLimits;

// The same in bytes, computed wide.
inline qint64 vnMaxUnsentBytes() { return qint64(gHttpLimits.MaxUnsentKb) * 1024; }
inline qint64 vnMaxPostBytes() { return qint64(gHttpLimits.MaxPostKb) * 1024; }
inline qint64 vnMaxInflightBytes() { return qint64(gHttpLimits.MaxInflightMb) * 1048576; }
