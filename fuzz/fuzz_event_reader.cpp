// The standard renderers' event reader: "e" and "v" taken from a message text as the parser goes
// by must be what the whole document gives, for every text a client could send.
#include "vnVclsKit.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const TVNEventMessage read = vnReadEvent(text);
    const TJson message = vnTextToJson(text);
    if (read.Event != vnJsonValueText(vnJsonGet(message, "e")).toLower())
        std::abort();
    if (read.Value != vnUnescape(vnJsonValueText(vnJsonGet(message, "v"))))
        std::abort();
    return 0;
}
