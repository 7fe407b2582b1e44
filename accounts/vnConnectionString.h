// Connection strings in their `Name=Value;` form: parsing, password masking, and the
// translation into the settings of a QSqlDatabase.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QSqlDatabase;

// One `Name=Value` piece of a connection string. The spans locate the value in the text it
// was read from (quotes included), so it can be replaced without reformatting the rest.
struct TVNConnectionParam {
    QString name;
    QString value;
    int valueStart = 0;
    int valueLength = 0;
};

// Splits at semicolons outside double quotes; names and values are trimmed, a value in double
// quotes is unquoted ("" stands for one quote). Pieces without "=" or with an empty name are skipped.
QList<TVNConnectionParam> vnParseConnectionString(const QString& text);

// The value of the last piece named `name` (without regard to case), or `def`.
QString vnConnectionParam(const QList<TVNConnectionParam>& params, const QString& name,
                          const QString& def = QString());

// True for parameter names that carry a secret (Password, PWD, NewPassword, ...).
bool vnIsSecretParam(const QString& name);

// The text with every non-empty secret value replaced by "****".
QString vnMaskPasswords(const QString& text);
extern const QString vnPasswordMask;

// The text as typed, with every secret value still equal to the mask replaced by the value of
// the same parameter in `original`, so a masked text shown for editing loses no password.
QString vnRestoreMaskedPasswords(const QString& shown, const QString& original);

// What a QSqlDatabase needs, derived from a connection string and the extra parameter lines.
struct TVNSqlSettings {
    QString driverId;        // as written in DriverID ("SQLite" when absent)
    QString qtDriver;        // QSQLITE, QPSQL, QMYSQL or QODBC
    QString databaseName;
    QString hostName;
    QString userName;
    QString password;
    int port = -1;
    QString connectOptions;  // the driver's own `name=value;` options
};

// The parameter lines are added after the connection string; a later value of the same name wins.
// A relative SQLite database file is resolved against `baseDir` (the program folder).
TVNSqlSettings vnSqlSettings(const QString& connectionString, const QStringList& paramLines,
                             const QString& baseDir = QString());

// Adds the driver's connect timeout (PostgreSQL connect_timeout, MySQL MYSQL_OPT_CONNECT_TIMEOUT,
// ODBC SQL_ATTR_LOGIN_TIMEOUT) of `seconds` unless the connection string sets one itself.
// SQLite has nothing to wait for; seconds <= 0 adds nothing.
void vnAddConnectTimeout(TVNSqlSettings& settings, int seconds);

// A QSqlDatabase registered under `connectionName` with these settings, not yet opened.
QSqlDatabase vnAddSqlDatabase(const TVNSqlSettings& settings, const QString& connectionName);

// The Qt driver for a DriverID value.
QString vnQtDriverFor(const QString& driverId);

// Writes pieces back as `Name=Value;...`, quoting values that would not read back as themselves.
QString vnFormatConnectionString(const QList<QPair<QString, QString>>& params);
