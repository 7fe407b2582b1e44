// Uploads from a hostile client against the real server: no road places a file where the server
// loads code from or over the program's own files, uploaded files cannot run script in the site's
// origin when fetched back, nothing is replaced or left half-written, the upload area has a quota,
// and a failed hot-update copy keeps the application.
#include "e2eServer.h"

#include "vnEncode.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

std::string multipart(const std::string& AFileName, const std::string& AData)
{
    return "--BND\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + AFileName
        + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + AData + "\r\n--BND--\r\n";
}

std::string multipartHeaders(const std::string& ADestDir)
{
    std::string headers = "Content-Type: multipart/form-data; boundary=BND\r\n";
    if (!ADestDir.empty())
        headers += "destdir: " + ADestDir + "\r\n";
    return headers;
}

const std::string kRawHeaders = "Content-Type: application/binary\r\n";

// Every entry below the folder (links not followed), except the server's log.
QSet<QString> entriesBelow(const QString& AFolder)
{
    QSet<QString> entries;
    QDirIterator it(AFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next().mid(AFolder.size());
        if (path != QLatin1String("server.log"))
            entries.insert(path);
    }
    return entries;
}

QByteArray readFile(const QString& APath)
{
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The stored file's path below the program folder, from the answer's escaped "file" member.
std::string storedPath(const THttpReply& AReply, const QString& AFolder)
{
    const std::string key = "\"file\":\"";
    const size_t at = AReply.Body.find(key);
    if (at == std::string::npos)
        return std::string();
    const size_t from = at + key.size();
    const QString full = vnUnescape(QString::fromStdString(AReply.Body.substr(from, AReply.Body.find('"', from) - from)));
    return full.startsWith(AFolder) ? full.mid(AFolder.size()).toStdString() : std::string();
}

class HostileUpload : public testing::Test
{
protected:
    // AConfig: the text of config.json, none when empty.
    void StartWith(const QByteArray& AConfig = QByteArray())
    {
        if (!AConfig.isEmpty())
            FFolder.WriteFile(QStringLiteral("config.json"), AConfig);
        ASSERT_TRUE(FServer.Start()) << FServer.Log().toStdString();
    }

    QString Root() const { return FFolder.Path(); }

    TE2EFolder FFolder;
    TE2EServer FServer{FFolder.Path()};
};

TEST_F(HostileUpload, DestdirIntoCodeFoldersOrTheProgramFolderIsRefused)
{
    QDir().mkpath(Root() + QStringLiteral("upload"));
    ASSERT_TRUE(QFile::link(Root() + QStringLiteral("apps"), Root() + QStringLiteral("upload/toapps")));
    ASSERT_TRUE(QFile::link(Root(), Root() + QStringLiteral("upload/toroot")));
    ASSERT_TRUE(QFile::link(Root() + QStringLiteral("vcls"), Root() + QStringLiteral("plugins")));
    StartWith();
    const QSet<QString> before = entriesBelow(Root());

    const char* const refused[] = {
        "apps", "APPS", "Apps/sub", "vcls", "VCLS", "publics", "lib", "lib/x", "./apps", "apps/sub",
        "apps\\sub", "apps/", "upload/../apps", "upload\\..\\apps", "\\apps", "upload/toapps",
        "upload/toapps/sub", "upload/toroot", "upload/toroot/apps", "plugins", ".", "./", "./.",
        "platforms", "sqldrivers", "ImageFormats", "../x", "/tmp",
        "a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/a"};
    for (const char* destdir : refused) {
        const THttpReply reply = FServer.Post("/upload", multipart("evil.dll", "\x7f" "ELF payload"),
                                              multipartHeaders(destdir));
        EXPECT_EQ(reply.Status, 403) << destdir;
    }
    EXPECT_EQ(entriesBelow(Root()), before) << "an upload left something behind";

    // An ordinary folder still works, so the refusals are not a refusal of everything.
    const THttpReply ok = FServer.Post("/upload", multipart("a.png", "png"), multipartHeaders("image/sub"));
    EXPECT_EQ(ok.Status, 200);
    EXPECT_EQ(QDir(Root() + QStringLiteral("image/sub")).entryList(QDir::Files).size(), 1);
}

TEST_F(HostileUpload, UploadDirIntoACodeFolderIsRefusedAtStart)
{
    struct Case { const char* value; };
    const Case cases[] = {{"apps"}, {"APPS"}, {"./vcls"}, {"publics/x"}, {"lib"}, {"."}, {"upload\\\\..\\\\apps"},
                          {"data"}};
    for (const Case& c : cases) {
        TE2EFolder folder;
        ASSERT_TRUE(QFile::link(folder.Path() + QStringLiteral("apps"), folder.Path() + QStringLiteral("data")));
        folder.WriteFile(QStringLiteral("config.json"),
                         QByteArray("{\"port\": 9000, \"upload_dir\": \"") + c.value + "\"}");
        const auto codeFiles = [&] {
            QStringList files;
            for (const char* code : {"apps", "vcls", "publics", "lib"})
                files += QDir(folder.Path() + QLatin1String(code)).entryList(QDir::Files | QDir::Hidden);
            return files;
        };
        const QStringList codeBefore = codeFiles();
        TE2EServer server(folder.Path());
        ASSERT_TRUE(server.Start()) << c.value;
        // A running server shows a bad setting only in its problem report (always written, also to
        // standard error); the wording is checked in the configuration tests, here only the key.
        // (Read as it arrives: the report may reach the log just after the port opens.)
        EXPECT_TRUE(server.WaitForLog(QStringLiteral("upload_dir"))) << c.value << " was not reported";
        const THttpReply reply = server.Post("/rawfile/x.so", "payload", kRawHeaders);
        EXPECT_EQ(reply.Status, 200) << c.value;
        EXPECT_TRUE(folder.Exists(QStringLiteral("upload/x.so"))) << c.value << ": the default folder is not in force";
        EXPECT_EQ(codeFiles(), codeBefore) << c.value;
        EXPECT_FALSE(folder.Exists(QStringLiteral("x.so"))) << c.value;
    }
}

TEST_F(HostileUpload, UploadedFilesComeBackWithoutScriptInTheSiteOrigin)
{
    StartWith();
    struct Case { const char* sent; const char* destdir; bool attachment; };
    const Case cases[] = {
        {"page.html", "", true}, {"page.htm", "", true}, {"page.xhtml", "", true}, {"pic.svg", "", true},
        {"code.js", "", true},   {"mod.mjs", "", true},  {"data.xml", "", true},   {"blob.xyz", "", true},
        {"noext", "", true},     {"photo.png", "", false}, {"notes.txt", "", false},
        // A generated name outside the upload folder is an upload too.
        {"page.html", "image", true}, {"pic.svg", "image", true}, {"photo.jpg", "image", false},
    };
    for (const Case& c : cases) {
        const THttpReply stored = FServer.Post("/upload", multipart(c.sent, "<script>alert(1)</script>"),
                                               multipartHeaders(c.destdir));
        ASSERT_EQ(stored.Status, 200) << c.sent;
        const std::string path = storedPath(stored, Root());
        ASSERT_FALSE(path.empty()) << stored.Body;
        const THttpReply served = FServer.Get("/" + path);
        ASSERT_EQ(served.Status, 200) << path;
        EXPECT_EQ(served.Header("x-content-type-options"), "nosniff") << path;
        EXPECT_EQ(served.Header("content-security-policy"), "sandbox") << path;
        EXPECT_EQ(served.Header("content-disposition"), c.attachment ? "attachment" : "") << path;
    }

    // A raw body lands in the upload folder under its own name: the folder decides.
    ASSERT_EQ(FServer.Post("/rawfile/raw.html", "<script>alert(1)</script>", kRawHeaders).Status, 200);
    const THttpReply raw = FServer.Get("/upload/raw.html");
    EXPECT_EQ(raw.Status, 200);
    EXPECT_EQ(raw.Header("content-disposition"), "attachment");
    EXPECT_EQ(raw.Header("content-security-policy"), "sandbox");

    // The site's own pages are not touched.
    FFolder.WriteFile(QStringLiteral("dist/site.html"), "<p>site</p>");
    const THttpReply site = FServer.Get("/dist/site.html");
    EXPECT_EQ(site.Status, 200);
    EXPECT_EQ(site.Header("content-security-policy"), "");
    EXPECT_EQ(site.Header("content-disposition"), "");
}

TEST_F(HostileUpload, RawBodyNeverReplacesAFile)
{
    StartWith();
    ASSERT_EQ(FServer.Post("/rawfile/report.bin", "first", kRawHeaders).Status, 200);
    const THttpReply again = FServer.Post("/rawfile/report.bin", "second", kRawHeaders);
    EXPECT_EQ(again.Status, 409);
    EXPECT_EQ(readFile(Root() + QStringLiteral("upload/report.bin")), QByteArray("first"));
    // Nothing half-written or temporary stays beside it.
    EXPECT_EQ(QDir(Root() + QStringLiteral("upload")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("report.bin")});
}

TEST_F(HostileUpload, AnUploadCutOffHalfWayLeavesNothing)
{
    StartWith();
    const std::string whole = multipart("half.bin", std::string(256 * 1024, 'h'));
    {
        THttpClient client(FServer.Port());
        const std::string request = vnE2ERequest("POST", "/upload", whole, multipartHeaders(""));
        ASSERT_TRUE(client.Send(request.substr(0, request.size() / 2)));
        ::usleep(300 * 1000);
    }  // the client goes away
    ::usleep(500 * 1000);
    EXPECT_TRUE(QDir(Root() + QStringLiteral("upload")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The server is still there for the next client.
    EXPECT_EQ(FServer.Post("/upload", multipart("next.bin", "n"), multipartHeaders("")).Status, 200);
}

TEST_F(HostileUpload, QuotaAndFileCountRefuseWhatDoesNotFit)
{
    StartWith("{\"port\": 9000, \"upload_quota_mb\": 1, \"max_upload_files\": 4}");
    const std::string big(600 * 1024, 'x');
    EXPECT_EQ(FServer.Post("/rawfile/one.bin", big, kRawHeaders).Status, 200);
    // Over the byte quota, by either road: 507, nothing stored.
    const THttpReply rawOver = FServer.Post("/rawfile/two.bin", big, kRawHeaders);
    EXPECT_EQ(rawOver.Status, 507);
    EXPECT_NE(rawOver.Body.find("upload_quota_mb"), std::string::npos) << rawOver.Body;
    EXPECT_EQ(FServer.Post("/upload", multipart("two.png", big), multipartHeaders("")).Status, 507);
    EXPECT_EQ(FServer.Post("/upload", multipart("two.png", big), multipartHeaders("image")).Status, 507);
    EXPECT_EQ(QDir(Root() + QStringLiteral("upload")).entryList(QDir::Files), QStringList{QStringLiteral("one.bin")});
    EXPECT_TRUE(QDir(Root() + QStringLiteral("image")).entryList(QDir::Files).isEmpty());

    // Small files fit until the file count is reached; files in other upload folders count too.
    EXPECT_EQ(FServer.Post("/rawfile/s1.bin", "s", kRawHeaders).Status, 200);
    EXPECT_EQ(FServer.Post("/upload", multipart("s2.png", "s"), multipartHeaders("image")).Status, 200);
    EXPECT_EQ(FServer.Post("/rawfile/s3.bin", "s", kRawHeaders).Status, 200);
    const THttpReply countOver = FServer.Post("/rawfile/s4.bin", "s", kRawHeaders);
    EXPECT_EQ(countOver.Status, 507);
    EXPECT_NE(countOver.Body.find("max_upload_files"), std::string::npos) << countOver.Body;

    // Files removed by someone else make room again once the usage is counted anew.
    ASSERT_TRUE(QFile::remove(Root() + QStringLiteral("upload/one.bin")));
    ::sleep(3);
    EXPECT_EQ(FServer.Post("/rawfile/s4.bin", "s", kRawHeaders).Status, 200);
}

// Root reads any file; the server started from here is denied that power (it keeps every other),
// so that a file it may not read is a copy that fails. Once dropped it stays dropped for the
// servers this process starts later; they do not need it.
bool denyReadingForeignFiles()
{
    if (::geteuid() != 0)
        return true;
    return ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0
        && ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
}

TEST_F(HostileUpload, ZHotUpdateWithACopyThatFailsKeepsTheApplication)
{
    if (!denyReadingForeignFiles())
        GTEST_SKIP() << "cannot make a file unreadable for the server here";
    FFolder.AddModule(QStringLiteral("apps/e2eapp_base.dll"), QStringLiteral("apps/hot.dll"));
    FFolder.SetFileTime(QStringLiteral("apps/hot.dll"), -100);
    for (const char* renderer : {"vntform", "vntlabel", "vntbutton"})
        FFolder.AddModule(QStringLiteral("vcls/%1.dll").arg(QLatin1String(renderer)),
                          QStringLiteral("vcls/%1.dll").arg(QLatin1String(renderer)));
    FFolder.AddModule(QStringLiteral("apps/e2eapp_v7.dll"), QStringLiteral("apps/hot__5.dll"));
    FFolder.SetFileTime(QStringLiteral("apps/hot__5.dll"), -10);
    const QString broken = Root() + QStringLiteral("apps/hot__5.dll");
    ASSERT_TRUE(QFile::setPermissions(broken, QFileDevice::Permissions()));
    const QByteArray base = readFile(Root() + QStringLiteral("apps/hot.dll"));
    StartWith();

    FServer.Get("/hot");  // the newest copy cannot be read: it must not cost the base
    EXPECT_EQ(readFile(Root() + QStringLiteral("apps/hot.dll")), base);
    QFile::remove(broken);
    const std::string page = FServer.Get("/hot").Body;
    EXPECT_NE(page.find("versionbase"), std::string::npos) << page.substr(0, 300);
    for (const QString& name : QDir(Root() + QStringLiteral("apps")).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(name == QLatin1String("hot.dll")) << "left behind: " << name.toStdString();
}

} // namespace
