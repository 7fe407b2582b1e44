// config.json applied at window creation: defaults, the legacy migration with its write-back,
// the upload folder, and files with problems (reported, partly applied, never overwritten).
#include "MainForm.h"
#include "http/vnHttpForwardedFor.h"
#include "http/vnHttpLimits.h"
#include "http/vnSse.h"
#include "http/vnHttpServer.h"
#include "accounts/vnPools.h"
#include "vnConfig.h"
#include "vnDebugLog.h"
#include "vnGlobals.h"
#include "vnTestKit.h"

#include <QPlainTextEdit>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <climits>
#include <memory>

using namespace vntest;

namespace {

// Each test gets its own program folder in dir, while the settings it checks (gPort, gSettings,
// gConfig, gUploadDir) are process globals that outlive a test. A test therefore has to apply a
// configuration, through Apply(), vnApplyConfig() or a window, before it looks at them.
class Config : public ::testing::Test
{
protected:
    TProgramDir dir;

    // Applies config.json without a window.
    TConfigResult Apply(const QByteArray& content)
    {
        // EXPECT_TRUE and not ASSERT_TRUE: a fatal assertion holds a plain return, which does not
        // compile in a function that returns a value.
        EXPECT_TRUE(dir.Write("config.json", content));
        // vnApplyConfig() takes no path, so gAppDir has to point at the test's folder before the
        // call.
        gAppDir = dir.Path();
        return vnApplyConfig();
    }

    // The constructor already applies config.json, so a test writes the file before it calls this.
    // The window is returned hidden; the server is started only by a later show().
    std::unique_ptr<TMainForm> Window(const QStringList& args = {})
    {
        auto w = std::make_unique<TMainForm>(dir.Path(), args);
        // A confirmation is answered with no and the two other callbacks do nothing, so no test
        // waits for a dialog, opens a browser or ends the test process.
        w->OnConfirm = [](const QString&) { return false; };
        w->OnOpenUrl = [](const QUrl&) {};
        w->OnTerminate = [] {};
        return w;
    }
};

} // namespace

TEST_F(Config, OnlyPortListensThereAndLeavesTheFileAlone)
{
    // The port is picked at run time because this test really listens on it; a fixed number could
    // be in use on the machine.
    const int port = freePort();
    const QByteArray content = QByteArray("{\"port\": ") + QByteArray::number(port) + "}";
    ASSERT_TRUE(dir.Write("config.json", content));
    auto w = Window();
    // Checked before show(): the result and the port field are already filled in by the
    // constructor.
    EXPECT_EQ(w->ConfigResult().state, TConfigState::Applied);
    EXPECT_EQ(w->SpinEdit_Port->value(), port);
    EXPECT_EQ(gMaxUploadSize, 60);
    EXPECT_EQ(gExpire, 1800);
    EXPECT_EQ(gUploadDir, QStringLiteral("upload/"));
    // Falling back to the default folder for a missing key does not create it. Only a file that
    // names "upload_dir" leads to a new folder, see UploadFolderIsTrimmedEndedAndCreated.
    EXPECT_FALSE(QDir(dir.Path() + "upload").exists());
    EXPECT_EQ(gErrorHtml, vnBuiltinErrorHtml());

    // Listening begins some time after show(), so the test waits for it. The condition tests
    // HttpServer() for null first because the server object may not exist yet.
    w->show();
    ASSERT_TRUE(waitFor([&] { return w->HttpServer() && w->HttpServer()->IsListening(); }));
    EXPECT_EQ(w->HttpServer()->ServerPort(), port);
    // Compared byte by byte: a rewrite with the same values but another layout would fail too.
    EXPECT_EQ(dir.Read("config.json"), content);

    // In memory the defaults were appended after the file's keys.
    EXPECT_EQ(gConfig.dump(), "{\"port\":" + std::to_string(port)
                                  + ",\"simple\":0,\"disconnect\":\"Network is disconnected!\",\"database\":[]}");
}

