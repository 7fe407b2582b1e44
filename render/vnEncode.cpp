// Text and value encoders. They run on every request, so each one sizes its result once and
// writes into it directly.
#include "vnEncode.h"

#include <QByteArray>

#include <stdexcept>
#include <string>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

inline bool keptAsIs(char16_t u)
{
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

inline int hexValue(char16_t u)
{
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Two units read as one hexadecimal byte; 32 (a blank) when either is no hexadecimal digit.
inline int hexByteOrBlank(char16_t hi, char16_t lo)
{
    const int h = hexValue(hi);
    const int l = hexValue(lo);
    return (h < 0 || l < 0) ? 32 : h * 16 + l;
}

// Windows' default system colours as 0xRRGGBB, by system colour index (COLOR_SCROLLBAR = 0 ...
// COLOR_MENUBAR = 30). The server has no desktop theme of its own to ask, so it uses the values
// a fresh Windows desktop reports; indexes beyond the table give black, as the system does.
const unsigned kSystemColors[] = {
    0xC8C8C8, //  0 scroll bar
    0x000000, //  1 desktop background
    0x99B4D1, //  2 active caption
    0xBFCDDB, //  3 inactive caption
    0xF0F0F0, //  4 menu
    0xFFFFFF, //  5 window (clWindow)
    0x646464, //  6 window frame
    0x000000, //  7 menu text
    0x000000, //  8 window text (clWindowText)
    0x000000, //  9 caption text
    0xB4B4B4, // 10 active border
    0xF4F7FC, // 11 inactive border
    0xABABAB, // 12 application workspace
    0x0078D7, // 13 highlight
    0xFFFFFF, // 14 highlight text
    0xF0F0F0, // 15 button face (clBtnFace)
    0xA0A0A0, // 16 button shadow
    0x6D6D6D, // 17 grey text
    0x000000, // 18 button text
    0x000000, // 19 inactive caption text
    0xFFFFFF, // 20 button highlight
    0x696969, // 21 3D dark shadow
    0xE3E3E3, // 22 3D light
    0x000000, // 23 tooltip text
    0xFFFFE1, // 24 tooltip background
    0x000000, // 25 (unused)
    0x0066CC, // 26 hot-tracked item
    0xB9D1EA, // 27 active caption gradient
    0xD7E4F2, // 28 inactive caption gradient
    0x3399FF, // 29 menu highlight
    0xF0F0F0, // 30 menu bar
};

} // namespace

QString vnEscape(const QString& text)
{
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype outLen = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = in[i];
        outLen += keptAsIs(u) ? 1 : (u <= 0xFF ? 3 : 6);
    }
    if (outLen == n)
        return text;

    QString result(outLen, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = in[i];
        if (keptAsIs(u)) {
            *out++ = u;
        } else if (u <= 0xFF) {
            *out++ = u'%';
            *out++ = char16_t(kHexDigits[u >> 4]);
            *out++ = char16_t(kHexDigits[u & 0xF]);
        } else {
            *out++ = u'%';
            *out++ = u'u';
            *out++ = char16_t(kHexDigits[(u >> 12) & 0xF]);
            *out++ = char16_t(kHexDigits[(u >> 8) & 0xF]);
            *out++ = char16_t(kHexDigits[(u >> 4) & 0xF]);
            *out++ = char16_t(kHexDigits[u & 0xF]);
        }
    }
    return result;
}

QString vnUnescape(const QString& text)
{
    const qsizetype n = text.size();
    if (!text.contains(QLatin1Char('%')))
        return text;

    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    // Unescaping never makes a text longer.
    QString result(n, Qt::Uninitialized);
    char16_t* const start = reinterpret_cast<char16_t*>(result.data());
    char16_t* out = start;
    qsizetype i = 0;
    while (i < n) {
        const char16_t u = in[i];
        if (u != u'%') {
            *out++ = u;
            ++i;
            continue;
        }
        const qsizetype after = n - i - 1; // units after the "%"
        if (after >= 1 && in[i + 1] == u'u') {
            if (after >= 5) {
                const int hi = hexByteOrBlank(in[i + 2], in[i + 3]);
                const int lo = hexByteOrBlank(in[i + 4], in[i + 5]);
                *out++ = char16_t(hi * 256 + lo);
                i += 6;
            } else {
                ++i; // drop the "%"; the "u" is an ordinary character
            }
        } else if (after >= 2) {
            *out++ = char16_t(hexByteOrBlank(in[i + 1], in[i + 2]));
            i += 3;
        } else {
            break; // "%" with one character or none after it ends the text
        }
    }
    result.truncate(out - start);
    return result;
}

QString vnDecodeBraces(const QString& text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    QString result = text;
    result.replace(QLatin1String("%7B"), QLatin1String("{"), Qt::CaseSensitive);
    result.replace(QLatin1String("%7D"), QLatin1String("}"), Qt::CaseSensitive);
    result.replace(QLatin1String("%22"), QLatin1String("\""), Qt::CaseSensitive);
    return result;
}

QString vnUrlDecode(const QString& text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;

    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    QByteArray bytes;
    bytes.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const char16_t u = in[i];
        if (u == u'%') {
            if (i + 1 < n && in[i + 1] == u'%') {
                bytes.append('%');
                i += 2;
                continue;
            }
            const int h = i + 1 < n ? hexValue(in[i + 1]) : -1;
            const int l = i + 2 < n ? hexValue(in[i + 2]) : -1;
            if (h < 0 || l < 0)
                throw std::runtime_error("Invalid URL encoded character at position "
                                         + std::to_string(i));
            bytes.append(char(h * 16 + l));
            i += 3;
        } else if (u < 0x80) {
            bytes.append(char(u));
            ++i;
        } else {
            // Copy the run of non-ASCII units at once, so surrogate pairs stay together.
            qsizetype j = i + 1;
            while (j < n && in[j] >= 0x80)
                ++j;
            bytes.append(QStringView(text).mid(i, j - i).toUtf8());
            i = j;
        }
    }
    return QString::fromUtf8(bytes);
}

QString vnColorToHtml(int color)
{
    unsigned rgb; // 0xRRGGBB
    if (color < 0) {
        const unsigned index = unsigned(color) & 0xFF;
        rgb = index < sizeof(kSystemColors) / sizeof(kSystemColors[0]) ? kSystemColors[index] : 0;
    } else {
        const unsigned c = unsigned(color);
        rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    QString result(7, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    out[0] = u'#';
    for (int k = 0; k < 6; ++k)
        out[1 + k] = char16_t(kHexDigits[(rgb >> (20 - 4 * k)) & 0xF]);
    return result;
}

int vnDeviceShift(int deviceKind)
{
    switch (deviceKind) {
    case 1: return 2;  // PC: ssAlt
    case 2: return 4;  // Android: ssCtrl
    case 3: return 8;  // phone: ssLeft
    case 4: return 16; // tablet: ssRight
    default: return 1; // ssShift
    }
}
