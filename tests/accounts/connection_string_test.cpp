// Connection strings: reading the pieces, masking passwords, restoring them behind the mask,
// and the QSqlDatabase settings a string and its parameter lines give.
#include "accounts/vnConnectionString.h"

#include <gtest/gtest.h>

namespace {

struct TParseCase {
    const char* text;
    const char* name;
    const char* expected;  // nullptr: the name is not there
};

TEST(ConnectionString, ReadsPiecesAsTheyAreWritten)
{
    const TParseCase cases[] = {
        {"DriverID=PG;Server=db1", "Server", "db1"},
        {"DriverID=PG;Server=db1", "server", "db1"},                  // names without regard to case
        {" Database = a b ; Port=5432", "Database", "a b"},           // trimmed around, kept inside
        {"Password=\"a;b\"\"c\";User_Name=x", "Password", "a;b\"c"},  // quoted value with ; and ""
        {"Password=\"a;b\";User_Name=x", "User_Name", "x"},
        {"junk;Database=x;", "Database", "x"},                        // a piece without "=" is skipped
        {"Database=", "Database", ""},
        {"=v;Database=x", "Database", "x"},                           // empty name skipped
        {"Database=a;Database=b", "Database", "b"},                   // the last one wins
        {"Server=h", "Port", nullptr},
        {"Database=C:\\data\\x=1.db", "Database", "C:\\data\\x=1.db"}, // "=" inside a value
    };
    for (const auto& c : cases) {
        const auto params = vnParseConnectionString(QString::fromUtf8(c.text));
        const QString value = vnConnectionParam(params, QString::fromUtf8(c.name), QStringLiteral("<none>"));
        EXPECT_EQ(value, c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("<none>"))
            << c.text << " / " << c.name;
    }
}

struct TMaskCase {
    const char* text;
    const char* masked;
};

TEST(ConnectionString, MasksEverySecretValue)
{
    const TMaskCase cases[] = {
        {"DriverID=PG;Server=h;User_Name=u;Password=secret", "DriverID=PG;Server=h;User_Name=u;Password=****"},
        {"password=secret;Database=x", "password=****;Database=x"},
        {"Password = \"se;cret\" ;Database=x", "Password = **** ;Database=x"},
        {"DriverID=ODBC;PWD=abc;UID=u", "DriverID=ODBC;PWD=****;UID=u"},
        {"Password=;Database=x", "Password=;Database=x"},  // nothing to hide
        {"DriverID=SQLite;Database=a.db", "DriverID=SQLite;Database=a.db"},
        {"Password=a;NewPassword=b", "Password=****;NewPassword=****"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vnMaskPasswords(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked)) << c.text;
}

struct TRestoreCase {
    const char* shown;
    const char* original;
    const char* restored;
};

TEST(ConnectionString, RestoresPasswordsLeftBehindTheMask)
{
    const TRestoreCase cases[] = {
        // the mask untouched: the stored password comes back
        {"DriverID=PG;Password=****;Server=new", "DriverID=PG;Password=old;Server=h", "DriverID=PG;Password=old;Server=new"},
        // a password typed over the mask wins
        {"DriverID=PG;Password=typed", "DriverID=PG;Password=old", "DriverID=PG;Password=typed"},
        // a password that needs quotes is written back quoted
        {"Password=****", "Password=\"a;b\"", "Password=\"a;b\""},
        // no password to restore: the mask stays as typed
        {"Password=****", "Database=x", "Password=****"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vnRestoreMaskedPasswords(QString::fromUtf8(c.shown), QString::fromUtf8(c.original)),
                  QString::fromUtf8(c.restored)) << c.shown;
    }
}

TEST(ConnectionString, DriverIdChoosesTheQtDriver)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "QSQLITE"}, {"SQLite", "QSQLITE"}, {"sqlite", "QSQLITE"}, {"PG", "QPSQL"},
        {"pg", "QPSQL"}, {"MySQL", "QMYSQL"}, {"MSSQL", "QODBC"}, {"ODBC", "QODBC"}, {"Ora", "QODBC"},
    };
    for (const auto& [id, driver] : cases)
        EXPECT_EQ(vnQtDriverFor(QString::fromUtf8(id)), QString::fromUtf8(driver)) << id;
}

