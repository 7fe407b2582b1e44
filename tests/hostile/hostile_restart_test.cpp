// The restart command is open to every client: a burst of "/__restart" requests must end with one
// server listening on the port again, never with several servers fighting over it.
#include "e2eServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <dirent.h>
#include <memory>
#include <unistd.h>
#include <vector>

TEST(HostileRestart, BurstOfRestartRequestsLeavesOneServer)
{
    TE2EFolder folder;
    const QString vnsaux = QFileInfo(QStringLiteral(VN_E2E_SERVER)).path() + QLatin1String("/vnsaux");
    ASSERT_TRUE(QFile::copy(vnsaux, folder.Path() + QLatin1String("vnsaux"))) << "build vnsaux first";
    QFile::setPermissions(folder.Path() + QLatin1String("vnsaux"), QFile::ReadOwner | QFile::ExeOwner);
    folder.WriteFile(QStringLiteral("index.html"), "<html>up</html>");

    TE2EServer server(folder.Path());
    ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    const pid_t first = vnE2EServersOf(folder.Path()).at(0);

    std::vector<std::unique_ptr<THttpClient>> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(std::make_unique<THttpClient>(server.Port()));
        clients.back()->Send(vnE2ERequest("GET", "/__restart", std::string()));
    }
    // The server may be gone before it answered the last ones of the burst; those that were
    // answered were answered right.
    int answered = 0;
    for (auto& client : clients) {
        const THttpReply reply = client->Read();
        if (reply.Status == 0)
            continue;
        ++answered;
        EXPECT_EQ(reply.Body, "   ---   restarting   ---");
    }
    EXPECT_GE(answered, 1) << server.Log().toStdString();

    // Each server start writes this line (see README); counting it is the only way to tell one
    // restart from two in a row, which both end with one server of a new process id.
    const QString listening = QStringLiteral("Vorna Server listening on port %1").arg(server.Port());
    QElapsedTimer clock;
    clock.start();
    while (server.Log().count(listening) < 2 && clock.elapsed() < 60000)
        QThread::msleep(20);
    QThread::msleep(1500);  // room for a second restart, were there one
    const std::vector<pid_t> after = vnE2EServersOf(folder.Path());
    for (pid_t pid : after)  // the new server is not the harness's child: end it by its id
        if (pid != first)
            ::kill(pid, SIGKILL);

    EXPECT_EQ(server.Log().count(listening), 2) << server.Log().toStdString();
    ASSERT_EQ(after.size(), 1u) << server.Log().toStdString();
    EXPECT_NE(after.front(), first);
}