// A missing file is its own state, Absent, and counts neither as applied nor as broken.
TEST_F(Config, NoFileKeepsDefaultsAndAnEmptyDocument)
{
    gAppDir = dir.Path();
    // A value other than the default is planted so that the 60 below proves that the call resets
    // the setting and does not merely leave it alone.
    gMaxUploadSize = 5;
    const TConfigResult r = vnApplyConfig();
    EXPECT_EQ(r.state, TConfigState::Absent);
    EXPECT_EQ(gPort, 9000);
    EXPECT_EQ(gMaxUploadSize, 60);
    // Without a file the document stays empty: "simple", "disconnect" and "database" are appended
    // only to a document that was read.
    EXPECT_EQ(gConfig, TJson::object());
    // -1 stands for "no such key", which differs from the 0 that an applied file without the key
    // receives.
    EXPECT_EQ(vnConfigSimple(), -1);
    EXPECT_FALSE(QFile::exists(dir.Path() + "config.json"));
}

TEST_F(Config, LegacyConnectionStringBecomesTheDefaultAccount)
{
    const TConfigResult r = Apply("{\"port\": 8090, \"connectionstring\": \"DriverID=SQLite;Database=demo.db\"}");
    EXPECT_EQ(r.state, TConfigState::Applied);
    EXPECT_TRUE(r.migrated);
    EXPECT_TRUE(r.saved);
    const QByteArray saved = dir.Read("config.json");
    const TJson expected = TJson::parse(R"({"port": 8090, "simple": 0, "disconnect": "Network is disconnected!",
        "database": [{"name": "default", "string": "DriverID=SQLite;Database=demo.db", "remark": "", "params": []}]})");
    // Both sides are dumped again, so white space drops out but the order of keys still counts:
    // the file's own "port" first, then the appended "simple", "disconnect" and "database".
    EXPECT_EQ(TJson::parse(saved.toStdString()).dump(), expected.dump());
    EXPECT_TRUE(saved.contains("\n  \"simple\": 0"));  // indented form

    // Read again: nothing left to migrate, nothing written.
    const QByteArray before = dir.Read("config.json");
    // vnApplyConfig() is called directly here; Apply() would first put the legacy text back over
    // the migrated file.
    const TConfigResult again = vnApplyConfig();
    EXPECT_FALSE(again.migrated);
    EXPECT_EQ(dir.Read("config.json"), before);
}

// Keys are matched whatever their case, yet saved in the spelling the file used. Were "Database"
// not recognised, a second "database" key would appear beside it and the existing account would be
// lost to the program.
TEST_F(Config, LegacyEntryIsAppendedAfterExistingAccountsAndKeysMatchWithoutCase)
{
    Apply(R"({"PORT": "8091", "Simple": 1, "Database": [{"name": "main", "string": "a", "remark": "", "params": [], "extra": 7}],
              "ConnectionString": "b", "other": {"kept": true}})");
    // The text "8091" is taken as the number 8091 for gPort, while the document keeps it as text,
    // as the expected file shows.
    EXPECT_EQ(gPort, 8091);
    EXPECT_EQ(vnConfigSimple(), 1);
    const TJson saved = TJson::parse(dir.Read("config.json").toStdString());
    const TJson expected = TJson::parse(R"({"PORT": "8091", "Simple": 1,
        "Database": [{"name": "main", "string": "a", "remark": "", "params": [], "extra": 7},
                     {"name": "default", "string": "b", "remark": "", "params": []}],
        "other": {"kept": true}, "disconnect": "Network is disconnected!"})");
    // Keys the program does not know ("extra" inside an account, "other" at the top) survive the
    // write-back. Only "disconnect" was missing, so it alone is appended, at the end.
    EXPECT_EQ(saved.dump(), expected.dump());
}

TEST_F(Config, ValuesAreApplied)
{
    // Numbers may be written as text: "20" becomes 20. A zero is a real value for
    // "max_upload_size" and is not replaced by the default of 60.
    const TConfigResult r = Apply(R"({"port": 8092, "max_upload_size": 0, "expire": 5, "errorhtml": "<p>gone</p>",
                                      "disconnect": "offline", "max_instances": 300,
                                      "max_instances_per_client": "20", "max_hint_kb": 8,
                                      "snapshot_account": "shared"})");
    EXPECT_EQ(r.state, TConfigState::Applied);
    EXPECT_EQ(gPort, 8092);
    EXPECT_EQ(gMaxUploadSize, 0);
    EXPECT_EQ(gExpire, 5);
    EXPECT_EQ(gSettings.MaxInstances, 300);
    EXPECT_EQ(gSettings.MaxInstancesPerClient, 20);
    EXPECT_EQ(gSettings.MaxHintKb, 8);
    EXPECT_EQ(gSettings.SnapshotAccount, QStringLiteral("shared"));
    EXPECT_EQ(gErrorHtml, QStringLiteral("<p>gone</p>"));
    // The text for "disconnect" has no global of its own here; it is looked up in gConfig, where
    // the file's value has kept the default from being appended.
    EXPECT_EQ(vnJsonStr(gConfig, "disconnect", ""), QStringLiteral("offline"));
}

