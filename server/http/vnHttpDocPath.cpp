/*
 * Works on text alone and opens no file. A request path is decoded, checked for NUL, split at
 * slashes and rebuilt from the segments that survive, so what comes out holds no "." or ".."
 * segment. A Range header is turned into inclusive offsets that lie within the given size. In both
 * cases the out parameters are set only with Inside or Single, so callers must look at the
 * returned kind first.
 */
#include "vnHttpDocPath.h"

#include "vnPercentDecode.h"

#include <QList>

namespace {

bool parseNumber(const QByteArray& text, qint64& value)
{
    // At most 18 digits keep the value below 10^18, so the loop cannot overflow a qint64. Signs
    // and inner blanks fail, and a failed call may leave a partial value: "12x" leaves 12.
    if (text.isEmpty() || text.size() > 18)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

} // namespace

QString vnPathExtension(const QString& path)
{
    const int dot = int(path.lastIndexOf(QLatin1Char('.')));
    if (dot < 0)
        return QString();
    for (int i = dot + 1; i < path.size(); ++i) {
        const QChar ch = path.at(i);
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':'))
            return QString();
    }
    return path.mid(dot);
}

TDocPathKind vnResolveDocPath(const QByteArray& rawPath, QString& relative)
{
    QByteArray decoded = vnPercentDecode(std::string_view(rawPath.constData(), size_t(rawPath.size())));
    // Tested after decoding, because "%00" becomes a NUL only there. The back slashes are replaced
    // before the split for the same reason: "..%5c" must yield a ".." segment.
    if (decoded.contains('\0'))
        return TDocPathKind::Invalid;
    decoded.replace('\\', '/');

    QList<QByteArray> kept;
    const QList<QByteArray> segments = decoded.split('/');
    for (const QByteArray& segment : segments) {
        if (segment.isEmpty() || segment == ".")
            continue;
        if (segment == "..") {
            // Checked at each step, not on the final result: "/../dist/x" is Outside, while
            // "/a/../b" is fine and gives "b".
            if (kept.isEmpty())
                return TDocPathKind::Outside;
            kept.removeLast();
            continue;
        }
        kept.append(segment);
    }
    QByteArray joined = kept.join('/');
    // Splitting and joining lose the trailing slash, so it is put back: "/a/b/.." gives "a/". The
    // root itself stays empty, since a lone "/" would make the result absolute.
    if (!joined.isEmpty() && (decoded.endsWith('/') || decoded.endsWith("/.") || decoded.endsWith("/..")))
        joined += '/';
    relative = QString::fromUtf8(joined);
    return TDocPathKind::Inside;
}

TRangeKind vnParseRange(const QByteArray& header, qint64 size, qint64& first, qint64& last)
{
    const QByteArray text = header.trimmed();
    if (!text.toLower().startsWith("bytes="))
        return TRangeKind::None;
    const QByteArray spec = text.mid(6).trimmed();
    if (spec.contains(','))
        return TRangeKind::None;
    const int dash = spec.indexOf('-');
    if (dash < 0)
        return TRangeKind::None;
    const QByteArray a = spec.left(dash).trimmed();
    const QByteArray b = spec.mid(dash + 1).trimmed();

    if (a.isEmpty()) {  // suffix: the last n bytes
        qint64 n = 0;
        if (!parseNumber(b, n))
            return TRangeKind::None;
        if (n == 0 || size == 0)
            return TRangeKind::Unsatisfiable;
        // For 1000 bytes, "bytes=-200" gives 800..999, and "bytes=-5000" gives the whole file,
        // 0..999.
        first = n >= size ? 0 : size - n;
        last = size - 1;
        return TRangeKind::Single;
    }
    qint64 from = 0;
    if (!parseNumber(a, from))
        return TRangeKind::None;
    qint64 to = size - 1;
    if (!b.isEmpty()) {
        if (!parseNumber(b, to) || to < from)
            return TRangeKind::None;
    }
    // An empty file ends here for every start, before its last offset of -1 could be used.
    if (from >= size)
        return TRangeKind::Unsatisfiable;
    first = from;
    // An end past the file is cut, not refused: "bytes=900-5000" of 1000 bytes gives 900..999.
    last = qMin(to, size - 1);
    return TRangeKind::Single;
}
