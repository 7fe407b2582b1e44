// The request head parser of a client connection, fed as the connection feeds it: Beast's
// request_parser with the connection's options and limits, bytes arriving in pieces, a body
// skipped by its declared length and the bytes after it parsed as the next request (keep-alive,
// pipelining). Each request's facts are then read the way the connection reads them: the target
// split at "?", the path resolved against the document root and a Range header parsed. The
// read-ahead scan for an instance id reads the first bytes as they came.
#include "server/http/vnHttpDocPath.h"
#include "engine/vnPrefetch.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace http = boost::beast::http;

namespace {

constexpr std::uint32_t kHeaderLimit = 64 * 1024;  // as the connection sets it

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// The facts the connection takes from a finished head.
void readFacts(const http::request_parser<http::empty_body>& parser)
{
    const auto& req = parser.get();
    const QByteArray method(req.method_string().data(), int(req.method_string().size()));
    const boost::beast::string_view target = req.target();
    const auto question = target.find('?');
    const QByteArray path(target.data(), int(question == boost::beast::string_view::npos ? target.size() : question));
    (void)QString::fromUtf8(path);
    for (const auto& field : req)
        (void)QString::fromUtf8(field.value().data(), int(field.value().size()));

    QString relative;
    const TDocPathKind kind = vnResolveDocPath(path, relative);
    if (kind == TDocPathKind::Inside) {
        check(!relative.startsWith(QLatin1Char('/')));
        for (const QString& segment : relative.split(QLatin1Char('/')))
            check(segment != QLatin1String(".."));
        check(!relative.contains(QChar(0)));
    }

    const auto range = req.find(http::field::range);
    if (range != req.end()) {
        const QByteArray header(range->value().data(), int(range->value().size()));
        for (qint64 size : {qint64(0), qint64(1), qint64(1000), std::numeric_limits<qint64>::max()}) {
            qint64 first = -1, last = -1;
            if (vnParseRange(header, size, first, last) == TRangeKind::Single)
                check(first >= 0 && first <= last && last < size);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte decides how the bytes arrive: all at once or in small pieces.
    const size_t step = data[0] % 4 == 0 ? size : size_t(data[0] % 23) + 1;
    const std::string in(reinterpret_cast<const char*>(data) + 1, size - 1);
    // What a connection shows the read-ahead hook: the first bytes, as they came.
    const std::int64_t ahead = vnRequestedInstance(std::string_view(in).substr(0, 4096));
    if (ahead < -1)
        std::abort();
    size_t pos = 0;       // where parsing stands
    size_t arrived = 0;   // bytes the socket has delivered so far

    for (int request = 0; request < 64 && pos < in.size(); ++request) {
        std::optional<http::request_parser<http::empty_body>> parser;
        parser.emplace();
        parser->eager(false);
        parser->header_limit(kHeaderLimit);
        parser->body_limit(std::numeric_limits<std::uint64_t>::max());

        boost::beast::error_code ec;
        while (true) {
            if (arrived <= pos)
                arrived = std::min(in.size(), pos + step);
            const size_t used = parser->put(boost::asio::buffer(in.data() + pos, arrived - pos), ec);
            check(used <= arrived - pos);
            pos += used;
            if (ec == http::error::need_more) {
                if (arrived == in.size())
                    return 0;  // the peer stopped sending: the connection waits, then times out
                arrived = std::min(in.size(), arrived + step);
                ec = {};
                continue;
            }
            break;
        }
        if (ec)
            return 0;  // 400 or 431 and the connection closes
        if (!parser->is_header_done())
            return 0;

        readFacts(*parser);
        const auto& req = parser->get();
        if (req.version() != 10 && req.version() != 11)
            return 0;  // 505
        if (parser->chunked())
            return 0;  // 411
        // The body is skipped by its declared length; what follows is the next request.
        const std::uint64_t length = parser->content_length().value_or(0);
        const size_t left = in.size() - pos;
        if (length >= left)
            return 0;
        pos += size_t(length);
        if (!req.keep_alive())
            return 0;
    }
    return 0;
}
