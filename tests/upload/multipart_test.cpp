// The multipart decoder on hand-made bodies: what browsers send, and what they might.
#include "vnMultipart.h"

#include <gtest/gtest.h>

namespace {

// Ends each line with CRLF, the last one included, so an empty string in the list becomes the
// blank line that separates a part's head from its data.
QByteArray body(std::initializer_list<const char*> lines)
{
    QByteArray out;
    for (const char* line : lines)
        out += QByteArray(line) + "\r\n";
    return out;
}

} // namespace

// The parameter is found whatever its letter case or position, quotes around the value are dropped
// while the blank inside stays, and a missing boundary gives an empty array instead of an
// exception.
TEST(Multipart, BoundaryFromContentType)
{
    EXPECT_EQ(vnMultipartBoundary("multipart/form-data; boundary=----WebKitX1"), QByteArray("----WebKitX1"));
    EXPECT_EQ(vnMultipartBoundary("multipart/form-data; charset=utf-8; BOUNDARY=\"a b\""), QByteArray("a b"));
    EXPECT_TRUE(vnMultipartBoundary("multipart/form-data").isEmpty());
}

TEST(Multipart, PartsWithNamesFileNamesAndBinaryData)
{
    // The length is given because the literal holds a NUL, at which a plain conversion would stop
    // after one byte. "--xy" differs from the delimiter "--XY" only in case, so this also requires
    // an exact, case-sensitive match.
    QByteArray data("a\0b\r\n--xy\r\nc", 12); // a near-delimiter inside the data
    QByteArray raw = "preamble\r\n--XY\r\nContent-Disposition: form-data; name=\"note\"\r\n\r\nhello\r\n"
                     "--XY\r\nContent-Disposition: form-data; name=\"file\"; filename=\"C:\\dir\\p&#20013;.png\"\r\n"
                     "Content-Type: image/png\r\n\r\n";
    raw += data;
    // The CRLF in front of a delimiter belongs to the delimiter, so the part's data must come back
    // without it. The preamble and the epilogue yield no part, which leaves two.
    raw += "\r\n--XY--\r\nepilogue";
    const auto parts = vnDecodeMultipart(raw, "XY");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].Name, QStringLiteral("note"));
    EXPECT_FALSE(parts[0].HasFileName);
    EXPECT_EQ(parts[0].Data, QByteArray("hello"));
    EXPECT_EQ(parts[1].Name, QStringLiteral("file"));
    // The decoder keeps the client's directories; cutting the path down to its last component is
    // left to the upload code. The numeric reference 20013 is hexadecimal 4E2D, hence the expected
    // character.
    EXPECT_EQ(parts[1].FileName, QStringLiteral("C:\\dir\\p\u4E2D.png"));
    EXPECT_EQ(parts[1].ContentType, QByteArray("image/png"));
    EXPECT_EQ(parts[1].Data, data);
}

TEST(Multipart, FileNameForms)
{
    struct Case { const char* disposition; const char16_t* expected; };
    // The rules behind the less obvious rows: a lone E9 byte is not valid UTF-8 and is read as
    // Latin-1, filename* wins over a plain filename, and an unknown entity such as &bogus; is left
    // as written.
    const Case cases[] = {
        {"form-data; name=file; filename=plain.txt", u"plain.txt"},
        {"form-data; name=\"file\"; filename=\"\xE4\xB8\xAD.txt\"", u"\u4E2D.txt"},      // UTF-8
        {"form-data; name=\"file\"; filename=\"caf\xE9.txt\"", u"caf\u00E9.txt"},        // not UTF-8
        {"form-data; name=\"file\"; filename=\"a \\\"q\\\".txt\"", u"a \"q\".txt"},
        {"form-data; name=\"file\"; filename=\"x.txt\"; filename*=UTF-8''%E4%B8%AD.txt", u"\u4E2D.txt"},
        {"form-data; name=\"file\"; filename=\"a&amp;b&#x41;&bogus;.txt\"", u"a&bA&bogus;.txt"},
        {"form-data; name=\"file\"; filename=\"\"", u""},
    };
    for (const Case& c : cases) {
        const QByteArray raw = body({"--b", (QByteArray("Content-Disposition: ") + c.disposition).constData(), "", "x", "--b--"});
        const auto parts = vnDecodeMultipart(raw, "b");
        ASSERT_EQ(parts.size(), 1u) << c.disposition;
        // This holds for the row with an empty name too: HasFileName tells that the parameter was
        // present, not that it had a value.
        EXPECT_TRUE(parts[0].HasFileName) << c.disposition;
        EXPECT_EQ(parts[0].FileName, QString::fromUtf16(c.expected)) << c.disposition;
        EXPECT_EQ(parts[0].Data, QByteArray("x"));
    }
}

TEST(Multipart, MalformedBodiesAreRefused)
{
    const QByteArray bad[] = {
        "no delimiter at all",
        "--b\r\nContent-Disposition: form-data; name=a\r\n\r\nnever closed",
        "--b\r\nContent-Disposition: form-data; name=a",  // head never ends
        "--bX\r\n\r\ndata\r\n--b--",                      // delimiter line with junk
    };
    for (const QByteArray& raw : bad)
        EXPECT_THROW(vnDecodeMultipart(raw, "b"), EVnFormDataError) << raw.constData();
    // An empty boundary is refused outright, although the body does begin with the "--" that would
    // then be the whole delimiter.
    EXPECT_THROW(vnDecodeMultipart("--\r\n", ""), EVnFormDataError);
}

TEST(Multipart, EmptyBodyListAndPartWithoutHead)
{
    // A closing delimiter with nothing before it is a valid empty list, unlike a body without any
    // delimiter, which throws.
    EXPECT_TRUE(vnDecodeMultipart("--b--\r\n", "b").empty());
    const auto parts = vnDecodeMultipart("--b\r\n\r\nraw\r\n--b--", "b");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_TRUE(parts[0].Name.isEmpty());
    EXPECT_EQ(parts[0].Data, QByteArray("raw"));
}

TEST(Multipart, InPlacePartsPointIntoTheBodyAndTheirNumberIsBounded)
{
    const QByteArray raw = body({"--b", "Content-Disposition: form-data; name=\"a\"", "", "first", "--b",
                                 "Content-Disposition: form-data; name=\"file\"; filename=\"f.bin\"", "",
                                 "second", "--b--"});
    // In-place parts carry an offset and a size instead of a copy, so they are meaningful only
    // together with the same unchanged body.
    const auto parts = vnDecodeMultipartInPlace(raw, "b");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts[1].Data.isEmpty());
    EXPECT_EQ(raw.mid(parts[0].DataOffset, parts[0].DataSize), QByteArray("first"));
    EXPECT_EQ(raw.mid(parts[1].DataOffset, parts[1].DataSize), QByteArray("second"));

    // Tiny parts must not multiply the memory of a body: 1,000 parts pass, one more does not.
    QByteArray many;
    // Each round ends with the CRLF that belongs to the next delimiter, so the text is complete
    // only once "--b--" or a further part is appended.
    for (int i = 0; i < 1000; ++i)
        many += "--b\r\n\r\nx\r\n";
    EXPECT_EQ(vnDecodeMultipart(many + "--b--", "b").size(), 1000u);
    EXPECT_THROW(vnDecodeMultipart(many + "--b\r\n\r\nx\r\n--b--", "b"), EVnFormDataError);
}
