/*
 * Decodes multipart/form-data bodies along two paths that share readHead, which turns a part's
 * head into a TVNFormPart. The in-memory path walks a complete body from delimiter to delimiter
 * and records offsets; vnDecodeMultipart then copies the bytes out. The streaming path gathers
 * input in FPending and runs the states of Process over it, calling OnPart, then OnData as bytes
 * are released, then OnPartEnd for a part that was taken. The caller passes the pieces to Feed in
 * order and ends with Finish, which turns a missing end into an error. Both paths apply the same
 * limits on head size and part count.
 */
#include "vnMultipart.h"

#include "vnPercentDecode.h"

#include <QStringDecoder>

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

// A part's head is small; a longer one means the body is not what it claims to be. The limit
// also keeps the search for the blank line from running over the whole body.
constexpr size_t kMaxPartHead = 16 * 1024;
// Each part costs a record beside the body; a body of tiny parts must not multiply its memory.
constexpr size_t kMaxParts = 1000;

// Borrows the bytes without copying, so the view is valid only while the array lives unchanged.
std::string_view view(const QByteArray& ABytes)
{
    return std::string_view(ABytes.constData(), size_t(ABytes.size()));
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && (isBlank(s.back()) || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Folds ASCII letters only, independent of the locale; bytes above 127 must match exactly.
bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? char(a[i] + 32) : a[i];
        const char y = (b[i] >= 'A' && b[i] <= 'Z') ? char(b[i] + 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

QString utf8OrLatin1(const QByteArray& ABytes)
{
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString does the decoding, so it has to come before hasError is asked.
    const QString text = decoder.decode(ABytes);
    if (!decoder.hasError())
        return text;
    return QString::fromLatin1(ABytes);
}

// RFC 5987 extended value: charset'language'percent-encoded. Null when it cannot be read.
QString extendedValue(std::string_view s)
{
    // UTF-8''a%20b.png has its quotes at 5 and 6, so the charset is "UTF-8" and the rest decodes
    // to "a b.png". The language between the quotes is ignored.
    const size_t q1 = s.find('\'');
    if (q1 == std::string_view::npos)
        return QString();
    const size_t q2 = s.find('\'', q1 + 1);
    if (q2 == std::string_view::npos)
        return QString();
    const std::string_view charset = s.substr(0, q1);
    const QByteArray bytes = vnPercentDecode(s.substr(q2 + 1));
    if (equalsNoCase(charset, "utf-8"))
        return utf8OrLatin1(bytes);
    if (equalsNoCase(charset, "iso-8859-1") || equalsNoCase(charset, "us-ascii"))
        return QString::fromLatin1(bytes);
    // Null for another charset lets readHead fall back to the plain filename parameter.
    return QString();
}

// Null and empty differ here: a null Name or FileNameExt means no usable value was seen, and
// HasFileName tells filename="" from a missing parameter.
struct TDisposition
{
    QString Name;
    QByteArray FileName;
    bool HasFileName = false;
    QString FileNameExt; // null when absent or unreadable
};

// form-data; name="file"; filename="a.png"; filename*=UTF-8''a.png
TDisposition parseDisposition(std::string_view s)
{
    TDisposition d;
    size_t i = s.find(';');
    // At the top of each turn i stands on the ';' before the next parameter. The word before the
    // first ';' is not examined.
    while (i != std::string_view::npos && i < s.size()) {
        ++i; // past ';'
        while (i < s.size() && isBlank(s[i]))
            ++i;
        const size_t keyStart = i;
        while (i < s.size() && s[i] != '=' && s[i] != ';')
            ++i;
        const std::string_view key = trimmed(s.substr(keyStart, i - keyStart));
        QByteArray value;
        if (i < s.size() && s[i] == '=') {
            ++i;
            while (i < s.size() && isBlank(s[i]))
                ++i;
            // Inside quotes a ';' is part of the value: "a;b.png" stays whole, while an unquoted
            // value ends at the ';'.
            if (i < s.size() && s[i] == '"') {
                ++i;
                // Only \" is an escape: old browsers send Windows paths with plain back slashes.
                while (i < s.size() && s[i] != '"') {
                    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '"') {
                        value.append('"');
                        i += 2;
                    } else {
                        value.append(s[i++]);
                    }
                }
                if (i < s.size())
                    ++i; // closing quote
                while (i < s.size() && s[i] != ';')
                    ++i;
            } else {
                const size_t valueStart = i;
                while (i < s.size() && s[i] != ';')
                    ++i;
                const std::string_view raw = trimmed(s.substr(valueStart, i - valueStart));
                value = QByteArray(raw.data(), int(raw.size()));
            }
        }
        if (equalsNoCase(key, "name") && d.Name.isNull()) {
            d.Name = utf8OrLatin1(value);
            // An empty name is made non-null, so that a second name parameter cannot replace it:
            // the first one wins.
            if (d.Name.isNull())
                d.Name = QLatin1String("");
        } else if (equalsNoCase(key, "filename") && !d.HasFileName) {
            d.FileName = value;
            d.HasFileName = true;
        } else if (equalsNoCase(key, "filename*") && d.FileNameExt.isNull()) {
            d.FileNameExt = extendedValue(view(value));
        }
        if (i < s.size() && s[i] != ';')
            i = s.find(';', i);
    }
    return d;
}

// Expects the head without its closing blank line; an empty head leaves the part at its defaults.
// The values are copied, so the part may outlive the buffer behind the view.
void readHead(std::string_view head, TVNFormPart& part)
{
    size_t start = 0;
    while (start <= head.size()) {
        size_t end = head.find("\r\n", start);
        if (end == std::string_view::npos)
            end = head.size();
        const std::string_view line = head.substr(start, end - start);
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            const std::string_view name = trimmed(line.substr(0, colon));
            const std::string_view value = trimmed(line.substr(colon + 1));
            if (equalsNoCase(name, "content-disposition")) {
                const TDisposition d = parseDisposition(value);
                part.Name = d.Name.isNull() ? QString(QLatin1String("")) : d.Name;
                // A readable filename* wins wherever it stands in the header. Only the plain
                // filename goes through vnDecodeFormFileName, so character references in filename*
                // stay as sent.
                if (!d.FileNameExt.isNull()) {
                    part.FileName = d.FileNameExt;
                    part.HasFileName = true;
                } else if (d.HasFileName) {
                    part.FileName = vnDecodeFormFileName(d.FileName);
                    part.HasFileName = true;
                }
            } else if (equalsNoCase(name, "content-type")) {
                part.ContentType = QByteArray(value.data(), int(value.size()));
            }
        }
        start = end + 2;
    }
}

} // namespace

