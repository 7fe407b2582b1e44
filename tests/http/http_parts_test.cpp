// The pure parts of the front end: request paths against the document root, Range headers,
// HTTP dates and the MIME table.
#include "vnHttpDate.h"
#include "vnHttpDocPath.h"
#include "vnHttpMime.h"

#include <gtest/gtest.h>

// Each row gives the path as it stands in the request line, still percent-encoded, with the
// expected verdict and, for a path inside the root, the decoded relative path.
TEST(HttpParts, RequestPathsResolveInsideTheRootOrAreRefused)
{
    struct Case { const char* raw; TDocPathKind kind; const char* relative; };
    // Decoding comes before the dot segments are resolved, and a backslash separates like a slash.
    // So "/dist/..%2f..%2fx" becomes dist, up, up, x: the second step up leaves the root. A
    // percent sign without two hex digits stays as it is, and an encoded zero byte makes the path
    // invalid.
    const Case cases[] = {
        {"/", TDocPathKind::Inside, ""},
        {"/index.html", TDocPathKind::Inside, "index.html"},
        {"/dist/", TDocPathKind::Inside, "dist/"},
        {"/dist/./a.js", TDocPathKind::Inside, "dist/a.js"},
        {"/dist/../a.js", TDocPathKind::Inside, "a.js"},
        {"//dist//a.js", TDocPathKind::Inside, "dist/a.js"},
        {"/dist\\a.js", TDocPathKind::Inside, "dist/a.js"},
        {"/a%20b.txt", TDocPathKind::Inside, "a b.txt"},
        {"/%E4%B8%AD.txt", TDocPathKind::Inside, "\xE4\xB8\xAD.txt"},
        {"/100%.txt", TDocPathKind::Inside, "100%.txt"},
        {"/dist/..", TDocPathKind::Inside, ""},
        {"/dist/sub/..", TDocPathKind::Inside, "dist/"},
        {"/..", TDocPathKind::Outside, ""},
        {"/../x", TDocPathKind::Outside, ""},
        {"/%2e%2e/x", TDocPathKind::Outside, ""},
        {"/%2E%2E/x", TDocPathKind::Outside, ""},
        {"/dist/..%2f..%2fx", TDocPathKind::Outside, ""},
        {"/dist/../../x", TDocPathKind::Outside, ""},
        {"/..\\x", TDocPathKind::Outside, ""},
        {"/%5c..%5cx", TDocPathKind::Outside, ""},
        {"/a%00.txt", TDocPathKind::Invalid, ""},
    };
    for (const Case& c : cases) {
        QString relative;
        const TDocPathKind kind = vnResolveDocPath(QByteArray(c.raw), relative);
        EXPECT_EQ(kind, c.kind) << c.raw;
        // The relative path has a meaning just for Inside, so the other verdicts leave it
        // unchecked.
        if (c.kind == TDocPathKind::Inside)
            EXPECT_EQ(relative, QString::fromUtf8(c.relative)) << c.raw;
    }
}

