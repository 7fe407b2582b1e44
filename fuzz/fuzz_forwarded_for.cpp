// The client address behind a trusted proxy: X-Forwarded-For is client text. Whatever it holds,
// the answer is the peer itself, or a real address the list names when the peer is a trusted proxy.
#include "server/http/vnHttpForwardedFor.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static const bool configured = [] {
        QStringList problems;
        vnApplyTrustedProxies(TJson::parse(R"({"trusted_proxies": ["127.0.0.1", "203.0.113.0/24", "::1"]})"), problems);
        return problems.isEmpty();
    }();
    if (!configured)
        std::abort();
    const QString header = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString peer : {QStringLiteral("127.0.0.1"), QStringLiteral("192.0.2.7")}) {
        const QString client = vnClientAddress(peer, header);
        if (client == peer)
            continue;
        // Someone the proxy named: a real address, and only from a trusted peer.
        if (peer != QStringLiteral("127.0.0.1") || QHostAddress(client).isNull())
            std::abort();
    }
    return 0;
}