QByteArray vnMultipartBoundary(const QByteArray& AContentType)
{
    const std::string_view s = view(AContentType);
    size_t i = 0;
    // The media type itself passes through as a parameter without '=' and is skipped:
    // multipart/form-data; boundary="abc" gives abc on the second turn.
    while (i < s.size()) {
        const size_t semi = s.find(';', i);
        const size_t end = semi == std::string_view::npos ? s.size() : semi;
        const std::string_view param = trimmed(s.substr(i, end - i));
        const size_t eq = param.find('=');
        if (eq != std::string_view::npos && equalsNoCase(trimmed(param.substr(0, eq)), "boundary")) {
            std::string_view value = trimmed(param.substr(eq + 1));
            // The size test keeps a lone quote, which is both front and back, from making size() -
            // 2 wrap around.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return QByteArray(value.data(), int(value.size()));
        }
        i = end + 1;
    }
    return QByteArray();
}

std::vector<TVNFormPart> vnDecodeMultipartInPlace(const QByteArray& ABody, const QByteArray& ABoundary)
{
    // With an empty boundary, any line of the data that starts with "--" would pass for a
    // delimiter.
    if (ABoundary.isEmpty())
        throw EVnFormDataError("No boundary in the content type");
    const std::string_view body = view(ABody);
    const std::string dashBoundary = "--" + ABoundary.toStdString();
    // The line break before a boundary belongs to the delimiter, so it never counts as part data.
    const std::string delimiter = "\r\n" + dashBoundary;
    // The searcher keeps iterators into delimiter, which must therefore outlive it unchanged. It
    // is built once for all parts.
    const std::boyer_moore_horspool_searcher<std::string::const_iterator> findDelimiter(
        delimiter.begin(), delimiter.end());
    const auto nextDelimiter = [&](size_t from) -> size_t {
        const auto it = std::search(body.begin() + from, body.end(), findDelimiter);
        return it == body.end() ? std::string_view::npos : size_t(it - body.begin());
    };

    // The first delimiter opens the body or follows a preamble.
    size_t pos;
    if (body.substr(0, dashBoundary.size()) == dashBoundary) {
        pos = 0;
    } else {
        const size_t found = nextDelimiter(0);
        if (found == std::string_view::npos)
            throw EVnFormDataError("The body holds no boundary delimiter");
        // From here on pos is the first dash of a delimiter, past its line break. With boundary X
        // and the body "hi\r\n--X...", found is 2 and pos is 4.
        pos = found + 2;
    }

    std::vector<TVNFormPart> parts;
    for (;;) {
        size_t p = pos + dashBoundary.size();
        // p is at most body.size(), since the delimiter was matched there, so substr cannot throw;
        // a short remainder just compares unequal.
        if (body.substr(p, 2) == "--")
            return parts; // closing delimiter; the epilogue is ignored
        while (p < body.size() && isBlank(body[p]))
            ++p;
        if (body.substr(p, 2) != "\r\n")
            throw EVnFormDataError("Malformed boundary delimiter line");
        p += 2;

        size_t dataStart;
        std::string_view head;
        // A part without headers has its blank line right here. Only one line break is left of it,
        // so the search for a double one below would miss it.
        if (body.substr(p, 2) == "\r\n") {
            dataStart = p + 2;
        } else {
            const std::string_view window = body.substr(p, kMaxPartHead);
            // The blank line must lie wholly inside the window, so the head proper can hold at
            // most 16380 bytes.
            const size_t blank = window.find("\r\n\r\n");
            if (blank == std::string_view::npos)
                throw EVnFormDataError("A part's header does not end");
            head = window.substr(0, blank);
            dataStart = p + blank + 4;
        }

        // An empty part has its delimiter right at dataStart, which gives a size of 0.
        const size_t dataEnd = nextDelimiter(dataStart);
        if (dataEnd == std::string_view::npos)
            throw EVnFormDataError("A part is not closed by a boundary delimiter");

        if (parts.size() >= kMaxParts)
            throw EVnFormDataError("Too many parts");
        TVNFormPart part;
        readHead(head, part);
        // For "--X\r\n\r\nhi\r\n--X--" dataStart is 7 and dataEnd is 9, so the offset is 7 and the
        // size 2; pos becomes 11 and the "--" at 14 ends the loop.
        part.DataOffset = qsizetype(dataStart);
        part.DataSize = qsizetype(dataEnd - dataStart);
        parts.push_back(std::move(part));
        pos = dataEnd + 2;
    }
}