TEST_F(Config, HttpBoundsAreReadAndBadOnesKeepTheirDefaults)
{
    // This first file moves the limits to chosen values, so the second one can show that a bad
    // value brings back the default and not the value read before.
    Apply(R"({"port": 8092, "max_connections": 50, "header_timeout": "7", "keepalive_timeout": 60,
              "max_unsent_kb": 128, "max_post_kb": 16, "max_inflight_mb": 32, "listen_backlog": 2048,
              "busy_poll_us": 0})");
    EXPECT_EQ(gSettings.Http.MaxConnections, 50);
    EXPECT_EQ(gSettings.Http.BusyPollUs, 0);
    EXPECT_EQ(gSettings.Http.ListenBacklog, 2048);
    EXPECT_EQ(gSettings.Http.HeaderTimeoutSec, 7);
    EXPECT_EQ(gSettings.Http.KeepAliveTimeoutSec, 60);
    EXPECT_EQ(gSettings.Http.MaxUnsentKb, 128);
    EXPECT_EQ(gSettings.Http.MaxPostKb, 16);
    EXPECT_EQ(gSettings.Http.MaxInflightMb, 32);

    // Out of range or of the wrong kind: reported, the default stays (also over a former value).
    const TConfigResult r = Apply(R"({"port": 8092, "max_connections": 0, "header_timeout": "soon",
                                      "keepalive_timeout": -1, "max_unsent_kb": 1, "max_post_kb": 4194304,
                                      "max_inflight_mb": [1], "listen_backlog": 0,
                                      "busy_poll_us": 10001})");
    // A default-constructed TVNHttpLimits supplies the expected numbers, so a changed default
    // needs no change here. Zero is judged key by key: "busy_poll_us" took 0 above, while
    // "max_connections" and "listen_backlog" refuse it.
    const TVNHttpLimits defaults;
    EXPECT_EQ(gSettings.Http.MaxConnections, defaults.MaxConnections);
    EXPECT_EQ(gSettings.Http.HeaderTimeoutSec, defaults.HeaderTimeoutSec);
    EXPECT_EQ(gSettings.Http.KeepAliveTimeoutSec, defaults.KeepAliveTimeoutSec);
    EXPECT_EQ(gSettings.Http.MaxUnsentKb, defaults.MaxUnsentKb);
    EXPECT_EQ(gSettings.Http.MaxPostKb, defaults.MaxPostKb);
    EXPECT_EQ(gSettings.Http.MaxInflightMb, defaults.MaxInflightMb);
    EXPECT_EQ(gSettings.Http.ListenBacklog, defaults.ListenBacklog);
    EXPECT_EQ(gSettings.Http.BusyPollUs, defaults.BusyPollUs);
    // One bad key does not end the reading: all eight must be named in the report of the same
    // call.
    for (const char* key : {"max_connections", "header_timeout", "keepalive_timeout", "max_unsent_kb",
                            "max_post_kb", "max_inflight_mb", "listen_backlog", "busy_poll_us"})
        EXPECT_TRUE(r.problems.join(QLatin1Char('\n')).contains(QLatin1String(key))) << key;
}