// Both ends of a range are inclusive, and the size is that of the whole content.
TEST(HttpParts, RangeHeadersGiveOneRangeOrNone)
{
    struct Case { const char* header; qint64 size; TRangeKind kind; qint64 first; qint64 last; };
    // With 10 bytes, "bytes=-3" means the last three, so first is 10 - 3 = 7 and last is 9. A
    // suffix or an end that is too large is cut to the content. A start at or past the end is
    // unsatisfiable, while a reversed, malformed or multiple range counts as no range at all.
    const Case cases[] = {
        {"bytes=0-3", 10, TRangeKind::Single, 0, 3},
        {"bytes=5-", 10, TRangeKind::Single, 5, 9},
        {"bytes=-3", 10, TRangeKind::Single, 7, 9},
        {"bytes=-30", 10, TRangeKind::Single, 0, 9},
        {"bytes=2-100", 10, TRangeKind::Single, 2, 9},
        {"BYTES=1-1", 10, TRangeKind::Single, 1, 1},
        {"bytes=10-", 10, TRangeKind::Unsatisfiable, 0, 0},
        {"bytes=-0", 10, TRangeKind::Unsatisfiable, 0, 0},
        {"bytes=0-", 0, TRangeKind::Unsatisfiable, 0, 0},
        {"bytes=0-1,4-5", 10, TRangeKind::None, 0, 0},
        {"bytes=5-2", 10, TRangeKind::None, 0, 0},
        {"bytes=a-b", 10, TRangeKind::None, 0, 0},
        {"items=0-1", 10, TRangeKind::None, 0, 0},
        {"bytes=", 10, TRangeKind::None, 0, 0},
    };
    for (const Case& c : cases) {
        // No row expects -1, so an output left unset shows up as a failure.
        qint64 first = -1, last = -1;
        EXPECT_EQ(vnParseRange(c.header, c.size, first, last), c.kind) << c.header;
        if (c.kind == TRangeKind::Single) {
            EXPECT_EQ(first, c.first) << c.header;
            EXPECT_EQ(last, c.last) << c.header;
        }
    }
}

// One moment is written in the first form and read back from three: the usual one, one with a
// two-digit year, where 94 must mean 1994, and one with a space-padded day and no zone.
TEST(HttpParts, HttpDatesRoundTripInAllThreeForms)
{
    EXPECT_EQ(vnHttpDate(784111777), QByteArray("Sun, 06 Nov 1994 08:49:37 GMT"));
    for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994"}) {
        // Reset for each text, so the result of the form before can't pass for this one.
        qint64 secs = 0;
        EXPECT_TRUE(vnParseHttpDate(text, secs)) << text;
        EXPECT_EQ(secs, 784111777) << text;
    }
    qint64 secs = 0;
    // Refused are free text, a zone other than GMT and an unknown month name.
    EXPECT_FALSE(vnParseHttpDate("yesterday", secs));
    EXPECT_FALSE(vnParseHttpDate("Sun, 06 Nov 1994 08:49:37 CET", secs));
    EXPECT_FALSE(vnParseHttpDate("Sun, 06 Foo 1994 08:49:37 GMT", secs));
}

// The type follows the extension without regard to case. Unknown or missing extensions fall back
// to application/octet-stream.
TEST(HttpParts, MimeTableFixesScriptAndWebTypes)
{
    TVNMimeTypes mime;
    EXPECT_EQ(mime.TypeOf("dist/vue.js"), QByteArray("text/javascript"));
    EXPECT_EQ(mime.TypeOf("A.JS"), QByteArray("text/javascript"));
    EXPECT_EQ(mime.TypeOf("theme/index.css"), QByteArray("text/css"));
    EXPECT_EQ(mime.TypeOf("index.html"), QByteArray("text/html"));
    EXPECT_EQ(mime.TypeOf("data.json"), QByteArray("application/json"));
    EXPECT_EQ(mime.TypeOf("logo.svg"), QByteArray("image/svg+xml"));
    EXPECT_EQ(mime.TypeOf("fonts/element-icons.woff"), QByteArray("font/woff"));
    EXPECT_EQ(mime.TypeOf("fonts/element-icons.ttf"), QByteArray("font/ttf"));
    EXPECT_EQ(mime.TypeOf("README"), QByteArray("application/octet-stream"));
    // Neither the dot in the folder name nor the leading dot of the file name may lead to another
    // type.
    EXPECT_EQ(mime.TypeOf("dist.d/.hidden"), QByteArray("application/octet-stream"));
    EXPECT_EQ(mime.TypeOf("x.unknownext"), QByteArray("application/octet-stream"));
    EXPECT_EQ(mime.TypeOf("photo.gif"), QByteArray("image/gif"));
    // Types can be added to an existing table, here with the leading dot in the extension.
    mime.Add(".vn", "text/html");
    EXPECT_EQ(mime.TypeOf("myapp.vn"), QByteArray("text/html"));
}
