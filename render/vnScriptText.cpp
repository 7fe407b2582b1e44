#include "vnScriptText.h"

#include <array>

QString vnScriptString(const QString& AText)
{
    QString out;
    out.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar ch = AText.at(i);
        // "[!" would start a page marker ("[!handle!]") that the page assembly fills in: a text
        // must reach the browser as typed.
        if (ch == QLatin1Char('[') && i + 1 < AText.size() && AText.at(i + 1) == QLatin1Char('!')) {
            out += QLatin1String("\\x5B");
            continue;
        }
        switch (ch.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '<': out += QLatin1String("\\x3C"); break;
        case 0x2028: out += QLatin1String("\\u2028"); break;
        case 0x2029: out += QLatin1String("\\u2029"); break;
        default: out += ch;
        }
    }
    return out;
}

namespace {

// ASCII characters that vnScriptString replaces ('[' only before '!').
constexpr bool isSpecial(unsigned char c)
{
    return c == '\\' || c == '"' || c == '\r' || c == '\n' || c == '<' || c == '[';
}

// Appends the escape of one special ASCII character; nextIsBang: the next character is "!".
void appendSpecial(std::string& out, unsigned char c, bool nextIsBang)
{
    switch (c) {
    case '\\': out.append("\\\\", 2); break;
    case '"': out.append("\\\"", 2); break;
    case '\r': out.append("\\r", 2); break;
    case '\n': out.append("\\n", 2); break;
    case '<': out.append("\\x3C", 4); break;
    default:  // '['
        if (nextIsBang)
            out.append("\\x5B", 4);
        else
            out.push_back('[');
        break;
    }
}

// Appends one code point (a lone surrogate as "?", as QString::toUtf8 does).
void appendCodePoint(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

// Reads the code point at i of a UTF-16 text and advances i past it; a lone surrogate reads as
// "?".
char32_t nextCodePoint(QStringView text, qsizetype& i)
{
    const char16_t u = text[i].unicode();
    ++i;
    if (u < 0xD800 || u > 0xDFFF)
        return u;
    if (u <= 0xDBFF && i < text.size()) {
        const char16_t low = text[i].unicode();
        if (low >= 0xDC00 && low <= 0xDFFF) {
            ++i;
            return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
        }
    }
    return U'?';
}

template <bool Escape>
void appendUtf16(std::string& out, QStringView text)
{
    const char16_t* const data = text.utf16();
    const qsizetype size = text.size();
    out.reserve(out.size() + size_t(size) + 8);
    qsizetype i = 0;
    while (i < size) {
        // A run of ASCII that needs no escape is copied in one step.
        qsizetype end = i;
        while (end < size && data[end] < 0x80 && !(Escape && isSpecial(static_cast<unsigned char>(data[end]))))
            ++end;
        if (end > i) {
            const size_t at = out.size();
            out.resize(at + size_t(end - i));
            char* dest = out.data() + at;
            for (qsizetype k = i; k < end; ++k)
                *dest++ = char(data[k]);
            i = end;
            if (i == size)
                break;
        }
        const char16_t u = data[i];
        if (u < 0x80) {  // a special character (only when escaping)
            appendSpecial(out, static_cast<unsigned char>(u), i + 1 < size && data[i + 1] == u'!');
            ++i;
            continue;
        }
        if (Escape && (u == 0x2028 || u == 0x2029)) {
            out.append(u == 0x2028 ? "\\u2028" : "\\u2029", 6);
            ++i;
            continue;
        }
        appendCodePoint(out, nextCodePoint(text, i));
    }
}

} // namespace

void vnAppendUtf8(std::string& AOut, QStringView AText)
{
    appendUtf16<false>(AOut, AText);
}

void vnAppendScriptString(std::string& AOut, QStringView AText)
{
    appendUtf16<true>(AOut, AText);
}

void vnAppendScriptStringUtf8(std::string& AOut, std::string_view AUtf8)
{
    // Bytes that may need an escape: the special ASCII characters and 0xE2, the lead byte of
    // U+2028 and U+2029. Everything else is copied in runs.
    static constexpr auto kStop = [] {
        std::array<bool, 256> stop{};
        for (const unsigned char c : {'\\', '"', '\r', '\n', '<', '['})
            stop[c] = true;
        stop[0xE2] = true;
        return stop;
    }();
    const char* const data = AUtf8.data();
    const size_t size = AUtf8.size();
    AOut.reserve(AOut.size() + size + 8);
    size_t runStart = 0;
    for (size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (!kStop[c])
            continue;
        if (c != 0xE2) {
            AOut.append(data + runStart, i - runStart);
            appendSpecial(AOut, c, i + 1 < size && data[i + 1] == '!');
            runStart = i + 1;
        } else if (i + 2 < size && static_cast<unsigned char>(data[i + 1]) == 0x80
                   && (static_cast<unsigned char>(data[i + 2]) == 0xA8
                       || static_cast<unsigned char>(data[i + 2]) == 0xA9)) {
            // U+2028 and U+2029 end a line in older script parsers.
            AOut.append(data + runStart, i - runStart);
            AOut.append(static_cast<unsigned char>(data[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029", 6);
            i += 2;
            runStart = i + 1;
        }
    }
    AOut.append(data + runStart, size - runStart);
}
