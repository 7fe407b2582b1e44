/*
 * Answers content types from one table by extension, asking Qt's MIME database only for extensions
 * the table lacks. The constructor loads the fixed types first, so the database is never consulted
 * for those. Database answers join the same table, which means a const lookup can write to it, and
 * calls from several threads would need a lock.
 */
#include "vnHttpMime.h"

#include "vnHttpDocPath.h"

#include <QMimeDatabase>

namespace {

const char* const kFixed[][2] = {
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"txt", "text/plain"},
    {"xml", "text/xml"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"ico", "image/x-icon"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"eot", "application/vnd.ms-fontobject"},
    {"wasm", "application/wasm"},
    {"pdf", "application/pdf"},
    {"zip", "application/zip"},
};

const QByteArray kUnknown = QByteArrayLiteral("application/octet-stream");

// Extensions that were never seen are remembered too, but not without bound.
constexpr int kMaxCached = 4096;

// The extension without its dot, in lower case; a dot file such as ".htaccess" has none.
QString extensionOf(const QString& fileName)
{
    const QString ext = vnPathExtension(fileName);
    const qsizetype nameStart = fileName.lastIndexOf(QLatin1Char('/')) + 1;
    // For "dir/.htaccess" the extension is 9 of 13 characters and so starts at 4, just where the
    // name starts: no extension. A name ending in a dot has none either.
    if (ext.size() <= 1 || fileName.size() - ext.size() == nameStart)
        return QString();
    return ext.mid(1).toLower();
}

} // namespace

TVNMimeTypes::TVNMimeTypes()
{
    for (const auto& entry : kFixed)
        FByExtension.insert(QString::fromLatin1(entry[0]), QByteArray(entry[1]));
}

void TVNMimeTypes::Add(const QString& extension, const QByteArray& type)
{
    // Keys must be lower case without a dot, as lookups build them, or the entry would never be
    // found.
    QString ext = extension.toLower();
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    FByExtension.insert(ext, type);
}

QByteArray TVNMimeTypes::TypeOf(const QString& fileName) const
{
    const QString ext = extensionOf(fileName);
    if (ext.isEmpty())
        return kUnknown;
    const auto it = FByExtension.constFind(ext);
    if (it != FByExtension.constEnd())
        return it.value();

    static const QMimeDatabase db;
    // Only the made-up name is matched, so no file is opened and the answer depends on the
    // extension alone, as caching by extension requires.
    const QMimeType type = db.mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
    const QByteArray name = type.isValid() && !type.isDefault() ? type.name().toLatin1() : kUnknown;
    // The fixed and added types count towards this bound too. Once it is reached, new extensions
    // are still answered, but by a database lookup each time.
    if (FByExtension.size() < kMaxCached)
        FByExtension.insert(ext, name);
    return name;
}
