// Uploads through the real listener and POST roads on a loopback socket, into a temporary
// program folder, with live forms of the component library as upload targets.
#include "http_client.h"
#include "vnFileUpload.h"
#include "vnHttpServer.h"
#include "vnRoutes.h"

#include "vnForms.h"
#include "vnEncode.h"
#include "vnGlobals.h"
#include "vnHint.h"
#include "vnJson.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The marker text keeps a file that cannot be opened apart from one that exists and is empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Gives each test its own temporary program folder, a listening server and a predictable name for
// stored files. Tests send requests through Post or Upload, then look at the reply, the folder and
// the hint of a form living on the test's stack.
class UploadTest : public ::testing::Test
{
protected:
    // The root ends in a slash because paths are built by plain concatenation. The folders are set
    // before the server starts, and port 0 lets the system choose a free port, which Post asks for
    // later.
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FRoot = FDir.path() + QStringLiteral("/");
        gAppDir = FRoot;
        gUploadDir = QStringLiteral("upload/");
        FServer.SetDocRoot(FRoot);
        vnAttachRoutes(&FServer);
        ASSERT_TRUE(FServer.Start(0));
        // A fixed clock and random number: every upload draws the same name.
        vnSetUploadNameSource([] { return QDateTime(QDate(2025, 12, 30), QTime(15, 30, 45, 123)); },
                              [] { return 42; });
    }
    // The name source is global, so it is reset here lest the fixed clock reach tests outside this
    // fixture. The server stops before the temporary folder is removed with the fixture.
    void TearDown() override
    {
        vnSetUploadNameSource(nullptr, nullptr);
        FServer.Stop();
    }

    // Content-Length is taken from the body, so data with NUL bytes arrives whole. The extra
    // headers must be empty or complete lines ending in CRLF, because the blank line that ends the
    // head follows them directly.
    THttpReply Post(const QByteArray& path, const QByteArray& contentType, const QByteArray& body,
                    const QByteArray& extraHeaders = QByteArray())
    {
        const QByteArray request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType
            + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
        THttpReply reply;
        const quint16 port = FServer.ServerPort();
        RunWithServer([&] { reply = vnFetch(port, request); });
        return reply;
    }

    // One file as the page's upload control sends it.
    THttpReply Upload(const QByteArray& fileName, const QByteArray& data, const QByteArray& extraHeaders,
                      const QByteArray& partName = "file")
    {
        // The file and part names go between the quotes unescaped, so back slashes and markup
        // reach the decoder exactly as the test wrote them.
        const QByteArray body = "--BND\r\nContent-Disposition: form-data; name=\"" + partName + "\"; filename=\""
            + fileName + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data + "\r\n--BND--\r\n";
        return Post("/upload", "multipart/form-data; boundary=BND", body, extraHeaders);
    }

    // The line carries its own CRLF and can be chained after a destdir line. The lower-case
    // spelling matters: a test below shows that "ClientId" is not taken.
    static QByteArray ClientId(const TForm& form)
    {
        return "clientid: " + QByteArray::number(form.Handle()) + "\r\n";
    }

    // Sorted by name, so a result can be compared with a literal list. Hidden files are not
    // listed, and a folder that does not exist gives an empty list.
    QStringList FilesIn(const QString& sub) const
    {
        return QDir(FRoot + sub).entryList(QDir::Files, QDir::Name);
    }

    // Declared before the server and therefore destroyed after it, so the folder outlasts the
    // server that writes into it.
    QTemporaryDir FDir;
    QString FRoot;
    TVNHttpServer FServer;
};

TEST_F(UploadTest, MultipartStoresTheFileAndNotesItInTheFormHint)
{
    TForm form;
    // An entry that is already in the hint must survive the upload and keep its place in front of
    // the new ones.
    form.SetHint(QStringLiteral("{\"keep\":1}"));
    const THttpReply reply = Upload("photo.png", QByteArray("PNG\0data", 8), ClientId(form));
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.header("Content-Type"), QByteArray("text/html"));
    // Made from the fixed source: date 20251230, time 153045, milliseconds 123, then the number 42
    // padded to three digits, and the extension of the client's name.
    const QString stored = QStringLiteral("20251230_153045123_042.png");
    EXPECT_EQ(readFile(FRoot + "upload/" + stored), QByteArray("PNG\0data", 8));
    const TJson answer = vnTextToJson(QString::fromUtf8(reply.body));
    EXPECT_TRUE(reply.body.startsWith("{\"m\":\"update\",\"o\":\"console.log(\\\"ok\\\");\",\"file\":")) << reply.body.constData();
    // The answer carries the escaped full path, whereas the hint below records only the stored
    // name. Escaping covers the dot as well, which is why the source reads photo%2Epng.
    EXPECT_EQ(vnJsonStr(answer, "file", {}), vnEscape(FRoot + "upload/" + stored));
    EXPECT_EQ(vnJsonStr(answer, "source", {}), QStringLiteral("photo%2Epng"));
    EXPECT_EQ(form.Hint(), QStringLiteral("{\"keep\":1,\"__uploadsource\":\"photo.png\",\"__upload\":\"") + stored
                               + QStringLiteral("\",\"__uploadsources\":[\"photo.png\"],\"__uploadfiles\":[\"")
                               + stored + QStringLiteral("\"]}"));
}

