/*
 * Resets the process-wide settings to their built-in defaults, then lays config.json over them key
 * by key. A value that fails its check leaves the setting in force as it was and adds a text to
 * the result's problems, so one bad key does not stop the others. The parsed tree stays in
 * gConfig, where missing members are filled in and an old connection string is turned into an
 * account. Any problem found while applying sets gReadOnly, which makes vnSaveConfig refuse, so a
 * file with mistakes is never overwritten from memory.
 */
#include "vnConfig.h"

#include "accounts/vnPools.h"
#include "vnDebugLog.h"
#include "vnGlobals.h"
#include "http/vnUploadArea.h"
#include "http/vnHttpForwardedFor.h"
#include "http/vnHttpLimits.h"
#include "http/vnSse.h"

#include <QDir>
#include <QFileInfo>
#include <climits>
#include <stdexcept>

namespace {

// Decided anew by each vnApplyConfig run; true from the first reported problem of that run until
// the next one.
bool gReadOnly = false;

// Ten years: an instance's expiry second (uptime plus this) stays far inside a 32-bit int.
constexpr int kMaxExpire = 315360000;

// Integers may be written as numbers or as numeric texts.
bool readInt(const TJson& value, int& out)
{
    // Only true integers count as numbers: 8080 is taken, while 8080.0, true and null fall through
    // to the final refusal. The output is written only on success, so callers keep their old value
    // otherwise.
    if (value.is_number_integer()) {
        // Unsigned values are capped before the cast. Without that, 18446744073709551615 would
        // turn into -1 and pass the int range check below; capped to LLONG_MAX it is refused.
        const long long v = value.is_number_unsigned() ? (long long)std::min<unsigned long long>(value.get<unsigned long long>(), LLONG_MAX)
                                                       : value.get<long long>();
        if (v < INT_MIN || v > INT_MAX)
            return false;
        out = int(v);
        return true;
    }
    if (value.is_string()) {
        bool ok = false;
        // The whole trimmed text must be a decimal int: " 8080 " gives 8080, while "80.5", "80a"
        // and an empty text fail.
        const int v = vnQ(value.get<std::string>()).trimmed().toInt(&ok);
        if (ok)
            out = v;
        return ok;
    }
    return false;
}

QString shown(const TJson& value)
{
    // The JSON form keeps the quotes of a text, so a message tells "abc" from a number or a list.
    // Long values end at 80 characters: 77 plus the three dots.
    QString text = vnQ(value.dump());
    if (text.size() > 80)
        text = text.left(77) + QStringLiteral("...");
    return text;
}

// A folder name from the file, with back slashes as "/", that must stay inside the program folder.
bool insideProgramFolder(const QString& relative)
{
    if (QDir::isAbsolutePath(relative))
        return false;
    // Judges the name alone, without looking at the disk. Inner steps are folded first:
    // "a/../../b" becomes "../b" and is refused, "a/../b" becomes "b" and passes here, though
    // vnUploadFolderRefusal later rejects any ".." part. A name such as "..data" is no step
    // upwards and passes.
    const QString clean = QDir::cleanPath(relative);
    return clean != QLatin1String("..") && !clean.startsWith(QLatin1String("../"));
}

// Unlike the other numbers, a missing port is itself a problem, so a config.json without one
// leaves the configuration read-only.
void applyPort(TConfigResult& r)
{
    const TJson* port = vnJsonFind(gConfig, "port");
    int value = 0;
    if (!port)
        r.problems << QStringLiteral("config.json: \"port\" is missing; the server uses port %1.").arg(gPort);
    else if (!readInt(*port, value) || value < 1 || value > 65535)
        r.problems << QStringLiteral("config.json: \"port\" must be a number from 1 to 65535, not %1; the server uses port %2.")
                          .arg(shown(*port)).arg(gPort);
    else
        gPort = value;
}

// Both bounds are inclusive and a missing key is silently accepted. With 0 to 2047 for
// "max_upload_size", 2047 is stored, while 2048 is reported and the target keeps its default.
void applyInt(TConfigResult& r, const char* key, int& target, int low, int high)
{
    const TJson* item = vnJsonFind(gConfig, key);
    if (!item)
        return;
    int value = 0;
    if (readInt(*item, value) && value >= low && value <= high)
        target = value;
    else
        r.problems << QStringLiteral("config.json: \"%1\" must be a number from %2 to %3, not %4; %5 stays in force.")
                          .arg(QLatin1String(key)).arg(low).arg(high).arg(shown(*item)).arg(target);
}

// 0 keeps whole lines; otherwise at least room for a request line and its tail.
void applyLogLineMax(TConfigResult& r)
{
    const TJson* item = vnJsonFind(gConfig, "log_line_max");
    if (!item)
        return;
    int value = 0;
    if (readInt(*item, value) && (value == 0 || value >= kMinLogLineMax))
        gSettings.LogLineMax = value;
    else
        r.problems << QStringLiteral("config.json: \"log_line_max\" must be 0 or a number from %1 to %2, not %3; %4 stays in force.")
                          .arg(kMinLogLineMax).arg(INT_MAX).arg(shown(*item)).arg(gSettings.LogLineMax);
}

// Only checks the type: the value is not copied to a setting but stays in gConfig, where
// vnConfigSimple reads it.
void applySimple(TConfigResult& r)
{
    const TJson* item = vnJsonFind(gConfig, "simple");
    if (!item) {
        vnJsonMember(gConfig, "simple") = 0;
        return;
    }
    int value = 0;
    if (!readInt(*item, value))
        r.problems << QStringLiteral("config.json: \"simple\" must be 0 or 1, not %1; Demo, Doc and the port editor stay hidden.")
                          .arg(shown(*item));
}

// Cheap checks on the text come first, because the last check touches the disk and creates the
// folder. gUploadDir changes only after all refusals are past, so each early return leaves the
// default in force.
void applyUploadDir(TConfigResult& r)
{
    const TJson* item = vnJsonFind(gConfig, "upload_dir");
    if (!item)
        return;
    if (!item->is_string()) {
        r.problems << QStringLiteral("config.json: \"upload_dir\" must be a text, not %1; uploads go to \"%2\".")
                          .arg(shown(*item), gUploadDir);
        return;
    }
    QString dir = vnQ(item->get<std::string>()).trimmed();
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (dir.isEmpty())
        dir = QStringLiteral("upload/");
    if (!insideProgramFolder(dir)) {
        r.problems << QStringLiteral("config.json: \"upload_dir\" must be a folder inside the program folder, not \"%1\"; uploads go to \"%2\".")
                          .arg(dir, gUploadDir);
        return;
    }
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // Clients store files there: never a folder the server loads code from, nor the program
    // folder itself, also not through a link.
    const QString refusal = vnUploadFolderRefusal(dir);
    // vnUploadTargetFolder returns an empty path both for a refused folder and for one it could
    // not create; this flag tells the two apart.
    bool createFailed = false;
    if (refusal.isEmpty() && vnUploadTargetFolder(dir, &createFailed).isEmpty() && !createFailed) {
        r.problems << QStringLiteral("config.json: \"upload_dir\" \"%1\" leads into a folder that cannot take uploads; uploads go to \"%2\".")
                          .arg(dir, gUploadDir);
        return;
    }
    if (!refusal.isEmpty()) {
        r.problems << QStringLiteral("config.json: \"upload_dir\" cannot be \"%1\" (%2); uploads go to \"%3\".")
                          .arg(dir, refusal, gUploadDir);
        return;
    }
    // A folder that merely could not be created is still adopted, since vnUploadTargetFolder tries
    // to create it again on every call. The problem is reported all the same.
    gUploadDir = dir;
    if (createFailed)
        r.problems << QStringLiteral("config.json: the upload folder \"%1\" cannot be created.").arg(gAppDir + gUploadDir);
}

// With a null target only the type is checked and the text stays in gConfig. An empty text is
// valid and replaces the default.
void applyText(TConfigResult& r, const char* key, QString* target)
{
    const TJson* item = vnJsonFind(gConfig, key);
    if (!item)
        return;
    if (item->is_string()) {
        if (target)
            *target = vnQ(item->get<std::string>());
        return;
    }
    r.problems << QStringLiteral("config.json: \"%1\" must be a text, not %2; it is not used.")
                      .arg(QLatin1String(key), shown(*item));
}

// The older single connection string becomes the account "default".
void migrateConnectionString(TConfigResult& r)
{
    const TJson* legacy = vnJsonFind(gConfig, "connectionstring");
    if (!legacy)
        return;
    if (!legacy->is_string()) {
        r.problems << QStringLiteral("config.json: \"connectionstring\" must be a text, not %1; it is not migrated.")
                          .arg(shown(*legacy));
        return;
    }
    TJson* database = vnJsonFind(gConfig, "database");
    if (database && !database->is_array()) {
        r.problems << QStringLiteral("config.json: \"database\" must be a list of accounts; \"connectionstring\" is not migrated.");
        return;
    }
    // Copied first, so that the text does not depend on where the pointer leads once members are
    // added to and erased from gConfig.
    const TJson text = *legacy;
    TJson& accounts = vnJsonMember(gConfig, "database");
    if (accounts.is_null())
        accounts = TJson::array();
    TJson entry = TJson::object();
    entry["name"] = "default";
    entry["string"] = text;
    entry["remark"] = "";
    entry["params"] = TJson::array();
    accounts.push_back(std::move(entry));
    // Removing the old key makes the migration happen once: after a successful save, the next
    // start finds nothing to migrate. Until then it is repeated in memory at each start.
    vnJsonErase(gConfig, "connectionstring");
    r.migrated = true;
}

// Runs after the migration, which must still see a wrongly typed "database" to refuse it.
// Afterwards the member is a list in every case, possibly an empty one.
void ensureDatabase(TConfigResult& r)
{
    TJson& accounts = vnJsonMember(gConfig, "database");
    if (accounts.is_null()) {
        accounts = TJson::array();
    } else if (!accounts.is_array()) {
        r.problems << QStringLiteral("config.json: \"database\" must be a list of accounts, not %1; no account is opened.")
                          .arg(shown(accounts));
        accounts = TJson::array();
    }
}

} // namespace