TEST(ConnectionString, SettingsForEachKindOfDatabase)
{
    {
        const TVNSqlSettings s = vnSqlSettings(
            QStringLiteral("DriverID=PG;Server=127.0.0.1;Port=5433;Database=shop;User_Name=u;Password=p;"
                           "LoginTimeout=5;Pooled=True;sslmode=disable"),
            {QStringLiteral("ApplicationName=vorna")});
        EXPECT_EQ(s.qtDriver, "QPSQL");
        EXPECT_EQ(s.hostName, "127.0.0.1");
        EXPECT_EQ(s.port, 5433);
        EXPECT_EQ(s.databaseName, "shop");
        EXPECT_EQ(s.userName, "u");
        EXPECT_EQ(s.password, "p");
        // library names mapped to libpq keywords; names without meaning here (Pooled) left out
        EXPECT_EQ(s.connectOptions, "connect_timeout='5';sslmode='disable';application_name='vorna'");
    }
    {
        // no DriverID: SQLite; a relative file is resolved against the program folder
        const TVNSqlSettings s = vnSqlSettings(QStringLiteral("Database=data\\demo.db;BusyTimeout=3000"), {},
                                               QStringLiteral("/srv/vorna/"));
        EXPECT_EQ(s.qtDriver, "QSQLITE");
        EXPECT_EQ(s.databaseName, "/srv/vorna/data/demo.db");
        EXPECT_EQ(s.connectOptions, "QSQLITE_BUSY_TIMEOUT=3000");
        EXPECT_EQ(vnSqlSettings(QStringLiteral("Database=:memory:"), {}, QStringLiteral("/srv/")).databaseName,
                  ":memory:");
        EXPECT_EQ(vnSqlSettings(QStringLiteral("Database=/abs/x.db"), {}, QStringLiteral("/srv/")).databaseName,
                  "/abs/x.db");
    }
    {
        // parameter lines come after the string and win over it
        const TVNSqlSettings s = vnSqlSettings(QStringLiteral("DriverID=MySQL;Server=a;Port=x"),
                                               {QStringLiteral("Server=b"), QStringLiteral("LoginTimeout=7")});
        EXPECT_EQ(s.qtDriver, "QMYSQL");
        EXPECT_EQ(s.hostName, "b");
        EXPECT_EQ(s.port, -1);  // not a number: the driver's default
        EXPECT_EQ(s.connectOptions, "MYSQL_OPT_CONNECT_TIMEOUT=7");
    }
    {
        // MS SQL Server through the ODBC driver named "SQL Server"
        const TVNSqlSettings s = vnSqlSettings(
            QStringLiteral("DriverID=MSSQL;Server=host;Port=1433;Database=erp;User_Name=sa;Password=x"), {});
        EXPECT_EQ(s.qtDriver, "QODBC");
        EXPECT_EQ(s.databaseName, "DRIVER={SQL Server};SERVER=host,1433;DATABASE=erp");
        EXPECT_EQ(s.userName, "sa");
        EXPECT_EQ(s.password, "x");
        // plain ODBC with a data source name
        EXPECT_EQ(vnSqlSettings(QStringLiteral("DriverID=ODBC;DataSource=books"), {}).databaseName, "DSN=books");
    }
}

TEST(ConnectionString, FormatsPiecesThatReadBack)
{
    const QString text = vnFormatConnectionString(
        {{QStringLiteral("DriverID"), QStringLiteral("PG")}, {QStringLiteral("Password"), QStringLiteral("a;\"b")},
         {QStringLiteral("Server"), QStringLiteral(" h ")}, {QStringLiteral(""), QStringLiteral("dropped")}});
    EXPECT_EQ(text, "DriverID=PG;Password=\"a;\"\"b\";Server=\" h \"");
    const auto params = vnParseConnectionString(text);
    EXPECT_EQ(vnConnectionParam(params, QStringLiteral("Password")), "a;\"b");
    EXPECT_EQ(vnConnectionParam(params, QStringLiteral("Server")), " h ");
}

}  // namespace