TEST_F(UploadTest, SameNameDrawnAgainGetsANumberAndHintListsKeepOrder)
{
    TForm form;
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Upload("C:\\pics\\photo.png", "x" + QByteArray::number(i), ClientId(form)).status, 200);
    const QStringList expected = {"20251230_153045123_042.png", "20251230_153045123_042___1.png",
                                  "20251230_153045123_042___2.png"};
    EXPECT_EQ(FilesIn("upload"), expected);
    EXPECT_EQ(readFile(FRoot + "upload/20251230_153045123_042___2.png"), QByteArray("x2"));
    const TJson hint = vnHintDoc(&form);
    TJson files = TJson::array();
    for (const QString& name : expected)
        files.push_back(vnU8(name));
    EXPECT_EQ(vnJsonGet(hint, "__uploadfiles"), files);
    EXPECT_EQ(vnJsonGet(hint, "__uploadsources"), TJson::array({"photo.png", "photo.png", "photo.png"}));
    // The single entry holds the latest upload only, while the two lists grow by one with each
    // upload to the same form.
    EXPECT_EQ(vnJsonStr(hint, "__upload", {}), expected.last());
}

TEST_F(UploadTest, NamesFoldersAndHeaderSpelling)
{
    TForm form;
    // No extension: none on the stored name either.
    Upload("README", "r", ClientId(form));
    EXPECT_EQ(FilesIn("upload"), QStringList{"20251230_153045123_042"});
    // destdir a/b (and a\b) creates the folder below the program folder.
    Upload("a.txt", "a", "destdir: a/b\r\n" + ClientId(form));
    EXPECT_EQ(FilesIn("a/b"), QStringList{"20251230_153045123_042.txt"});
    Upload("a.txt", "a", "destdir: a\\b\r\n" + ClientId(form));
    // The back slash counts as a separator: the second file lands beside the first, under a
    // numbered name, instead of in a folder called "a\b".
    EXPECT_EQ(FilesIn("a/b").size(), 2);
    // An empty destdir and a differently spelled one both fall back to the upload folder.
    Upload("e.txt", "e", "destdir:   \r\n");
    Upload("f.txt", "f", "DestDir: other\r\n");
    // The three are README, e.txt and f.txt. The last two were sent without a clientid, so storing
    // a file does not depend on a form being named.
    EXPECT_EQ(FilesIn("upload").size(), 3);
    EXPECT_FALSE(QDir(FRoot + "other").exists());
    // ClientId is not clientid: the hint stays untouched, the answer still comes.
    TForm other;
    const THttpReply reply = Upload("g.txt", "g", "ClientId: " + QByteArray::number(other.Handle()) + "\r\n");
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(other.Hint().isEmpty());
    // A part named FILE is taken like "file".
    Upload("h.txt", "h", ClientId(form), "FILE");
    EXPECT_EQ(vnJsonStr(vnHintDoc(&form), "__uploadsource", {}), QStringLiteral("h.txt"));
}

TEST_F(UploadTest, MissingPartNameOrDataRecordsEmptyNames)
{
    struct Case { QByteArray fileName, data, partName; };
    // In turn: a part name that is not "file", no file name, a name whose last component is empty
    // because it ends in a slash, and a file without data.
    const Case cases[] = {{"a.txt", "x", "other"}, {"", "x", "file"}, {"/dir/", "x", "file"}, {"b.txt", "", "file"}};
    for (const Case& c : cases) {
        TForm form;
        const THttpReply reply = Upload(c.fileName, c.data, ClientId(form), c.partName);
        EXPECT_EQ(reply.status, 200) << c.fileName.constData();
        // The fallback "?" would come back if the entry were absent, so an empty result proves
        // that an empty name was really recorded.
        EXPECT_EQ(vnJsonStr(vnHintDoc(&form), "__upload", QStringLiteral("?")), QString()) << c.fileName.constData();
        EXPECT_EQ(vnJsonGet(vnHintDoc(&form), "__uploadfiles"), TJson::array({""}));
        EXPECT_EQ(vnJsonStr(vnTextToJson(QString::fromUtf8(reply.body)), "file", "?"), QString());
    }
    EXPECT_TRUE(FilesIn("upload").isEmpty());
}

