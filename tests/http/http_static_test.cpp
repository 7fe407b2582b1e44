// Static files from the document root: types, folders, caching, HEAD, ranges, streaming and
// the paths that must never leave the root.
#include "http_fixture.h"
#include "vnHttpDate.h"

#include <QFileInfo>

// "/dist" with or without its slash answers with the folder's page directly, not with a redirect.
// The query plays no part in finding the file, and "/dist/../app.js" is served because the climb
// ends inside the root. A slash after a file name asks for a folder, so "/app.js/" is a 404.
TEST_F(Http, StaticFilesComeWithTheirTypes)
{
    // A null body means the text is not compared; the 404 rows still pin the type of the error
    // page.
    struct Case { const char* path; int status; const char* type; const char* body; };
    const Case cases[] = {
        {"/app.js", 200, "text/javascript", "console.log(1);"},
        {"/style.css", 200, "text/css", "p{}"},
        {"/data.json", 200, "application/json", "{\"a\":1}"},
        {"/index.html", 200, "text/html", "<p>home</p>"},
        {"/", 200, "text/html", "<p>home</p>"},
        {"/dist/", 200, "text/html", "<p>dist</p>"},
        {"/dist", 200, "text/html", "<p>dist</p>"},
        {"/dist/a.txt?v=3", 200, "text/plain", "0123456789"},
        {"/dist/../app.js", 200, "text/javascript", "console.log(1);"},
        {"/inner.txt", 200, "text/plain", "0123456789"},
        {"/missing.js", 404, "text/html", nullptr},
        {"/dist/missing/", 404, "text/html", nullptr},
        {"/app.js/", 404, "text/html", nullptr},
    };
    for (const Case& c : cases) {
        const THttpReply reply = get(c.path);
        ASSERT_TRUE(reply.ok) << c.path;
        EXPECT_EQ(reply.status, c.status) << c.path;
        EXPECT_EQ(reply.header("Content-Type"), QByteArray(c.type)) << c.path;
        if (c.body)
            EXPECT_EQ(reply.body, QByteArray(c.body)) << c.path;
        if (c.status == 200) {
            EXPECT_EQ(reply.header("Accept-Ranges"), "bytes") << c.path;
            EXPECT_FALSE(reply.header("Last-Modified").isEmpty()) << c.path;
        }
    }
}

TEST_F(Http, PathsOutsideTheRootAreNeverServed)
{
    const char* paths[] = {
        "/../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E/secret.txt", "/dist/..%2f..%2fsecret.txt",
        "/dist/../../secret.txt", "/..%5csecret.txt", "/%5c..%5csecret.txt", "/..\\secret.txt",
        "/dist\\..\\..\\secret.txt", "/link.txt", "/up/secret.txt", "/up/root/../secret.txt", "/./../secret.txt", "/%2e%2e%2fsecret.txt",
    };
    for (const char* path : paths) {
        const THttpReply reply = get(path);
        ASSERT_TRUE(reply.ok) << path;
        // Which status refuses a path may differ with its spelling, so three are accepted. The
        // body check below holds for each of them, since even an error page must not carry the
        // file's text.
        EXPECT_TRUE(reply.status == 403 || reply.status == 400 || reply.status == 404) << path << " " << reply.status;
        EXPECT_FALSE(reply.body.contains("TOP-SECRET")) << path;
    }
    // The climbing forms are answered 403 (also when the hook leaves the decision alone).
    THttpGetFlag seen = hgSendDoc;
    // seen starts as hgSendDoc, so finding hg403 in it shows that the hook ran and was handed a
    // refusal already decided. The hook leaves flags as they are, and the 403 stands.
    server.OnGetDocument = [&](TVNHttpConnection*, THttpGetFlag& flags) { seen = flags; };
    EXPECT_EQ(get("/%2e%2e/secret.txt").status, 403);
    EXPECT_EQ(seen, hg403);
    // This path has no dot segments, so a check of its text for climbing would not earn the 403.
    EXPECT_EQ(get("/link.txt").status, 403);
}