// Each row applies a file and then asks vnClientAddress() for one peer and one header, so the
// answer depends on the list that was read just before.
TEST_F(Config, TrustedProxiesDecideWhoseForwardedForCounts)
{
    struct Case {
        const char* trusted;     // the value of "trusted_proxies" in config.json; nullptr: absent
        bool problem;            // reported at start (then nothing is trusted)
        const char* peer;
        const char* forwarded;   // X-Forwarded-For lines joined by ","
        const char* client;      // the address the engine sees
    };
    // The header counts only if the peer is trusted, and it is then read from right to left.
    // Trusted entries are skipped and the first other address is the client, so an address further
    // left, which a client can write itself, has no weight. If all entries are trusted, the
    // leftmost one is taken. An unreadable entry met on the way gives the peer, blank ones are
    // passed over, and an IPv4 address in IPv6 form equals its plain form.
    const Case cases[] = {
        {nullptr, false, "127.0.0.1", "198.51.100.1", "127.0.0.1"},
        {"[\"127.0.0.1\"]", false, "127.0.0.1", "198.51.100.1", "198.51.100.1"},
        {"[\"127.0.0.1\"]", false, "127.0.0.1", "", "127.0.0.1"},
        {"[\"127.0.0.1\"]", false, "192.0.2.9", "198.51.100.1", "192.0.2.9"},
        {"[\"127.0.0.1\"]", false, "127.0.0.1", "198.51.100.7, 198.51.100.1", "198.51.100.1"},
        {"[\"127.0.0.1\"]", false, "127.0.0.1", "198.51.100.1,,  ", "198.51.100.1"},
        {"[\"127.0.0.1\"]", false, "127.0.0.1", "198.51.100.1, junk", "127.0.0.1"},
        {"[\"127.0.0.1\"]", false, "127.0.0.1", "::ffff:198.51.100.1", "198.51.100.1"},
        {"[\"127.0.0.1\"]", false, "::ffff:127.0.0.1", "2001:db8::5", "2001:db8::5"},
        {"\"127.0.0.1, 192.0.2.0/24\"", false, "127.0.0.1", "198.51.100.2, 192.0.2.3", "198.51.100.2"},
        {"\"127.0.0.1, 192.0.2.0/24\"", false, "127.0.0.1", "192.0.2.99, 192.0.2.3", "192.0.2.99"},
        {"[\"127.0.0.1\", \"nonsense\"]", true, "127.0.0.1", "198.51.100.1", "127.0.0.1"},
        {"[\"127.0.0.1\", 5]", true, "127.0.0.1", "198.51.100.1", "127.0.0.1"},
        {"true", true, "127.0.0.1", "198.51.100.1", "127.0.0.1"},
    };
    for (const Case& c : cases) {
        // trusted is pasted in as raw JSON, which lets a row give a list, a single text with
        // commas, or a value of the wrong kind such as true.
        const QByteArray content = c.trusted ? QByteArray("{\"port\": 8093, \"trusted_proxies\": ") + c.trusted + "}"
                                             : QByteArray("{\"port\": 8093}");
        const TConfigResult r = Apply(content);
        // Compared with the expected flag, so a report about a good list fails as well as a
        // missing report about a bad one.
        EXPECT_EQ(r.problems.join(QLatin1Char('\n')).contains(QLatin1String("trusted_proxies")), c.problem) << content.constData();
        EXPECT_EQ(vnClientAddress(QString::fromLatin1(c.peer), QString::fromLatin1(c.forwarded)),
                  QString::fromLatin1(c.client))
            << content.constData() << " " << c.peer << " " << c.forwarded;
    }
}

TEST_F(Config, EventChannelKeepAlive)
{
    // 0 is accepted as it stands. It also differs from the refused -5 and is the former value over
    // which the default must return.
    Apply(R"({"port": 8094, "sse_keepalive": 0})");
    EXPECT_EQ(gSseKeepAliveSec, 0);
    const TConfigResult r = Apply(R"({"port": 8094, "sse_keepalive": -5})");
    EXPECT_EQ(gSseKeepAliveSec, kDefaultSseKeepAliveSec);
    EXPECT_TRUE(r.problems.join(QLatin1Char('\n')).contains(QLatin1String("sse_keepalive")));
}

