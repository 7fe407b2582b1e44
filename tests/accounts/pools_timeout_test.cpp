// A database that accepts the connection and then never answers: connecting is bounded by the
// connect timeout, and a failed account is not tried again by every new instance.
#include "accounts_fixture.h"

#include "accounts/vnAccountGrid.h"
#include "accounts/vnConnectionString.h"

#include <QElapsedTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port whose listener never accepts: the kernel completes the handshake and the
// client's first message is never answered.
class TSilentListener
{
public:
    TSilentListener()
    {
        FFd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (FFd >= 0 && ::bind(FFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0
            && ::listen(FFd, 16) == 0
            && ::getsockname(FFd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            FPort = ntohs(addr.sin_port);
    }
    ~TSilentListener()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    int Port() const { return FPort; }

private:
    int FFd = -1;
    int FPort = 0;
};

class PoolsTimeout : public AccountsProgramFolder {};

qint64 msToFailHandle(int account, int n)
{
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(vnPoolHandle(account, n), EVNConnectionError);
    return clock.elapsed();
}

} // namespace

TEST_F(PoolsTimeout, ASilentDatabaseCostsOneBoundedConnectPerRetryPeriod)
{
    TSilentListener silent;
    ASSERT_GT(silent.Port(), 0);
    TJson accounts = TJson::array();
    accounts.push_back(entry(QStringLiteral("silent"),
        QStringLiteral("DriverID=PG;Server=127.0.0.1;Port=%1;Database=d;User_Name=u;Password=p").arg(silent.Port())));
    TJson config = configWith(accounts);
    config["db_connect_timeout"] = 2;
    writeConfig(config);

    // Start opens the account and gives up after the timeout (without one it would wait forever).
    QElapsedTimer clock;
    clock.start();
    openWindow();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(gSettings.DbConnectTimeout, 2);
    EXPECT_EQ(cell(0, 2), vnAccountNotConnectedText);
    EXPECT_FALSE(FWindow->StringGrid_Account->item(0, 2)->toolTip().isEmpty());

    // New instances within the retry period do not wait again: they get no handle at once.
    EXPECT_LT(msToFailHandle(0, 1), 1000);
    EXPECT_LT(msToFailHandle(0, 4), 1000);

    // Once the period is over the next request tries again, still bounded.
    gSettings.DbRetrySeconds = 0;
    EXPECT_LT(msToFailHandle(0, 2), 10000);
    gSettings.DbRetrySeconds = TVNSettings().DbRetrySeconds;
}

TEST_F(PoolsTimeout, TheTimeoutIsAddedUnlessTheAccountSetsItsOwn)
{
    const struct {
        const char* string;
        const char* expected;  // in the driver options
    } cases[] = {
        {"DriverID=PG;Server=h;Database=d", "connect_timeout='7'"},
        {"DriverID=PG;Server=h;Database=d;LoginTimeout=30", "connect_timeout='30'"},
        {"DriverID=PG;Server=h;Database=d;connect_timeout=12", "connect_timeout='12'"},
        {"DriverID=MySQL;Server=h;Database=d", "MYSQL_OPT_CONNECT_TIMEOUT=7"},
        {"DriverID=MSSQL;Server=h;Database=d", "SQL_ATTR_LOGIN_TIMEOUT=7"},
        {"DriverID=SQLite;Database=x.db", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.string);
        TVNSqlSettings s = vnSqlSettings(QString::fromUtf8(c.string), {});
        vnAddConnectTimeout(s, 7);
        if (*c.expected == 0) {
            EXPECT_TRUE(s.connectOptions.isEmpty()) << s.connectOptions.toStdString();
        } else {
            EXPECT_TRUE(s.connectOptions.contains(QLatin1String(c.expected))) << s.connectOptions.toStdString();
            EXPECT_EQ(s.connectOptions.count(QLatin1String("TIMEOUT"), Qt::CaseInsensitive), 1)
                << s.connectOptions.toStdString();
        }
    }
}
