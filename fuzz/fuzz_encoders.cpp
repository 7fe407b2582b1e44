// The text encoders a client reaches: unescaping of message bodies and paths, the brace
// decoding of messages in a path, URL decoding for the log, and escaping with its round trip.
#include "vnEncode.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const QString texts[] = {
        QString::fromUtf8(bytes, qsizetype(size)),
        QString::fromLatin1(bytes, qsizetype(size)),
        QString(reinterpret_cast<const QChar*>(data), qsizetype(size / 2)),  // any UTF-16, lone surrogates too
    };
    for (const QString& text : texts) {
        const QString unescaped = vnUnescape(text);
        if (unescaped.size() > text.size())
            std::abort();
        (void)vnUnescape(vnDecodeBraces(text));
        if (vnUnescape(vnEscape(text)) != text)
            std::abort();  // unescape undoes escape for every text
        try {
            (void)vnUrlDecode(text);
        } catch (const std::runtime_error&) {
            // a malformed escape is refused with its position
        }
    }
    int number = 0;
    std::memcpy(&number, data, size < sizeof number ? size : sizeof number);
    if (vnColorToHtml(number).size() != 7)
        std::abort();
    (void)vnDeviceShift(number);
    return 0;
}
