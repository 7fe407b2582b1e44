// Percent decoding of request bytes, shared by the path resolver, the multipart decoder and the
// upload file name. Header-only, so that tests compiling one source alone still link.
#pragma once

#include <QByteArray>

#include <string_view>

inline int vnHexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%XX" becomes the byte XX; a percent sign not followed by two hexadecimal digits stays as it
// is. With APlusIsSpace a "+" becomes a space (form encoding).
inline QByteArray vnPercentDecode(std::string_view AText, bool APlusIsSpace = false)
{
    QByteArray out;
    out.reserve(qsizetype(AText.size()));
    for (size_t i = 0; i < AText.size(); ++i) {
        const char c = AText[i];
        if (c == '%' && i + 2 < AText.size() && vnHexDigitValue(AText[i + 1]) >= 0
            && vnHexDigitValue(AText[i + 2]) >= 0) {
            out.append(char(vnHexDigitValue(AText[i + 1]) * 16 + vnHexDigitValue(AText[i + 2])));
            i += 2;
        } else if (c == '+' && APlusIsSpace) {
            out.append(' ');
        } else {
            out.append(c);
        }
    }
    return out;
}