QString vnConfigPath()
{
    // No separator is added, so gAppDir must already end in "/".
    return gAppDir + QStringLiteral("config.json");
}

bool vnConfigReadOnly()
{
    return gReadOnly;
}

// May be run again: everything is reset first, so a key deleted from the file falls back to its
// default instead of keeping the earlier value.
TConfigResult vnApplyConfig()
{
    TConfigResult r;
    gReadOnly = false;
    gPort = kDefaultPort;
    gConfig = TJson::object();
    gMaxUploadSize = kDefaultMaxUploadSize;
    gExpire = kDefaultExpire;
    gSettings = TVNSettings();
    gUploadDir = QLatin1String(kDefaultUploadDir);
    gErrorHtml = vnBuiltinErrorHtml();
    // The counted usage and the remembered folders belong to the previous upload folder and would
    // be charged to the new one.
    vnUploadForgetUsage();
    vnForgetTrustedProxies();
    gSseKeepAliveSec = kDefaultSseKeepAliveSec;

    const QString path = vnConfigPath();
    // Without a file there is no problem to report: saving stays allowed, and gConfig remains an
    // empty object without the members filled in below.
    if (!QFileInfo(path).isFile())
        return r;

    QString parseError;
    const int loaded = vnLoadJsonFile(gConfig, path, &parseError);
    // A failed load does not return. The steps below run on an empty object, so the required
    // members are still filled in, and the missing port is reported as well.
    if (loaded != 0 || !parseError.isEmpty()) {
        r.problems << QStringLiteral("config.json cannot be read (%1); the built-in defaults stay in force.")
                          .arg(parseError.isEmpty() ? QStringLiteral("unreadable file") : parseError);
        gConfig = TJson::object();
    } else if (!gConfig.is_object()) {
        r.problems << QStringLiteral("config.json must hold a JSON object; the built-in defaults stay in force.");
        gConfig = TJson::object();
    }

    applyPort(r);
    applyInt(r, "max_upload_size", gMaxUploadSize, 0, 2047);
    // Even INT_MAX does not overflow as a quota, because the upload area widens it to qint64
    // before multiplying by 1048576.
    applyInt(r, "upload_quota_mb", gSettings.UploadQuotaMb, 0, INT_MAX);
    applyInt(r, "max_upload_files", gSettings.MaxUploadFiles, 0, INT_MAX);
    applyInt(r, "header_timeout", gSettings.Http.HeaderTimeoutSec, 1, 3600);
    applyInt(r, "keepalive_timeout", gSettings.Http.KeepAliveTimeoutSec, 1, 86400);
    applyInt(r, "listen_backlog", gSettings.Http.ListenBacklog, 1, 65535);
    applyInt(r, "busy_poll_us", gSettings.Http.BusyPollUs, 0, 10000);
    applyInt(r, "max_connections", gSettings.Http.MaxConnections, 1, 1000000);
    applyInt(r, "max_inflight_mb", gSettings.Http.MaxInflightMb, 1, 65536);
    applyInt(r, "max_post_kb", gSettings.Http.MaxPostKb, 1, 1048576);
    applyInt(r, "max_unsent_kb", gSettings.Http.MaxUnsentKb, 64, 2097152);
    applyInt(r, "sse_keepalive", gSseKeepAliveSec, 0, 86400);
    applyInt(r, "max_instances", gSettings.MaxInstances, 1, INT_MAX);
    applyInt(r, "max_instances_per_client", gSettings.MaxInstancesPerClient, 1, INT_MAX);
    applyInt(r, "max_hint_kb", gSettings.MaxHintKb, 1, 1024 * 1024);
    applyInt(r, "expire", gExpire, 0, kMaxExpire);
    applyInt(r, "snapshots", gSettings.Snapshots, 0, 1);
    applyInt(r, "snapshot_interval", gSettings.SnapshotInterval, 0, 86400);
    applyInt(r, "snapshot_keep_hours", gSettings.SnapshotKeepHours, 1, 24 * 365);
    applyText(r, "snapshot_account", &gSettings.SnapshotAccount);
    applyLogLineMax(r);
    vnApplyTrustedProxies(gConfig, r.problems);
    applyInt(r, "db_connect_timeout", gSettings.DbConnectTimeout, 1, 600);
    applyInt(r, "db_retry_seconds", gSettings.DbRetrySeconds, 0, 86400);
    applySimple(r);
    applyUploadDir(r);
    applyText(r, "errorhtml", &gErrorHtml);
    if (!vnJsonFind(gConfig, "disconnect"))
        vnJsonMember(gConfig, "disconnect") = "Network is disconnected!";
    else
        applyText(r, "disconnect", nullptr);
    migrateConnectionString(r);
    ensureDatabase(r);

    // Must follow the last check and precede the save, which tests this flag.
    gReadOnly = !r.problems.isEmpty();
    r.state = gReadOnly ? TConfigState::Broken : TConfigState::Applied;
    // With any other problem in the file, the migrated account is used in memory only and the old
    // key stays on disk. A save that fails here adds a problem but leaves the state Applied and
    // later saves possible.
    if (r.migrated && !gReadOnly) {
        QString error;
        r.saved = vnSaveConfig(&error);
        if (!r.saved)
            r.problems << QStringLiteral("config.json: the migrated account \"default\" cannot be saved (%1).").arg(error);
    }
    return r;
}

bool vnSaveConfig(QString* error)
{
    // After a parse error gConfig holds little more than defaults, so writing it would wipe out
    // what the user has in the file.
    if (gReadOnly) {
        if (error)
            *error = QStringLiteral("config.json had problems at start and is left untouched; correct it and restart");
        return false;
    }
    // Turns exceptions from the writer into false plus a text, so callers need no handler; the
    // text is optional.
    try {
        vnSaveJsonFile(gConfig, vnConfigPath(), false);
        return true;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        if (error)
            *error = QStringLiteral("unknown error");
    }
    return false;
}

// Gives -1 when the member is missing or no integer. That includes a start without config.json,
// whereas a file that lacks the key yields 0, put there by applySimple.
int vnConfigSimple()
{
    const TJson* item = vnJsonFind(gConfig, "simple");
    int value = -1;
    if (!item || !readInt(*item, value))
        return -1;
    return value;
}