TEST_F(Http, IfModifiedSinceAnswers304)
{
    // HTTP dates carry whole seconds, so the file time is taken in seconds too; an equal time
    // counts as not modified.
    const qint64 modified = QFileInfo(root + "app.js").lastModified().toSecsSinceEpoch();
    const THttpReply same = get("/app.js", "If-Modified-Since: " + vnHttpDate(modified) + "\r\n");
    EXPECT_EQ(same.status, 304);
    EXPECT_TRUE(same.body.isEmpty());
    EXPECT_EQ(same.header("Last-Modified"), vnHttpDate(modified));

    const THttpReply older = get("/app.js", "If-Modified-Since: " + vnHttpDate(modified - 10) + "\r\n");
    EXPECT_EQ(older.status, 200);
    EXPECT_EQ(older.body, "console.log(1);");

    // An unreadable date is ignored, not answered with an error.
    const THttpReply garbage = get("/app.js", "If-Modified-Since: soon\r\n");
    EXPECT_EQ(garbage.status, 200);
}

TEST_F(Http, HeadSendsTheHeadOnlyAndCallsNoHandler)
{
    int hookCalls = 0;
    server.OnGetDocument = [&](TVNHttpConnection*, THttpGetFlag&) { ++hookCalls; };
    THttpReply head, next;
    RunWithServer([&] {
        TTestClient client;
        // A failed ASSERT leaves only this lambda; the checks after RunWithServer still run, on
        // replies that were not filled.
        ASSERT_TRUE(client.Connect(port));
        // The HEAD answer must carry no body, or the GET behind it would be misread.
        ASSERT_TRUE(client.Send("HEAD /app.js HTTP/1.1\r\nHost: x\r\n\r\nGET /style.css HTTP/1.1\r\nHost: x\r\n\r\n"));
        head = client.Read(true);
        next = client.Read();
    });
    EXPECT_EQ(head.status, 200);
    // The length is that of the body a GET would bring: "console.log(1);" has 15 characters.
    EXPECT_EQ(head.header("Content-Length"), "15");
    EXPECT_EQ(head.header("Content-Type"), "text/javascript");
    EXPECT_EQ(next.status, 200);
    EXPECT_EQ(next.body, "p{}");
    EXPECT_EQ(hookCalls, 1);  // the GET only
}

TEST_F(Http, SingleByteRangesGive206AndOutsideRangesGive416)
{
    // An empty contentRange expects no such header. In the ten-byte file "7-" runs to the last
    // byte, 9, and "-2" takes the last two, 8 and 9. A start at 20 lies past the end and gives 416
    // with the size alone. Several ranges, or an unreadable one, fall back to the whole file with
    // 200.
    struct Case { const char* range; int status; const char* body; const char* contentRange; };
    const Case cases[] = {
        {"bytes=0-3", 206, "0123", "bytes 0-3/10"},
        {"bytes=7-", 206, "789", "bytes 7-9/10"},
        {"bytes=-2", 206, "89", "bytes 8-9/10"},
        {"bytes=20-", 416, "", "bytes */10"},
        {"bytes=0-1,5-6", 200, "0123456789", ""},
        {"bytes=x-y", 200, "0123456789", ""},
    };
    for (const Case& c : cases) {
        const THttpReply reply = get("/dist/a.txt", QByteArray("Range: ") + c.range + "\r\n");
        ASSERT_TRUE(reply.ok) << c.range;
        EXPECT_EQ(reply.status, c.status) << c.range;
        EXPECT_EQ(reply.body, QByteArray(c.body)) << c.range;
        EXPECT_EQ(reply.header("Content-Range"), QByteArray(c.contentRange)) << c.range;
    }
    // A range deep inside a streamed file.
    const THttpReply tail = get("/big.bin", "Range: bytes=1000000-1000099\r\n");
    EXPECT_EQ(tail.status, 206);
    // Both ends of a range count: 1000099 - 1000000 + 1 = 100 bytes.
    EXPECT_EQ(tail.body, bigContent.mid(1000000, 100));
}

TEST_F(Http, LargeFilesAreStreamedWholeAndTheConnectionGoesOn)
{
    THttpReply first, second;
    RunWithServer([&] {
        TTestClient client;
        ASSERT_TRUE(client.Connect(port));
        ASSERT_TRUE(client.Send("GET /big.bin HTTP/1.1\r\nHost: x\r\n\r\nGET /app.js HTTP/1.1\r\nHost: x\r\n\r\n"));
        first = client.Read();
        // This reply can be read correctly only if the stream before it sent exactly its announced
        // length.
        second = client.Read();
    });
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.header("Content-Type"), "application/octet-stream");
    // EXPECT_TRUE keeps a mismatch from printing the whole file.
    EXPECT_TRUE(first.body == bigContent);
    EXPECT_EQ(second.body, "console.log(1);");
}