TEST_F(UploadTest, RefusedRequests)
{
    struct Case { const char* what; QByteArray path, contentType, extra; };
    const Case cases[] = {
        {"unsupported type", "/upload", "text/plain", ""},
        {"multipart path with a name", "/upload/x.png", "multipart/form-data; boundary=BND", ""},
        {"destdir climbs out", "/upload", "multipart/form-data; boundary=BND", "destdir: ../out\r\n"},
        {"destdir absolute", "/upload", "multipart/form-data; boundary=BND", "destdir: /tmp\r\n"},
        {"destdir back-slash absolute", "/upload", "multipart/form-data; boundary=BND", "destdir: \\tmp\r\n"},
        {"destdir drive letter", "/upload", "multipart/form-data; boundary=BND", "destdir: C:/x\r\n"},
        {"destdir nested climb", "/upload", "multipart/form-data; boundary=BND", "destdir: a/../../x\r\n"},
        {"raw name with slash", "/rawfile/a%2Fb", "application/binary", ""},
        {"raw name with back slash", "/rawfile/a%5Cb", "application/binary", ""},
        {"raw name with colon", "/rawfile/c:x", "application/binary", ""},
        {"raw parent", "/rawfile/..", "application/binary", ""},
        {"raw empty name", "/upload", "application/binary", ""},
    };
    // The same well-formed body goes with every case, so a refusal can only come from the path,
    // the content type or the destdir header.
    const QByteArray body = "--BND\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n\r\nx\r\n--BND--\r\n";
    for (const Case& c : cases) {
        const THttpReply reply = Post(c.path, c.contentType, body, c.extra);
        EXPECT_EQ(reply.status, 403) << c.what;
    }
    // The status alone would not show a file written before the refusal, so the upload folder and
    // places the paths point at are checked as well.
    EXPECT_TRUE(FilesIn("upload").isEmpty());
    EXPECT_FALSE(QDir(FRoot + "../out").exists());
    EXPECT_FALSE(QFileInfo::exists(FRoot + "x"));
}

TEST_F(UploadTest, DestdirThroughALinkOutIsRefused)
{
    QTemporaryDir outside;
    // The link lies inside the program folder and the destdir text contains no "..", so the
    // refusal has to come from where the path really leads. Neither the subfolder nor a hint entry
    // may be left behind.
    ASSERT_TRUE(QFile::link(outside.path(), FRoot + "escape"));
    TForm form;
    EXPECT_EQ(Upload("a.txt", "x", "destdir: escape/sub\r\n" + ClientId(form)).status, 403);
    EXPECT_TRUE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(form.Hint().isEmpty());
}

TEST_F(UploadTest, RawBodyIsStoredUnderItsNameAndNeverReplacesAFile)
{
    const QByteArray expected = "<HTML><HEAD><TITLE>ICS WebServer Form Demo</TITLE></HEAD>\r\n"
                                "<BODY><H2>Your file has been saved1:</H2>\r\n<P>Filename = &quot;"
                                "<A HREF=\"/formupload.html\">More file upload</A><BR>"
                                "<A HREF=\"/demo.html\">Back to demo menu</A><BR></BODY></HTML>";
    // Both "+" and "%20" in the request path become blanks in the stored name, and the content
    // type is matched regardless of case.
    THttpReply reply = Post("/rawfile/my+report%20v1.bin", "Application/Binary", QByteArray("one\0", 4));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, expected);
    EXPECT_EQ(readFile(FRoot + "upload/my report v1.bin"), QByteArray("one\0", 4));
    reply = Post("/rawfile/my+report%20v1.bin", "application/binary", "second");
    // A raw upload keeps the requested name, so a taken name is a conflict and not a reason to add
    // a number as multipart uploads do. The first file's bytes must stay.
    EXPECT_EQ(reply.status, 409);
    EXPECT_EQ(readFile(FRoot + "upload/my report v1.bin"), QByteArray("one\0", 4));
    // Nor a link someone left in the folder.
    ASSERT_TRUE(QFile::link(FRoot + "elsewhere.txt", FRoot + "upload/link.bin"));
    EXPECT_EQ(Post("/rawfile/link.bin", "application/binary", "x").status, 409);
    EXPECT_FALSE(QFileInfo::exists(FRoot + "elsewhere.txt"));
    // The first nine characters are skipped whatever they are; a bad escape stays as it is.
    Post("/xxxxxxxx%zz%E4%B8%AD", "application/binary", "z");
    // "/xxxxxxxx" is nine characters, as long as "/rawfile/", so the name starts at "%zz". The
    // three valid escapes after it are UTF-8 bytes that form a single character.
    EXPECT_EQ(readFile(FRoot + QString::fromUtf8("upload/%zz\xE4\xB8\xAD")), QByteArray("z"));
}

