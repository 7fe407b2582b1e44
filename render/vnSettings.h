// The bounds and tunings config.json can set, each with its default where it is declared.
// vnApplyConfig() (server/vnConfig.cpp) starts from a default TVNSettings and applies the file
// over it; README.md's "Configuration" table lists the keys. The older values every part of the
// system names (gPort, gExpire, gMaxUploadSize, gUploadDir, gErrorHtml) stay process values of
// their own (vnGlobals.h), with their defaults stated there.
#pragma once

#include <QString>

// Bounds of the HTTP front end against clients that send too much, too slowly or never read.
// The listener and the routes read them when they need them, so tests may change them any time.
struct TVNHttpLimits
{
    int MaxConnections = 10000;    // "max_connections": open client connections; past it a new one gets 503
    int HeaderTimeoutSec = 30;     // "header_timeout": time to send a complete request head
    int KeepAliveTimeoutSec = 120; // "keepalive_timeout": idle time between requests
    int MaxUnsentKb = 4096;        // "max_unsent_kb": queued output before the next request waits (channels drop)
    int MaxPostKb = 1024;          // "max_post_kb": bodies of interactions, path messages and direct calls
    int MaxInflightMb = 256;       // "max_inflight_mb": accepted bodies held across all connections
    int ListenBacklog = 1024;      // "listen_backlog": connections the kernel queues until they are accepted
    int BusyPollUs = 1000;         // "busy_poll_us": µs the loop keeps looking for the next request before it sleeps; 0: never
};

struct TVNSettings
{
    int MaxInstances = 20000;         // "max_instances": live instances in all
    int MaxInstancesPerClient = 500;  // "max_instances_per_client": live instances of one client address
    int MaxHintKb = 64;               // "max_hint_kb": KiB a client may grow an instance's hint document to
    int LogLineMax = 4096;            // "log_line_max": characters of one log message; 0 keeps whole messages
    int DbConnectTimeout = 3;         // "db_connect_timeout": seconds one database connect may take
    int DbRetrySeconds = 30;          // "db_retry_seconds": a failed account is not tried again sooner
    int UploadQuotaMb = 10240;        // "upload_quota_mb": MiB the upload folder may hold; 0: no quota
    int MaxUploadFiles = 100000;      // "max_upload_files": files the upload folder may hold; 0: no cap
    int Snapshots = 1;                // "snapshots": 1 writes the live instances' state to the snapshot store, 0 never
    int SnapshotInterval = 60;        // "snapshot_interval": seconds between writes; 0: after every answered event
    int SnapshotKeepHours = 24;       // "snapshot_keep_hours": a snapshot no page came back for is dropped after it
    QString SnapshotAccount;          // "snapshot_account": the PostgreSQL account whose database keeps them; "": snapshots.db
    TVNHttpLimits Http;
};

// The one copy of the process (in the shared base library, like the other process values).
extern TVNSettings gSettings;