// The first row gives none of the three keys and expects the values of a fresh TVNSettings; the
// others set all three.
TEST_F(Config, LimitsOfTheLogAndTheDatabaseConnectionsAreApplied)
{
    struct Case {
        const char* content;
        int logLineMax, connectTimeout, retrySeconds;
    };
    // "log_line_max" takes 0 and 80 here, but 10 is refused in
    // FilesWithProblemsAreReportedAndNeverWritten: zero is allowed apart from the lower bound for
    // real lengths.
    const Case cases[] = {
        { "{\"port\": 8090}", TVNSettings().LogLineMax, TVNSettings().DbConnectTimeout, TVNSettings().DbRetrySeconds },
        { "{\"port\": 8090, \"log_line_max\": 0, \"db_connect_timeout\": 1, \"db_retry_seconds\": 0}", 0, 1, 0 },
        { "{\"port\": 8090, \"LOG_LINE_MAX\": \"80\", \"db_connect_timeout\": 600, \"db_retry_seconds\": 86400}",
          80, 600, 86400 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const TConfigResult r = Apply(c.content);
        // Any problem in the file would turn the state into Broken, so this line also proves that
        // none of the values was refused; the report is printed if one was.
        EXPECT_EQ(r.state, TConfigState::Applied) << r.problems.join('\n').toStdString();
        EXPECT_EQ(gSettings.LogLineMax, c.logLineMax);
        EXPECT_EQ(gSettings.DbConnectTimeout, c.connectTimeout);
        EXPECT_EQ(gSettings.DbRetrySeconds, c.retrySeconds);
    }
}

// 315360000 is 3650 days of 86400 seconds. It is accepted, while 2147483647 is refused by
// FilesWithProblemsAreReportedAndNeverWritten.
TEST_F(Config, TheLargestExpireNeverWrapsTheExpiryToThePast)
{
    const TConfigResult r = Apply("{\"port\": 8090, \"expire\": 315360000}");
    EXPECT_EQ(r.state, TConfigState::Applied);
    EXPECT_EQ(gExpire, 315360000);
    // A sum that ran past INT_MAX (2147483647) would turn negative and fail here.
    EXPECT_GE(vnExpirySecond(), 315360000);
    // Even a value past the bound, set by other means, gives the farthest second, not a negative one.
    const int kept = gExpire;
    gExpire = INT_MAX;
    EXPECT_EQ(vnExpirySecond(), INT_MAX);
    // gExpire is global, so the value is put back for later code. EXPECT_EQ does not leave the
    // test on failure, which means this line still runs.
    gExpire = kept;
}

TEST_F(Config, UploadFolderIsTrimmedEndedAndCreated)
{
    struct Case {
        const char* value;
        const char* dir;
    };
    // Blanks are cut at both ends but kept inside, and one closing slash is added if there is
    // none: " my up " becomes "my up/" and "files/" stays as it is. Blanks alone give the default.
    // The last row reaches the parser as "a\\b" in JSON, which is a\b, and ends as "a/b/".
    const Case cases[] = {
        { "\" my up \"", "my up/" },
        { "\"\"", "upload/" },
        { "\"   \"", "upload/" },
        { "\"files/\"", "files/" },
        { "\"a\\\\b\"", "a/b/" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const TConfigResult r = Apply(QByteArray("{\"port\": 8090, \"upload_dir\": ") + c.value + "}");
        EXPECT_EQ(r.state, TConfigState::Applied);
        EXPECT_EQ(gUploadDir, QString::fromUtf8(c.dir));
        EXPECT_TRUE(QDir(dir.Path() + c.dir).exists());
    }
}

// Whatever is wrong with the file, it must stay byte for byte as the user left it, both after
// reading and after an explicit save.
TEST_F(Config, FilesWithProblemsAreReportedAndNeverWritten)
{
    struct Case {
        const char* content;
        int port;           // gPort afterwards
        const char* about;  // a word the report names
    };
    // A file that cannot be parsed, is no object or has no usable port leaves gPort at 9000. With
    // a good port, a fault in another key is reported and 8090 still applies. Rows that also hold
    // "connectionstring" show that the migration is not written back: with "expire" set to "soon",
    // the old key stays in the file.
    const Case cases[] = {
        { "{\"port\": 8090,", 9000, "cannot be read" },
        { "", 9000, "cannot be read" },
        { "[1, 2]", 9000, "JSON object" },
        { "{\"expire\": 5, \"connectionstring\": \"x\"}", 9000, "\"port\" is missing" },
        { "{\"port\": \"abc\", \"connectionstring\": \"x\"}", 9000, "\"port\"" },
        { "{\"port\": 70000}", 9000, "\"port\"" },
        { "{\"port\": 0}", 9000, "\"port\"" },
        { "{\"port\": 8090, \"expire\": \"soon\", \"connectionstring\": \"x\"}", 8090, "\"expire\"" },
        { "{\"port\": 8090, \"max_upload_size\": 4096}", 8090, "\"max_upload_size\"" },
        { "{\"port\": 8090, \"max_instances\": 0}", 8090, "\"max_instances\"" },
        { "{\"port\": 8090, \"max_instances_per_client\": \"many\"}", 8090, "\"max_instances_per_client\"" },
        { "{\"port\": 8090, \"max_hint_kb\": -1}", 8090, "\"max_hint_kb\"" },
        { "{\"port\": 8090, \"upload_dir\": \"../outside\"}", 8090, "inside the program folder" },
        { "{\"port\": 8090, \"upload_dir\": 3}", 8090, "\"upload_dir\"" },
        { "{\"port\": 8090, \"upload_dir\": \"Apps\"}", 8090, "loads code" },
        { "{\"port\": 8090, \"upload_dir\": \"./\"}", 8090, "program folder itself" },
        { "{\"port\": 8090, \"upload_quota_mb\": -1}", 8090, "\"upload_quota_mb\"" },
        { "{\"port\": 8090, \"max_upload_files\": \"many\"}", 8090, "\"max_upload_files\"" },
        { "{\"port\": 8090, \"errorhtml\": [1]}", 8090, "\"errorhtml\"" },
        { "{\"port\": 8090, \"database\": {\"name\": \"x\"}}", 8090, "\"database\"" },
        { "{\"port\": 8090, \"connectionstring\": 5}", 8090, "\"connectionstring\"" },
        { "{\"port\": 8090, \"expire\": 2147483647}", 8090, "\"expire\"" },
        { "{\"port\": 8090, \"expire\": -1}", 8090, "\"expire\"" },
        { "{\"port\": 8090, \"log_line_max\": 10}", 8090, "\"log_line_max\"" },
        { "{\"port\": 8090, \"log_line_max\": \"long\"}", 8090, "\"log_line_max\"" },
        { "{\"port\": 8090, \"db_connect_timeout\": 0}", 8090, "\"db_connect_timeout\"" },
        { "{\"port\": 8090, \"db_retry_seconds\": -5}", 8090, "\"db_retry_seconds\"" },
        { "{\"port\": 8090, \"snapshot_account\": 1}", 8090, "\"snapshot_account\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const TConfigResult r = Apply(c.content);
        EXPECT_EQ(r.state, TConfigState::Broken);
        // Fatal, unlike the other checks: without a report the rest of the row has nothing to
        // compare.
        ASSERT_FALSE(r.problems.isEmpty());
        EXPECT_TRUE(r.problems.join('\n').contains(QString::fromUtf8(c.about))) << r.problems.join('\n').toStdString();
        EXPECT_EQ(gPort, c.port);
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(dir.Read("config.json"), QByteArray(c.content));
        // Even if the file was unreadable or gave "database" as an object, the document in memory
        // holds an array, so code that walks the accounts needs no test of its own.
        EXPECT_TRUE(vnJsonFind(gConfig, "database") && vnJsonFind(gConfig, "database")->is_array());
        // A refused folder, whether outside the program folder, the folder itself or one that code
        // is loaded from, falls back to the default and is not used in part.
        EXPECT_EQ(gUploadDir, QStringLiteral("upload/"));
        EXPECT_EQ(gSettings.MaxInstances, 20000);
        EXPECT_EQ(gSettings.MaxInstancesPerClient, 500);
        EXPECT_EQ(gSettings.MaxHintKb, 64);
        EXPECT_EQ(gSettings.SnapshotAccount, QString());

        QString why;
        // After a broken read, saving is refused with a reason. Otherwise the document in memory,
        // which lacks what could not be read, would replace the user's text.
        EXPECT_FALSE(vnSaveConfig(&why));
        EXPECT_FALSE(why.isEmpty());
        EXPECT_EQ(dir.Read("config.json"), QByteArray(c.content));
    }
}

TEST_F(Config, ProblemsReachTheDebugLogAndStandardError)
{
    ASSERT_TRUE(dir.Write("config.json", "{\"port\": \"eighty\"}"));
    // The capture has to begin before the window is built, because the constructor reads the file
    // and reports the problem.
    testing::internal::CaptureStderr();
    auto w = Window();
    // Ends the capture and restores standard error before the first check, so failure messages are
    // visible again.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"port\""), std::string::npos) << err;
    // Shown in the log even though the Debug tab is not the current one.
    EXPECT_TRUE(w->Memo_msg->toPlainText().contains("\"port\""));
    EXPECT_EQ(w->ConfigResult().state, TConfigState::Broken);
    EXPECT_EQ(gPort, 9000);
    EXPECT_EQ(dir.Read("config.json"), QByteArray("{\"port\": \"eighty\"}"));
}
