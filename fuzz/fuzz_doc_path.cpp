// The request path decoder: percent decoding and the mapping of a path onto the document root,
// which must never name anything outside it.
#include "server/http/vnHttpDocPath.h"
#include "server/http/vnPercentDecode.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (vnPercentDecode(text).size() > qsizetype(size) || vnPercentDecode(text, true).size() > qsizetype(size))
        std::abort();

    const QByteArray raw(text.data(), qsizetype(text.size()));
    QString relative;
    if (vnResolveDocPath(raw, relative) == TDocPathKind::Inside) {
        if (relative.startsWith(QLatin1Char('/')) || relative.contains(QChar(0)))
            std::abort();
        for (const QString& segment : relative.split(QLatin1Char('/')))
            if (segment == QLatin1String(".."))
                std::abort();
    }
    return 0;
}
