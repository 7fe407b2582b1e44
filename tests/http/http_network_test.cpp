// What the listener keeps about static files never outlives the file, and a client that ends its
// sending side early still gets what it asked for.
#include "http_fixture.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Sets access and modification time together and follows links, so calling it on a link changes
// the file the link points to. The change time can't be set this way: the kernel moves it to now,
// which the waiting step in the test below has to allow for.
bool setModified(const QString& path, const timespec& modified)
{
    const timespec times[2] = {modified, modified};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Keeps the nanoseconds, so that the backdated case can put the time back without losing a
// fraction.
timespec modifiedOf(const QString& path)
{
    struct stat st{};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

} // namespace

// Four steps in a fixed order: create the files, let them age, request each twice so the listener
// can store them, then change them on disk and request again.
TEST_F(Http, StaticFilesChangedOnDiskAreServedNew)
{
    const QString dir = root + "dist/changes/";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QByteArray v1 = "version 1", v2 = "version 2";
    write(dir + "target1.txt", v1);
    write(dir + "target2.txt", v2);

    // The change gets the full path of its file. Status and body are what the request after that
    // change must give.
    struct Case {
        const char* name;
        std::function<void(const QString&)> change;
        int status;
        QByteArray body;
    };
    // Puts a different file under the same name in one step, so the path leads to a new inode and
    // the old one isn't written to.
    const auto replace = [&](const QString& path, const QByteArray& content) {
        write(path + ".new", content);
        ASSERT_EQ(::rename(QFile::encodeName(path + ".new").constData(), QFile::encodeName(path).constData()), 0);
    };
    // The old link goes first, because QFile::link doesn't overwrite an existing name.
    const auto relink = [&](const QString& path, const QString& target) {
        QFile::remove(path);
        ASSERT_TRUE(QFile::link(target, path));
    };
    // Both versions are 9 bytes long, so in several rows the size gives nothing away. In the
    // relinked row the two targets also share the modification time set below.
    const Case cases[] = {
        {"same-size.txt", [&](const QString& p) { write(p, v2); }, 200, v2},
        {"grown.txt", [&](const QString& p) { write(p, v2 + " and more"); }, 200, v2 + " and more"},
        {"renamed-over.txt", [&](const QString& p) { replace(p, v2); }, 200, v2},
        {"removed.txt", [&](const QString& p) { QFile::remove(p); }, 404, QByteArray()},
        // Rewritten and its modification time put back exactly: only the change time tells.
        {"backdated.txt",
         [&](const QString& p) {
             const timespec before = modifiedOf(p);
             write(p, v2);
             ASSERT_TRUE(setModified(p, before));
         },
         200, v2},
        {"relinked.txt", [&](const QString& p) { relink(p, "target2.txt"); }, 200, v2},
        {"linked-outside.txt", [&](const QString& p) { relink(p, tmp.path() + "/secret.txt"); }, 403, QByteArray()},
        {"became-a-folder", [&](const QString& p) {
             QFile::remove(p);
             ASSERT_TRUE(QDir().mkpath(p));
             write(p + "/index.html", v2);
         }, 200, v2},
    };
    for (const Case& c : cases) {
        const QString path = dir + c.name;
        // Matches relinked.txt and linked-outside.txt, which must start as links. The names
        // renamed-over.txt and removed.txt share just "re" with the prefix and start as plain
        // files.
        if (QByteArray(c.name).startsWith("rel") || QByteArray(c.name).startsWith("linked"))
            ASSERT_TRUE(QFile::link("target1.txt", path));
        else
            write(path, v1);
    }
    // Deployed files are old: make these so, and let their change times settle too, so that
    // their contents are kept in memory.
    const timespec anHourAgo{::time(nullptr) - 3600, 0};
    QDir files(dir);
    for (const QString& name : files.entryList(QDir::Files))
        ASSERT_TRUE(setModified(dir + name, anHourAgo));
    // The constant is in nanoseconds, so dividing by 1000000 gives milliseconds, and 200 more are
    // added as a margin. The wait must follow the loop above, since setting the times has just
    // renewed the change times.
    std::this_thread::sleep_for(std::chrono::milliseconds(TVNFileCache::kSettleNs / 1000000 + 200));

    for (const Case& c : cases) {
        // The first round can load a file and the second can take it from memory. Both must give
        // the first version.
        for (int round = 0; round < 2; ++round) {
            const THttpReply reply = get("/dist/changes/" + QByteArray(c.name));
            EXPECT_EQ(reply.status, 200) << c.name;
            EXPECT_EQ(reply.body, v1) << c.name;
        }
    }
    // The contents are served from memory now (else this test would prove nothing).
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(dir + "same-size.txt").constData(), &st), 0);
    const TVNServedFile* kept = server.FileCache().Find(dir + "same-size.txt", st);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->HasContent);

    for (const Case& c : cases)
        c.change(dir + c.name);
    for (const Case& c : cases) {
        const THttpReply reply = get("/dist/changes/" + QByteArray(c.name));
        EXPECT_EQ(reply.status, c.status) << c.name;
        // The text of an error page isn't fixed here, so bodies are compared for status 200 alone.
        if (c.status == 200)
            EXPECT_EQ(reply.body, c.body) << c.name;
        EXPECT_FALSE(reply.body.contains("TOP-SECRET")) << c.name;
    }
}

