/*
 * Parses Name=Value connection text into pieces that remember where each value sat, and builds the
 * rest on those pieces. Masking and restoring passwords replace just the recorded spans, so the
 * surrounding text keeps its spelling. The translation merges the string with extra parameter
 * lines, picks a Qt driver and derives the database name and connect options for it. A timeout can
 * then be added before the settings are registered as a named Qt connection, which is left for the
 * caller to open. Where a name occurs twice, lookups go from the end, so the last one counts.
 */
#include "vnConnectionString.h"

#include <QDir>
#include <QSqlDatabase>

const QString vnPasswordMask = QStringLiteral("****");

// One forward scan with a single index. Pieces keep their text order and duplicates, which the
// last-one-wins lookups rely on: `Port=1;;Port=2` yields two pieces, and the empty one between
// them is skipped.
QList<TVNConnectionParam> vnParseConnectionString(const QString& text)
{
    QList<TVNConnectionParam> result;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const int nameStart = i;
        while (i < n && text[i] != u'=' && text[i] != u';')
            ++i;
        if (i >= n || text[i] == u';') {  // a piece without "="
            // At the end of the text this steps past n, which is harmless because the loops test i
            // < n before they read a character.
            ++i;
            continue;
        }
        TVNConnectionParam param;
        param.name = text.mid(nameStart, i - nameStart).trimmed();
        ++i;  // "="
        while (i < n && text[i] != u';' && text[i].isSpace())
            ++i;
        // Leading blanks lie before the span, so replacing the value leaves them in the text.
        param.valueStart = i;
        // The quoted text `"a;b""c"` gives the value a;b"c, while its span covers all eight
        // characters. A quote that is never closed takes everything up to the end of the text.
        if (i < n && text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        param.value += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                param.value += text[i++];
            }
            // Measured before the skip below, so the span ends at the closing quote and leaves the
            // dropped characters out.
            param.valueLength = i - param.valueStart;
            while (i < n && text[i] != u';')  // anything after the closing quote is dropped
                ++i;
        } else {
            while (i < n && text[i] != u';')
                ++i;
            int end = i;
            // The bound matters for `Port=  ;`: valueStart already stands at the semicolon, and
            // walking back over the blanks would make the length negative.
            while (end > param.valueStart && text[end - 1].isSpace())
                --end;
            param.value = text.mid(param.valueStart, end - param.valueStart);
            param.valueLength = end - param.valueStart;
        }
        ++i;  // ";"
        // Checked after the value was consumed, so `=x;Port=5` drops the first piece and still
        // reads the second correctly.
        if (!param.name.isEmpty())
            result.append(param);
    }
    return result;
}

QString vnConnectionParam(const QList<TVNConnectionParam>& params, const QString& name, const QString& def)
{
    // Going backwards makes the last duplicate win. A name that is present with an empty value
    // returns that empty value, not `def`.
    for (auto it = params.crbegin(); it != params.crend(); ++it) {
        if (it->name.compare(name, Qt::CaseInsensitive) == 0)
            return it->value;
    }
    return def;
}

bool vnIsSecretParam(const QString& name)
{
    // `password` may stand anywhere in the name, while `pwd` has to be the whole name.
    return name.contains(QLatin1String("password"), Qt::CaseInsensitive)
        || name.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0;
}

namespace {

// A value written back into a connection string: quoted when it would not read back as itself.
QString quotedValue(const QString& value)
{
    // A semicolon would end the piece, a quote could start quoting, and outer blanks would be
    // trimmed when read back. An empty value passes as plain, since `Name=` reads back as empty.
    const bool plain = !value.contains(u';') && !value.contains(u'"')
        && value.trimmed() == value;
    if (plain)
        return value;
    QString copy = value;
    // Doubling matches the parser: a"b is written as `"a""b"` and read back as a"b.
    copy.replace(u'"', QLatin1String("\"\""));
    return u'"' + copy + u'"';
}

// Replaces the value spans chosen by `replacement` (an empty optional keeps the piece as it is).
template <typename F>
QString replaceValues(const QString& text, F replacement)
{
    QString result = text;
    const auto params = vnParseConnectionString(text);
    for (auto it = params.crbegin(); it != params.crend(); ++it) {  // back to front keeps spans valid
        QString with;
        // The callback returns false to leave a piece alone, or true to put `with` in place of its
        // span. The span includes any quotes, so `with` has to bring its own where it needs them.
        if (replacement(*it, &with))
            result.replace(it->valueStart, it->valueLength, with);
    }
    return result;
}

}  // namespace