std::vector<TVNFormPart> vnDecodeMultipart(const QByteArray& ABody, const QByteArray& ABoundary)
{
    std::vector<TVNFormPart> parts = vnDecodeMultipartInPlace(ABody, ABoundary);
    for (TVNFormPart& part : parts)
        part.Data = ABody.mid(part.DataOffset, part.DataSize);
    return parts;
}

// Decodes the bytes to text first and then replaces references in a single pass. Output is not
// scanned again: "&amp;lt;" becomes "&lt;", not "<".
QString vnDecodeFormFileName(const QByteArray& ARaw)
{
    const QString text = utf8OrLatin1(ARaw);
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            out.append(text[i]);
            continue;
        }
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
        // An '&' with no ';' within 12 characters is ordinary text. The longest plain decimal
        // reference, &#1114111;, needs only 9.
        if (semi < 0 || semi - i > 12) {
            out.append(text[i]);
            continue;
        }
        const QString entity = text.mid(i + 1, semi - i - 1);
        char32_t code = 0;
        bool ok = false;
        if (entity.startsWith(QLatin1Char('#'))) {
            const bool hex = entity.size() > 1 && (entity[1] == QLatin1Char('x') || entity[1] == QLatin1Char('X'));
            const uint value = entity.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            // Zero, surrogates and values past the last Unicode code point are refused, and the
            // reference then stays as sent. "&#xE9;" passes as 233.
            ok = ok && value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
            code = value;
        } else {
            static const struct { const char* name; char32_t code; } named[] = {
                {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
            for (const auto& n : named)
                if (entity == QLatin1String(n.name)) {
                    code = n.code;
                    ok = true;
                }
        }
        // Only the '&' is copied; the following characters are handled by the next turns.
        if (!ok) {
            out.append(text[i]);
            continue;
        }
        // A code above 0xFFFF becomes two QChars, a surrogate pair.
        out.append(QString::fromUcs4(&code, 1));
        i = semi;
    }
    return out;
}

TVNMultipartStream::TVNMultipartStream(const QByteArray& ABoundary)
    : FDashBoundary("--" + ABoundary), FDelimiter("\r\n--" + ABoundary)
{
    if (ABoundary.isEmpty())
        throw EVnFormDataError("No boundary in the content type");
}

// The callbacks run inside this call. A piece may be of any size, even one byte, and may split a
// delimiter or a head anywhere.
void TVNMultipartStream::Feed(const char* AData, qsizetype ASize)
{
    FPending.append(AData, ASize);
    Process(false);
}

void TVNMultipartStream::Finish()
{
    // With AEnd set, the states that would wait for more bytes throw instead; only Done returns
    // normally.
    Process(true);
}

// Hands the first ACount pending bytes of the current part on and drops them.
void TVNMultipartStream::Emit(qsizetype ACount)
{
    if (ACount <= 0)
        return;
    // The pointer leads into FPending and is valid only during the call, so OnData must copy what
    // it keeps and must not feed this same stream.
    if (FTaking && OnData)
        OnData(FPending.constData(), ACount);
    FPending.remove(0, ACount);
}