TEST_F(Http, AClientThatEndsItsSendingSideStillGetsItsAnswers)
{
    struct Case {
        const char* what;
        QByteArray sent;
        // An empty list means that the connection must close without an answer.
        QList<QByteArray> bodies;  // the answers it gets before the connection closes
    };
    // The third row has a small request waiting behind an answer of over 3 MiB, so the end of
    // input must not cut off the transfer or lose the request behind it.
    const Case cases[] = {
        {"one request", "GET /app.js HTTP/1.1\r\nHost: x\r\n\r\n", {"console.log(1);"}},
        {"two pipelined requests", "GET /app.js HTTP/1.1\r\nHost: x\r\n\r\nGET /style.css HTTP/1.1\r\nHost: x\r\n\r\n",
         {"console.log(1);", "p{}"}},
        {"a large file and one more", "GET /big.bin HTTP/1.1\r\nHost: x\r\n\r\nGET /dist/a.txt HTTP/1.1\r\nHost: x\r\n\r\n",
         {bigContent, "0123456789"}},
        {"half a head", "GET /app.js HTTP/1.1\r\nHost", {}},
        {"nothing at all", "", {}},
    };
    for (const Case& c : cases) {
        QList<THttpReply> replies;
        bool closed = false;
        QByteArray rest;
        RunWithServer([&] {
            TTestClient client;
            ASSERT_TRUE(client.Connect(port));
            ASSERT_TRUE(client.Send(c.sent));
            // Comes before the first read, so the server can meet the end of input while answers
            // are still to be sent.
            client.ShutdownSending();
            for (qsizetype i = 0; i < c.bodies.size(); ++i)
                replies << client.Read();
            rest = client.ReadSome();
            closed = client.WaitClosed();
        });
        ASSERT_EQ(replies.size(), c.bodies.size()) << c.what;
        for (qsizetype i = 0; i < c.bodies.size(); ++i) {
            EXPECT_EQ(replies[i].status, 200) << c.what << " " << i;
            // Compared inside EXPECT_TRUE so that a mismatch doesn't print megabytes of content.
            EXPECT_TRUE(replies[i].body == c.bodies[i]) << c.what << " " << i;
        }
        EXPECT_TRUE(rest.isEmpty()) << c.what;
        EXPECT_TRUE(closed) << c.what;
        // An empty client gives the main event loop another turn, in which the server can finish
        // the close before the count is checked.
        RunWithServer([] {});
        EXPECT_EQ(server.ConnectionCount(), 0) << c.what;
    }
}
