// Text and value encoders.
#include "vnEncode.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace {

// Appends one UTF-16 unit at a time, so a text can hold a zero unit or a lone surrogate such as
// 0xD800, which a plain UTF-8 literal could not carry.
QString units(std::initializer_list<char16_t> list)
{
    QString s;
    for (char16_t u : list)
        s.append(QChar(u));
    return s;
}

} // namespace

TEST(Encoders, Escape)
{
    struct Case { QString text; QString escaped; };
    // Units up to 0xFF become %XX and larger ones %uXXXX, with upper-case digits: 0xFF gives %FF,
    // 0x100 gives %u0100. The emoji is two units in UTF-16, hence two escapes.
    const Case cases[] = {
        {"", ""},
        {"AZaz09", "AZaz09"},
        {" ", "%20"},
        {"_", "%5F"},
        {"@*_+-./", "%40%2A%5F%2B%2D%2E%2F"},
        {units({0xE9}), "%E9"},
        {units({0x4E2D}), "%u4E2D"},
        {units({0x0100, 0xFFFF, 0x00FF}), "%u0100%uFFFF%FF"},
        {"a\r\nb", "a%0D%0Ab"},
        {units({0}), "%00"},
        {QString::fromUtf8("😀"), "%uD83D%uDE00"},
        {"{\"m\":1}", "%7B%22m%22%3A1%7D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escaped.toStdString());
        EXPECT_EQ(vnEscape(c.text), c.escaped);
    }
}

TEST(Encoders, Unescape)
{
    struct Case { QString text; QString plain; };
    // Each %XX stands for one unit, not a UTF-8 byte, so %C3%A9 gives two characters. A pair with
    // a bad digit is consumed whole and gives a blank, a pair cut off by the end is dropped, and a
    // %u with fewer than four characters after it loses just its percent sign.
    const Case cases[] = {
        {"", ""},
        {"plain+text", "plain+text"},
        {"%u4E2D%20x", units({0x4E2D, ' ', 'x'})},
        {"%u4e2d", units({0x4E2D})},
        {"100%", "100"},
        {"100%2", "100"},
        {"%zz", " "},
        {"%2g", " "},
        {"%u12", "u12"},
        {"%u123", "u123"},
        {"%u", "u"},
        // A bad half of a %u escape counts as the byte 32.
        {"%uzz41", units({0x2041})},
        {"%u41zz", units({0x4120})},
        {"%C3%A9", units({0xC3, 0xA9})},
        {"%41%42c", "ABc"},
        // The second "%" is the first digit of a pair, so "%4" is a blank.
        {"%%41", " 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(vnUnescape(c.text), c.plain);
    }
}

TEST(Encoders, UnescapeUndoesEscape)
{
    // Several texts look like escapes themselves: "%zz" would come back as a blank if its percent
    // sign were not escaped first.
    QStringList texts = {
        "", "a", "100%", "%u4E2D", "%zz", "a+b c", QString::fromUtf8("中文 é ß ü 😀 🎉"),
        units({0xD800}), units({0xDC00, 'x'}), units({0, 1, 0x7F, 0x80, 0xFF, 0x100, 0xFFFE}),
        "{\"m\":\"event\",\"v\":\"x=1&y=%2\"}", "\r\n\t\\/<script>",
    };
    // Random texts over the whole UTF-16 range, lone surrogates included.
    std::mt19937 rng(42);
    // The fixed seed makes a failure repeatable. The distributions draw int because the standard
    // does not define them for char16_t.
    std::uniform_int_distribution<int> unit(0, 0xFFFF), len(0, 40), small(0, 300);
    for (int k = 0; k < 500; ++k) {
        QString s;
        const int n = len(rng);
        // Odd rounds draw from the full range, where units below 0x100 are rare; even rounds stay
        // within 0 to 300, so both escape forms turn up often.
        for (int j = 0; j < n; ++j)
            s.append(QChar(char16_t(k % 2 ? unit(rng) : small(rng))));
        texts << s;
    }
    for (const QString& t : texts) {
        const QString escaped = vnEscape(t);
        ASSERT_EQ(vnUnescape(escaped), t) << escaped.toStdString();
    }
}

TEST(Encoders, DecodeBraces)
{
    // Upper-case %7B, %22 and %7D are decoded; lower-case forms and %20 stay. Decoding the %25 in
    // "%2522" would create a new %22, so that text must come back unchanged.
    EXPECT_EQ(vnDecodeBraces("%7B%22m%22:1%7D"), "{\"m\":1}");
    EXPECT_EQ(vnDecodeBraces("%7b%7d"), "%7b%7d");
    EXPECT_EQ(vnDecodeBraces("%2522"), "%2522");
    EXPECT_EQ(vnDecodeBraces("%20%7B"), "%20{");
    EXPECT_EQ(vnDecodeBraces("no escapes"), "no escapes");
}

TEST(Encoders, UrlDecode)
{
    struct Case { QString text; QString plain; };
    // Unlike in vnUnescape, a plus is a space and the escaped bytes are read as UTF-8, so three
    // escapes make the one unit 0x4E2D. A byte that is invalid UTF-8 becomes U+FFFD and is no
    // error.
    const Case cases[] = {
        {"a+b%20c", "a+b c"},
        {"%E4%B8%AD", units({0x4E2D})},
        {"%e4%b8%ad", units({0x4E2D})},
        {"100%%", "100%"},
        {QString::fromUtf8("中+%41"), QString::fromUtf8("中+A")},
        {QString::fromUtf8("😀%20"), QString::fromUtf8("😀 ")},
        {"plain", "plain"},
        {"%FF", QString(QChar(0xFFFD))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(vnUrlDecode(c.text), c.plain);
    }
}

TEST(Encoders, UrlDecodeFailsOnMalformedEscapeNamingPosition)
{
    struct Case { const char* text; const char* position; };
    // Positions count from 0 and point at the percent sign of the bad escape: in "%41%g1" that is
    // 3.
    const Case cases[] = {{"abc%zz", "position 3"}, {"%4", "position 0"}, {"ab%", "position 2"},
                          {"%41%g1", "position 3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            vnUrlDecode(c.text);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.position), std::string::npos) << e.what();
        }
    }
}

TEST(Encoders, ColorToHtml)
{
    struct Case { int color; const char* html; };
    // Red sits in the lowest byte, so 0x123456 is written as 56, 34, 12. The int casts are needed
    // because values above the int range may not be narrowed inside braces.
    const Case cases[] = {
        {0x0080FF, "#FF8000"},          // red FF, green 80, blue 00
        {0, "#000000"},
        {0xFFFFFF, "#FFFFFF"},
        {0x123456, "#563412"},
        {0x7F0000FF, "#FF0000"},        // bits above 23 are ignored
        {int(0xFF00000F), "#F0F0F0"},   // clBtnFace
        {int(0xFF000005), "#FFFFFF"},   // clWindow
        {int(0xFF000008), "#000000"},   // clWindowText
        {int(0xFF00000D), "#0078D7"},   // clHighlight
        {int(0xFF0000FF), "#000000"},   // unknown system colour
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html);
        EXPECT_EQ(vnColorToHtml(c.color), c.html);
    }
}

TEST(Encoders, DeviceShift)
{
    // Devices 1 to 4 give 2 to the power of the number; those outside that range give 1.
    const int expected[][2] = {{1, 2}, {2, 4}, {3, 8}, {4, 16}, {0, 1}, {5, 1}, {-1, 1}};
    for (const auto& c : expected)
        EXPECT_EQ(vnDeviceShift(c[0]), c[1]) << "device " << c[0];
}