QString vnMaskPasswords(const QString& text)
{
    return replaceValues(text, [](const TVNConnectionParam& p, QString* with) {
        // An empty secret stays empty, so the masked text still shows that no password is set.
        if (!vnIsSecretParam(p.name) || p.value.isEmpty())
            return false;
        *with = vnPasswordMask;
        return true;
    });
}

QString vnRestoreMaskedPasswords(const QString& shown, const QString& original)
{
    const auto originalParams = vnParseConnectionString(original);
    return replaceValues(shown, [&](const TVNConnectionParam& p, QString* with) {
        // A secret typed anew differs from the mask and is kept exactly as typed.
        if (!vnIsSecretParam(p.name) || p.value != vnPasswordMask)
            return false;
        // Without a matching parameter in the original, the mask itself comes back and the text
        // stays as shown. A value that is found has lost its quotes in parsing, so it is quoted
        // again where needed.
        const QString real = vnConnectionParam(originalParams, p.name, vnPasswordMask);
        *with = quotedValue(real);
        return true;
    });
}

QString vnQtDriverFor(const QString& driverId)
{
    const QString id = driverId.trimmed();
    // A string without a driver counts as SQLite, the same default that vnSqlSettings uses.
    if (id.isEmpty() || id.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("QSQLITE");
    if (id.compare(QLatin1String("PG"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("QPSQL");
    if (id.compare(QLatin1String("MySQL"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("QMYSQL");
    // Any other identifier, MSSQL among them, goes through ODBC; odbcConnectText then supplies the
    // driver name or data source.
    return QStringLiteral("QODBC");
}

namespace {

bool isOneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isTrue(const QString& value)
{
    return isOneOf(value.trimmed(), {"true", "yes", "1", "on"});
}

// libpq connection keywords that may be given directly.
bool isLibpqKeyword(const QString& name)
{
    return isOneOf(name, {"sslmode", "sslcert", "sslkey", "sslrootcert", "sslcrl", "sslcompression",
                          "requiressl", "gssencmode", "channel_binding", "connect_timeout",
                          "application_name", "fallback_application_name", "options",
                          "client_encoding", "target_session_attrs", "keepalives", "keepalives_idle",
                          "keepalives_interval", "keepalives_count", "tcp_user_timeout",
                          "krbsrvname", "service", "passfile", "hostaddr"});
}

QString pgQuoted(const QString& value)
{
    QString copy = value;
    // Backslashes are doubled first; in the other order, the backslash placed before an apostrophe
    // would be doubled as well. The value it's becomes `'it\'s'`.
    copy.replace(u'\\', QLatin1String("\\\\"));
    copy.replace(u'\'', QLatin1String("\\'"));
    return u'\'' + copy + u'\'';
}

bool startsWithAny(const QString& name, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes) {
        if (name.startsWith(QLatin1String(p), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The parameters that name the server and the login; everything else becomes a driver option.
bool isCoreParam(const QString& name)
{
    // vnSqlSettings reads these names one by one, and listing them here keeps them out of the
    // connect options.
    return isOneOf(name, {"DriverID", "Database", "Server", "Port", "User_Name", "Password"});
}

void addOption(QStringList* options, const QString& name, const QString& value)
{
    options->append(name + u'=' + value);
}

QString sqliteDatabase(const QString& database, const QString& baseDir)
{
    // An empty name, the in-memory database and a file: URI are not paths to resolve. Without a
    // base directory, a relative path stays as written.
    if (database.isEmpty() || baseDir.isEmpty() || database == QLatin1String(":memory:")
        || database.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        return database;
    }
    QString path = database;
    // Backslashes are converted before the absolute test, so `data\a.db` with the base /opt/app
    // gives /opt/app/data/a.db on any platform.
    path.replace(u'\\', u'/');
    if (QDir::isAbsolutePath(path))
        return path;
    return QDir(baseDir).filePath(path);
}

// An ODBC connection text from the library-style parameters.
QString odbcConnectText(const QList<TVNConnectionParam>& params, const QString& driverId)
{
    QStringList parts;
    // DSN is consulted just when there is no DataSource piece at all.
    const QString dsn = vnConnectionParam(params, QStringLiteral("DataSource"),
                                          vnConnectionParam(params, QStringLiteral("DSN")));
    QString driver = vnConnectionParam(params, QStringLiteral("ODBCDriver"));
    // MSSQL works without an ODBCDriver parameter; one that is given and not empty takes
    // precedence.
    if (driver.isEmpty() && driverId.compare(QLatin1String("MSSQL"), Qt::CaseInsensitive) == 0)
        driver = QStringLiteral("SQL Server");
    const QString server = vnConnectionParam(params, QStringLiteral("Server"));
    const QString port = vnConnectionParam(params, QStringLiteral("Port"));
    const QString database = vnConnectionParam(params, QStringLiteral("Database"));
    if (dsn.isEmpty() && driver.isEmpty())
        return database;  // Qt reads a plain name as the data source name
    if (!dsn.isEmpty())
        parts << QStringLiteral("DSN=") + dsn;
    if (!driver.isEmpty())
        parts << QStringLiteral("DRIVER={") + driver + u'}';
    // ODBC for SQL Server expects the port after a comma: Server=db1 with Port=1433 gives
    // `SERVER=db1,1433`. A port without a server is not written.
    if (!server.isEmpty())
        parts << QStringLiteral("SERVER=") + server + (port.isEmpty() ? QString() : u',' + port);
    if (!database.isEmpty())
        parts << QStringLiteral("DATABASE=") + database;
    // Added verbatim at the end, so it may itself hold several parts separated by semicolons.
    const QString advanced = vnConnectionParam(params, QStringLiteral("ODBCAdvanced"));
    if (!advanced.isEmpty())
        parts << advanced;
    return parts.join(u';');
}

}  // namespace

TVNSqlSettings vnSqlSettings(const QString& connectionString, const QStringList& paramLines,
                             const QString& baseDir)
{
    QList<TVNConnectionParam> params = vnParseConnectionString(connectionString);
    // Lines go through the same parser, so one line may carry several pieces. Their place at the
    // end lets them override the connection string.
    for (const QString& line : paramLines)
        params.append(vnParseConnectionString(line));

    TVNSqlSettings s;
    // The default covers a missing DriverID. An empty one stays empty here, yet still maps to
    // QSQLITE.
    s.driverId = vnConnectionParam(params, QStringLiteral("DriverID"), QStringLiteral("SQLite")).trimmed();
    s.qtDriver = vnQtDriverFor(s.driverId);
    s.hostName = vnConnectionParam(params, QStringLiteral("Server"));
    s.userName = vnConnectionParam(params, QStringLiteral("User_Name"));
    s.password = vnConnectionParam(params, QStringLiteral("Password"));
    bool portOk = false;
    const int port = vnConnectionParam(params, QStringLiteral("Port")).toInt(&portOk);
    // Text that is not a number, or a number outside 1 to 65535, leaves the port at -1, which Qt
    // takes as the driver's default port.
    if (portOk && port > 0 && port < 65536)
        s.port = port;

    const QString database = vnConnectionParam(params, QStringLiteral("Database"));
    if (s.qtDriver == QLatin1String("QSQLITE"))
        s.databaseName = sqliteDatabase(database, baseDir);
    else if (s.qtDriver == QLatin1String("QODBC"))
        s.databaseName = odbcConnectText(params, s.driverId);
    else
        s.databaseName = database;

    // Driver options: the library's common names mapped, the driver's own names passed through,
    // anything else (pooling, monitoring, fetch tuning) has no meaning here and is left out.
    QStringList options;
    QStringList seen;
    for (auto it = params.crbegin(); it != params.crend(); ++it) {  // last value of a name wins
        const QString& name = it->name;
        if (isCoreParam(name) || seen.contains(name, Qt::CaseInsensitive))
            continue;
        // Recorded before the value is looked at, so a later piece hides an earlier one even when
        // it yields no option: `SharedCache=yes;SharedCache=no` adds nothing.
        seen << name;
        const QString& value = it->value;
        if (s.qtDriver == QLatin1String("QSQLITE")) {
            // OpenMode and SharedCache turn into bare flags, and other values of theirs add
            // nothing. Names that already carry the QSQLITE_ prefix pass through in upper case.
            if (isOneOf(name, {"BusyTimeout"}))
                addOption(&options, QStringLiteral("QSQLITE_BUSY_TIMEOUT"), value);
            else if (isOneOf(name, {"OpenMode"}) && value.compare(QLatin1String("ReadOnly"), Qt::CaseInsensitive) == 0)
                options << QStringLiteral("QSQLITE_OPEN_READONLY");
            else if (isOneOf(name, {"SharedCache"}) && isTrue(value))
                options << QStringLiteral("QSQLITE_ENABLE_SHARED_CACHE");
            else if (name.startsWith(QLatin1String("QSQLITE_"), Qt::CaseInsensitive))
                options << (value.isEmpty() ? name.toUpper() : name.toUpper() + u'=' + value);
        } else if (s.qtDriver == QLatin1String("QPSQL")) {
            // libpq reads keyword='value' pairs, so values are quoted to keep blanks inside them.
            if (isOneOf(name, {"LoginTimeout"}))
                addOption(&options, QStringLiteral("connect_timeout"), pgQuoted(value));
            else if (isOneOf(name, {"CharacterSet"}))
                addOption(&options, QStringLiteral("client_encoding"), pgQuoted(value));
            else if (isOneOf(name, {"ApplicationName"}))
                addOption(&options, QStringLiteral("application_name"), pgQuoted(value));
            else if (isLibpqKeyword(name))
                addOption(&options, name.toLower(), pgQuoted(value));
        } else if (s.qtDriver == QLatin1String("QMYSQL")) {
            // Client flags may stand without a value; the bare name is then written without an
            // equals sign.
            if (isOneOf(name, {"LoginTimeout"}))
                addOption(&options, QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT"), value);
            else if (startsWithAny(name, {"CLIENT_", "MYSQL_", "SSL_", "UNIX_SOCKET"}))
                options << (value.isEmpty() ? name.toUpper() : name.toUpper() + u'=' + value);
        } else {
            if (isOneOf(name, {"LoginTimeout"}))
                addOption(&options, QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT"), value);
            else if (name.startsWith(QLatin1String("SQL_"), Qt::CaseInsensitive))
                addOption(&options, name.toUpper(), value);
        }
    }
    std::reverse(options.begin(), options.end());  // back in the order they were written
    s.connectOptions = options.join(u';');
    return s;
}

void vnAddConnectTimeout(TVNSqlSettings& settings, int seconds)
{
    if (seconds <= 0)
        return;
    QString name;
    QString value = QString::number(seconds);
    // These names have to match the ones vnSqlSettings writes for LoginTimeout, or the search
    // below would miss a timeout the account has set.
    if (settings.qtDriver == QLatin1String("QPSQL")) {
        name = QStringLiteral("connect_timeout");
        value = pgQuoted(value);
    } else if (settings.qtDriver == QLatin1String("QMYSQL")) {
        name = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT");
    } else if (settings.qtDriver == QLatin1String("QODBC")) {
        name = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT");
    } else {
        return;
    }
    // Just the part before the equals sign is compared, so `connect_timeout='15'` is recognised
    // whatever its value.
    for (const QString& piece : settings.connectOptions.split(u';', Qt::SkipEmptyParts)) {
        if (piece.section(u'=', 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return;  // the account's own value wins
    }
    QStringList options;
    if (!settings.connectOptions.isEmpty())
        options << settings.connectOptions;
    addOption(&options, name, value);
    settings.connectOptions = options.join(u';');
}

QSqlDatabase vnAddSqlDatabase(const TVNSqlSettings& settings, const QString& connectionName)
{
    // Qt drops an existing connection of the same name here, so the caller has to supply a unique
    // one.
    QSqlDatabase db = QSqlDatabase::addDatabase(settings.qtDriver, connectionName);
    db.setDatabaseName(settings.databaseName);
    db.setHostName(settings.hostName);
    db.setUserName(settings.userName);
    db.setPassword(settings.password);
    db.setPort(settings.port);
    db.setConnectOptions(settings.connectOptions);
    return db;
}

QString vnFormatConnectionString(const QList<QPair<QString, QString>>& params)
{
    QStringList pieces;
    for (const auto& p : params) {
        const QString name = p.first.trimmed();
        // Names are trimmed and pieces without one are dropped. Values are passed on untrimmed, as
        // quotedValue preserves their outer blanks.
        if (!name.isEmpty())
            pieces << name + u'=' + quotedValue(p.second);
    }
    return pieces.join(u';');
}
