// JSON documents, the few file helpers the server needs and their small companions.
#include "vnJson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Member names compare without regard to ASCII letter case; other bytes compare exactly.
inline char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    }
    return true;
}

// Never throws on strings holding bad UTF-8: such bytes print as U+FFFD.
std::string dumpJson(const TJson& doc, int indent)
{
    return doc.dump(indent, ' ', false, TJson::error_handler_t::replace);
}

// Accepts every event; the depth limiter in front of it does the checking.
struct TJsonNullSax {
    using string_t = TJson::string_t;
    using binary_t = TJson::binary_t;
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(TJson::number_integer_t) { return true; }
    bool number_unsigned(TJson::number_unsigned_t) { return true; }
    bool number_float(TJson::number_float_t, const string_t&) { return true; }
    bool string(string_t&) { return true; }
    bool binary(binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(string_t&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
};

// The parser itself keeps its nesting on a heap stack; this stops it at maxDepth levels, so the
// value handed on is never deeper than that and no recursive walk over it can run out of stack.
template <class TInner>
class TDepthLimitedSax {
public:
    using string_t = TJson::string_t;
    using binary_t = TJson::binary_t;

    TDepthLimitedSax(TInner& inner, int maxDepth) : FInner(inner), FMax(maxDepth) {}

    bool null() { return FInner.null(); }
    bool boolean(bool v) { return FInner.boolean(v); }
    bool number_integer(TJson::number_integer_t v) { return FInner.number_integer(v); }
    bool number_unsigned(TJson::number_unsigned_t v) { return FInner.number_unsigned(v); }
    bool number_float(TJson::number_float_t v, const string_t& s) { return FInner.number_float(v, s); }
    bool string(string_t& v) { return FInner.string(v); }
    bool binary(binary_t& v) { return FInner.binary(v); }
    bool key(string_t& v) { return FInner.key(v); }
    bool start_object(std::size_t n) { return enter() && FInner.start_object(n); }
    bool end_object() { --FDepth; return FInner.end_object(); }
    bool start_array(std::size_t n) { return enter() && FInner.start_array(n); }
    bool end_array() { --FDepth; return FInner.end_array(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e)
    {
        FError = e.what();
        return false;
    }

    const std::string& error() const { return FError; }
    void fail(const std::string& why) { FError = why; }

private:
    bool enter()
    {
        if (++FDepth <= FMax)
            return true;
        FError = "JSON nests deeper than " + std::to_string(FMax) + " levels";
        return false;
    }

    TInner& FInner;
    int FMax;
    int FDepth = 0;
    std::string FError;
};

// Parses UTF-8 text; a discarded value when it is not valid JSON or nests too deep.
TJson parseUtf8(const char* begin, const char* end, int maxDepth)
{
    TJson doc;
    if (!vnParseJson(std::string_view(begin, size_t(end - begin)), doc, nullptr, maxDepth))
        return TJson(TJson::value_t::discarded);
    return doc;
}

bool isContainerOrNull(const TJson& v)
{
    return v.is_object() || v.is_array() || v.is_null();
}

int checkedInt(long double v)
{
    if (v < static_cast<long double>(std::numeric_limits<int>::min())
        || v > static_cast<long double>(std::numeric_limits<int>::max()))
        throw std::out_of_range("value does not fit an integer");
    return static_cast<int>(v);
}

// Integer value of a text member: decimal integer text, else decimal number text rounded.
int intFromText(const std::string& raw)
{
    const QString text = QString::fromUtf8(raw.data(), int(raw.size())).trimmed();
    bool ok = false;
    const qlonglong whole = text.toLongLong(&ok);
    if (ok)
        return checkedInt(static_cast<long double>(whole));
    const double real = text.toDouble(&ok);
    if (ok && std::isfinite(real))
        return checkedInt(std::llround(real));
    throw std::invalid_argument("\"" + raw + "\" is not a number");
}

bool hasWildcard(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// The first directory entry matching path; its file name part may hold * and ?.
QFileInfo firstMatch(const QString& path)
{
    const QFileInfo direct(path);
    if (!hasWildcard(direct.fileName()))
        return direct;
    QDir dir = direct.absoluteDir();
    const QFileInfoList found = dir.entryInfoList(
        QStringList{direct.fileName()},
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
        QDir::Name);
    return found.isEmpty() ? QFileInfo() : found.first();
}

// A trimmed text that can only be JSON as an object or an array.
bool startsContainer(const QString& trimmed)
{
    return !trimmed.isEmpty() && (trimmed.at(0) == QLatin1Char('{') || trimmed.at(0) == QLatin1Char('['));
}

} // namespace

bool vnParseJson(std::string_view utf8, TJson& out, std::string* error, int maxDepth)
{
    TJson doc;
    nlohmann::detail::json_sax_dom_parser<TJson> builder(doc, /*allow_exceptions=*/false);
    TDepthLimitedSax<decltype(builder)> sax(builder, maxDepth);
    bool ok = false;
    try {
        ok = TJson::sax_parse(utf8.begin(), utf8.end(), &sax);
    } catch (const std::exception& e) {
        // Only the builder's own limits (a size beyond max_size) throw.
        sax.fail(e.what());
    }
    if (!ok) {
        if (error)
            *error = sax.error().empty() ? std::string("not valid JSON") : sax.error();
        out = TJson(TJson::value_t::discarded);
        return false;
    }
    out = std::move(doc);
    return true;
}

bool vnAcceptJson(std::string_view utf8, int maxDepth)
{
    TJsonNullSax sink;
    TDepthLimitedSax<TJsonNullSax> sax(sink, maxDepth);
    try {
        return TJson::sax_parse(utf8.begin(), utf8.end(), &sax);
    } catch (const std::exception&) {
        return false;
    }
}

std::string vnU8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QString vnQ(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

const TJson* vnJsonFind(const TJson& doc, std::string_view key)
{
    if (!doc.is_object())
        return nullptr;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (sameName(it.key(), key))
            return &it.value();
    }
    return nullptr;
}

TJson* vnJsonFind(TJson& doc, std::string_view key)
{
    return const_cast<TJson*>(vnJsonFind(static_cast<const TJson&>(doc), key));
}

bool vnJsonHas(const TJson& doc, std::string_view key)
{
    return vnJsonFind(doc, key) != nullptr;
}

TJson& vnJsonMember(TJson& doc, std::string_view key)
{
    if (TJson* found = vnJsonFind(doc, key))
        return *found;
    // operator[] turns a null document into an object; any other kind throws type_error.
    return doc[std::string(key)];
}

bool vnJsonErase(TJson& doc, std::string_view key)
{
    if (!doc.is_object())
        return false;
    bool removed = false;
    for (auto it = doc.begin(); it != doc.end();) {
        if (sameName(it.key(), key)) {
            it = doc.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    return removed;
}

TJson vnJsonGet(const TJson& doc, std::string_view key)
{
    const TJson* found = vnJsonFind(doc, key);
    return found ? *found : TJson();
}

QString vnJsonValueText(const TJson& value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return vnQ(value.get_ref<const std::string&>());
    return vnQ(dumpJson(value, -1));
}

TJson vnTextToJson(const QString& text, int maxDepth)
{
    const QByteArray bytes = text.toUtf8();
    TJson doc = parseUtf8(bytes.constData(), bytes.constData() + bytes.size(), maxDepth);
    if (doc.is_discarded() || !isContainerOrNull(doc))
        return TJson::object();
    return doc;
}

QString vnJsonToText(const TJson& doc)
{
    return vnQ(dumpJson(doc, -1));
}

bool vnIsJson(const QString& text)
{
    const QString t = text.trimmed();
    if (startsContainer(t)) {
        const QByteArray bytes = t.toUtf8();
        return vnAcceptJson(std::string_view(bytes.constData(), size_t(bytes.size())));
    }
    return t == QLatin1String("null");
}

bool vnIsJsonDoc(const QString& text, TJson& doc)
{
    const QString t = text.trimmed();
    if (startsContainer(t)) {
        const QByteArray bytes = t.toUtf8();
        const std::string_view utf8(bytes.constData(), size_t(bytes.size()));
        if (vnParseJson(utf8, doc, nullptr, kVnJsonMaxDepth))
            return true;
        doc = TJson::object();
        return vnAcceptJson(utf8);  // only a text the builder refuses for its size gets here
    }
    if (t != QLatin1String("null"))
        return false;
    doc = nullptr;
    return true;
}

int vnLoadJsonFile(TJson& doc, const QString& fileName, QString* parseError)
{
    if (!QFileInfo(fileName).isFile())
        return -1;
    doc = TJson::object();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (parseError)
            *parseError = file.errorString();
        return 0;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    TJson parsed;
    std::string error;
    if (!vnParseJson(std::string_view(bytes.constData(), size_t(bytes.size())), parsed, &error,
                     kVnJsonDocMaxDepth)) {
        if (parseError)
            *parseError = QString::fromUtf8(error.c_str());
    } else if (parsed.is_object() || parsed.is_array()) {
        doc = std::move(parsed);
    } else if (parseError) {
        *parseError = QStringLiteral("not a JSON object or array");
    }
    return 0;
}

void vnSaveJsonFile(const TJson& doc, const QString& fileName, bool compact)
{
    std::string text = dumpJson(doc, compact ? -1 : 2);
    if (!compact)
        text += '\n';
    // QSaveFile writes a temporary file beside the target, syncs it and renames it over the
    // target on commit, so readers see the old or the new file, never half of one.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + vnU8(fileName) + ": " + vnU8(file.errorString()));
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw std::runtime_error("cannot write " + vnU8(fileName) + ": " + vnU8(why));
    }
    if (!file.commit())
        throw std::runtime_error("cannot write " + vnU8(fileName) + ": " + vnU8(file.errorString()));
}

int vnJsonInt(const TJson& doc, std::string_view key, int def)
{
    const TJson* v = vnJsonFind(doc, key);
    if (!v || v->is_null())
        return def;
    switch (v->type()) {
    case TJson::value_t::number_integer:
        return checkedInt(static_cast<long double>(v->get<std::int64_t>()));
    case TJson::value_t::number_unsigned:
        return checkedInt(static_cast<long double>(v->get<std::uint64_t>()));
    case TJson::value_t::number_float: {
        const double real = v->get<double>();
        if (!std::isfinite(real))
            throw std::out_of_range("value does not fit an integer");
        return checkedInt(std::llround(real));
    }
    case TJson::value_t::boolean:
        return v->get<bool>() ? 1 : 0;
    case TJson::value_t::string:
        return intFromText(v->get_ref<const std::string&>());
    default:
        throw std::invalid_argument("member \"" + std::string(key) + "\" is not a number");
    }
}

QString vnJsonStr(const TJson& doc, std::string_view key, const QString& def)
{
    const TJson* v = vnJsonFind(doc, key);
    if (!v || v->is_null())
        return def;
    return vnJsonValueText(*v);
}

QString vnCombineJson(const QString& a, const QString& b)
{
    // Only object texts can be joined member-wise; an array or null counts as "not JSON" here,
    // or the textual join would give a broken text.
    const QString ta = a.trimmed();
    const QString tb = b.trimmed();
    const bool aIsObject = ta.startsWith(QLatin1Char('{')) && vnIsJson(ta);
    const bool bIsObject = tb.startsWith(QLatin1Char('{')) && vnIsJson(tb);
    if (aIsObject && bIsObject) {
        const QString head = ta.left(ta.size() - 1); // "{..." without the closing brace
        const QString tail = tb.mid(1);              // "...}" without the opening brace
        const bool headEmpty = head.mid(1).trimmed().isEmpty();
        const bool tailEmpty = tail.left(tail.size() - 1).trimmed().isEmpty();
        if (headEmpty || tailEmpty)
            return head + tail;
        return head + QLatin1Char(',') + tail;
    }
    if (aIsObject)
        return a;
    if (bIsObject)
        return b;
    return a;
}

QDateTime vnFileTime(const QString& path, int which)
{
    const QFileInfo info = firstMatch(path);
    if (!info.exists())
        return QDateTime();
    QDateTime t;
    if (which == 0) {
        // Linux file systems may not report a creation time; the metadata change time is the
        // nearest stand-in.
        t = info.birthTime();
        if (!t.isValid())
            t = info.metadataChangeTime();
    } else if (which == 1) {
        t = info.lastModified();
    } else {
        t = info.lastRead();
    }
    if (!t.isValid())
        return QDateTime();
    // Directory-entry dates keep even seconds only.
    t = t.toLocalTime();
    const QTime clock = t.time();
    t.setTime(QTime(clock.hour(), clock.minute(), clock.second() - clock.second() % 2));
    return t;
}

bool vnDirectoryExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool vnForceDirectories(const QString& path)
{
    return !path.isEmpty() && QDir().mkpath(path);
}
