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

// Parses UTF-8 text; a discarded value when it is not valid JSON.
TJson parseUtf8(const char* begin, const char* end)
{
    return TJson::parse(begin, end, nullptr, /*allow_exceptions=*/false);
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

} // namespace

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

TJson vnTextToJson(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    TJson doc = parseUtf8(bytes.constData(), bytes.constData() + bytes.size());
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
    if (t.isEmpty())
        return false;
    const QChar first = t.at(0);
    if (first == QLatin1Char('{') || first == QLatin1Char('[')) {
        const QByteArray bytes = t.toUtf8();
        return TJson::accept(bytes.constData(), bytes.constData() + bytes.size());
    }
    return t == QLatin1String("null");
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
    try {
        TJson parsed = TJson::parse(bytes.constData(), bytes.constData() + bytes.size());
        if (parsed.is_object() || parsed.is_array())
            doc = std::move(parsed);
        else if (parseError)
            *parseError = QStringLiteral("not a JSON object or array");
    } catch (const std::exception& e) {
        if (parseError)
            *parseError = QString::fromUtf8(e.what());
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