TEST_F(UploadTest, BrokenMultipartAndUnwritableFolderGiveAnErrorPage)
{
    THttpReply reply = Post("/upload", "multipart/form-data; boundary=BND", "--BND\r\nno end");
    EXPECT_EQ(reply.status, 500);
    EXPECT_TRUE(reply.body.startsWith("<HTML><HEAD><TITLE>ICS WebServer Upload Demo Error</TITLE></HEAD>\r\n"
                                      "<BODY><H2>ERROR:</H2>\r\n<P>Filename = &quot;&quot;</P><P>EVnFormDataError: "));
    // A file where the folder should be: the folder cannot be made.
    QFile blocker(FRoot + "upload");
    // Opening succeeds only while no folder named upload exists, so this also relies on the broken
    // request above not having left one.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TForm form;
    reply = Upload("<b>.txt", "x", ClientId(form));
    EXPECT_EQ(reply.status, 500);
    // The file name comes from the client and is put into an HTML page, so its angle brackets must
    // arrive as entities.
    EXPECT_TRUE(reply.body.contains("Filename = &quot;&lt;b&gt;.txt&quot;</P><P>EVnFileCreateError: ")) << reply.body.constData();
    EXPECT_TRUE(form.Hint().isEmpty());
    reply = Post("/rawfile/raw.bin", "application/binary", "x");
    EXPECT_EQ(reply.status, 500);
}

TEST_F(UploadTest, LargeUploadIsStoredExactlyWhileItStreamsIn)
{
    // Binary data with near-delimiters, larger than any single read: the file is written as the
    // body arrives, and only the named file remains (no temporary beside it).
    QByteArray data;
    // Each round adds a counter, "--BN" without the final D of the delimiter, a byte that runs
    // through all 256 values, and a NUL. Matching therefore starts over and over and must give the
    // withheld bytes back unchanged.
    for (int i = 0; data.size() < 3 * 1024 * 1024; ++i)
        data += QByteArray::number(i) + "\r\n--BN\r\n-" + char(i % 256) + '\0';
    TForm form;
    const THttpReply reply = Upload("big.bin", data, ClientId(form));
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(FilesIn("upload"), QStringList{"20251230_153045123_042.bin"});
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of binary data.
    EXPECT_TRUE(readFile(FRoot + "upload/20251230_153045123_042.bin") == data);
    // The hidden flag matters here: FilesIn would not list a leftover temporary file whose name
    // starts with a dot.
    EXPECT_EQ(QDir(FRoot + "upload").entryList(QDir::Hidden | QDir::Files).size(), 1);
}

TEST(UploadNames, StoredNameAndRequestName)
{
    const QDateTime t(QDate(2026, 1, 2), QTime(3, 4, 5, 6));
    // Only the last extension is kept, so a.tar.gz ends in .gz, and 7 is padded to 007. In the
    // next case the dot belongs to the folder dir.x, so the stored name gets no extension.
    EXPECT_EQ(vnUploadStoredName(t, 7, QStringLiteral("a.tar.gz")), QStringLiteral("20260102_030405006_007.gz"));
    EXPECT_EQ(vnUploadStoredName(t, 999, QStringLiteral("dir.x/noext")), QStringLiteral("20260102_030405006_999"));
    EXPECT_EQ(vnUploadRequestFileName(QStringLiteral("/upload")), QString());
    // Nine characters are skipped here too: "/upload/" is eight, so the "a" goes as well. The
    // cut-off escape "%2" stays as written. The plain "/upload" above is shorter than nine and
    // gives an empty name.
    EXPECT_EQ(vnUploadRequestFileName(QStringLiteral("/upload/ab%2")), QStringLiteral("b%2"));
    EXPECT_EQ(vnUploadLastComponent(QStringLiteral("C:\\x/y\\z.png")), QStringLiteral("z.png"));
}

} // namespace