// Runs the states until one needs bytes that have not arrived. Here continue means go on with the
// next state, and return means wait for the next Feed with the unread bytes still in FPending.
void TVNMultipartStream::Process(bool AEnd)
{
    // With boundary X the delimiter has 5 bytes and keep is 4: of "hello\r\n-" only "hell" is
    // released. When "-X" follows, the delimiter is found at 1 and "o" goes out.
    const qsizetype keep = FDelimiter.size() - 1;  // a delimiter may begin in the last bytes
    for (;;) {
        switch (FState) {
        case TState::Start:
            // Waits only while the bytes so far could still grow into the opening delimiter; the
            // first mismatch leads to Preamble with nothing dropped.
            if (FPending.size() < FDashBoundary.size() && !AEnd && FDashBoundary.startsWith(FPending))
                return;
            FState = FPending.startsWith(FDashBoundary) ? TState::Delimiter : TState::Preamble;
            continue;
        case TState::Preamble: {
            const qsizetype at = FPending.indexOf(FDelimiter);
            if (at < 0) {
                if (AEnd)
                    throw EVnFormDataError("The body holds no boundary delimiter");
                if (FPending.size() > keep)
                    FPending.remove(0, FPending.size() - keep);
                return;
            }
            // Drops the preamble and the line break but leaves the "--", as the Delimiter state
            // requires.
            FPending.remove(0, at + 2);
            FState = TState::Delimiter;
            continue;
        }
        case TState::Delimiter:  // the pending bytes begin with "--" + boundary
            // Two bytes past the boundary are needed to tell the closing "--" from the end of a
            // delimiter line.
            if (FPending.size() < FDashBoundary.size() + 2) {
                if (AEnd)
                    throw EVnFormDataError("Malformed boundary delimiter line");
                return;
            }
            if (FPending.mid(FDashBoundary.size(), 2) == "--") {
                FState = TState::Done;  // closing delimiter; the epilogue is ignored
                continue;
            }
            FPending.remove(0, FDashBoundary.size());
            FState = TState::DelimiterLine;
            continue;
        case TState::DelimiterLine: {
            qsizetype blanks = 0;
            while (blanks < FPending.size() && isBlank(FPending[blanks]))
                ++blanks;
            FPending.remove(0, blanks);
            if (FPending.size() < 2) {
                // A single byte other than '\r' can be refused at once; a lone '\r' waits for its
                // '\n'.
                if (AEnd || (FPending.size() == 1 && FPending[0] != '\r'))
                    throw EVnFormDataError("Malformed boundary delimiter line");
                return;
            }
            if (!FPending.startsWith("\r\n"))
                throw EVnFormDataError("Malformed boundary delimiter line");
            FPending.remove(0, 2);
            FState = TState::Head;
            continue;
        }
        case TState::Head: {
            qsizetype headSize = -1;
            qsizetype skip = 0;
            if (FPending.startsWith("\r\n")) {
                headSize = 0;
                skip = 2;
            } else {
                // Searches the same window as the in-memory decoder, so both refuse the same
                // heads. A partial head is searched again from its start on each Feed, which the
                // limit keeps bounded.
                const qsizetype blank = FPending.left(qsizetype(kMaxPartHead)).indexOf("\r\n\r\n");
                if (blank < 0) {
                    if (AEnd || FPending.size() >= qsizetype(kMaxPartHead))
                        throw EVnFormDataError("A part's header does not end");
                    return;
                }
                headSize = blank;
                skip = blank + 4;
            }
            if (FParts >= kMaxParts)
                throw EVnFormDataError("Too many parts");
            ++FParts;
            TVNFormPart part;
            // The view points into FPending, so the head must be read before the bytes are
            // removed.
            readHead(std::string_view(FPending.constData(), size_t(headSize)), part);
            FPending.remove(0, skip);
            // Without OnPart, or when it returns false, the part's bytes are still scanned for the
            // delimiter but then dropped.
            FTaking = OnPart ? OnPart(part) : false;
            FState = TState::Data;
            continue;
        }
        case TState::Data: {
            const qsizetype at = FPending.indexOf(FDelimiter);
            if (at < 0) {
                if (AEnd)
                    throw EVnFormDataError("A part is not closed by a boundary delimiter");
                // The count is negative while fewer than keep bytes are pending; Emit then does
                // nothing.
                Emit(FPending.size() - keep);
                return;
            }
            // For an empty part at is 0: OnData is not called, but OnPartEnd still is.
            Emit(at);
            if (FTaking && OnPartEnd)
                OnPartEnd();
            FTaking = false;
            FPending.remove(0, 2);
            FState = TState::Delimiter;
            continue;
        }
        case TState::Done:
            // Also clears whatever later Feed calls bring, so an epilogue does not pile up in
            // memory.
            FPending.clear();
            return;
        }
    }
}
