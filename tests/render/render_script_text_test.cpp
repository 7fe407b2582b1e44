// The UTF-8 script-string writers give exactly the bytes of vnScriptString(text).toUtf8(), on
// edge texts and on random texts drawn from the characters that matter (escaped ASCII, "[!",
// line separators, multi-byte characters, surrogate pairs and lone surrogates).
#include "vnScriptText.h"

#include <QString>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

QString units(std::initializer_list<char16_t> AUnits)
{
    QString text;
    for (const char16_t u : AUnits)
        text += QChar(u);
    return text;
}

std::string bytes(const QByteArray& AUtf8)
{
    return std::string(AUtf8.constData(), size_t(AUtf8.size()));
}

// Compares the three writers with the QString function and Qt's own conversion; the text is
// appended behind a prefix to show that existing output is kept.
void expectSameBytes(const QString& AText)
{
    const std::string expectedScript = bytes(vnScriptString(AText).toUtf8());
    const std::string utf8 = bytes(AText.toUtf8());

    std::string direct = "prefix";
    vnAppendScriptString(direct, AText);
    EXPECT_EQ(direct, "prefix" + expectedScript);

    // The UTF-8 writer takes text as QString::toUtf8 writes it (lone surrogates already "?").
    std::string fromUtf8 = "prefix";
    vnAppendScriptStringUtf8(fromUtf8, utf8);
    EXPECT_EQ(fromUtf8, "prefix" + bytes(vnScriptString(QString::fromUtf8(AText.toUtf8())).toUtf8()));

    std::string plain = "prefix";
    vnAppendUtf8(plain, AText);
    EXPECT_EQ(plain, "prefix" + utf8);
}

} // namespace

TEST(ScriptTextTest, Utf8WritersMatchTheQStringFunctionOnEdgeTexts)
{
    const std::vector<std::pair<const char*, QString>> cases = {
        {"empty", QString()},
        {"plain ASCII", QStringLiteral("Hello, world 123")},
        {"every escaped character", QStringLiteral("a\\b\"c\rd\ne<f")},
        {"script end tag", QStringLiteral("</script><!-- -->")},
        {"page marker", QStringLiteral("[!handle!]")},
        {"bracket without bang", QStringLiteral("[x] [ !")},
        {"bracket at the end", QStringLiteral("abc[")},
        {"bang at the start", QStringLiteral("!abc")},
        {"double bracket before bang", QStringLiteral("[[!")},
        {"tab and other controls stay", units({u'\t', 0x01, 0x7F, u'x'})},
        {"line and paragraph separators", units({u'a', 0x2028, u'b', 0x2029, 0x2027, 0x202A})},
        {"two- and three-byte characters", QStringLiteral("é ß 中文 ，")},
        {"surrogate pair", units({0xD83D, 0xDE00, u'!'})},
        {"lone high surrogate", units({u'a', 0xD800, u'b'})},
        {"lone low surrogate", units({u'a', 0xDC00, u'b'})},
        {"high surrogate at the end", units({u'a', 0xDBFF})},
        {"two high surrogates then a pair", units({0xD800, 0xD800, 0xDC00})},
        {"reversed pair", units({0xDC00, 0xD800})},
        {"bracket before a lone surrogate", units({u'[', 0xD800, u'!'})},
        {"highest code point", units({0xDBFF, 0xDFFF})},
        {"replacement character", units({0xFFFD, 0xFFFF})},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        expectSameBytes(text);
    }
}

TEST(ScriptTextTest, Utf8WritersMatchTheQStringFunctionOnRandomTexts)
{
    // Characters that take every path of the writers, with weight on the awkward ones.
    const std::vector<char16_t> alphabet = {u'a', u'Z', u' ', u'[', u'!', u'\\', u'"', u'\r', u'\n', u'<',
                                            u'>', u'\t', 0x00, 0x1F, 0x7F, 0x80, 0xE9, 0x7FF, 0x800,
                                            0x2028, 0x2029, 0x4E2D, 0xD7FF, 0xD800, 0xDBFF, 0xDC00,
                                            0xDFFF, 0xE000, 0xFFFD, 0xFFFF};
    std::mt19937 random(20261214);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 5000; ++round) {
        QString text;
        const int n = length(random);
        for (int i = 0; i < n; ++i)
            text += QChar(alphabet[pick(random)]);
        SCOPED_TRACE(testing::Message() << "round " << round);
        expectSameBytes(text);
        if (HasFailure())
            break;  // one reported text is enough
    }
}
