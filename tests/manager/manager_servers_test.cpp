// Several real servers on one machine and one manager socket: the status of every server reaches
// the manager, and one command datagram reaches every server.
#include "e2eServer.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

struct TManagedServer
{
    std::unique_ptr<TE2EFolder> Folder;
    std::unique_ptr<TE2EServer> Server;
};

TManagedServer startServer(quint16 AManagerPort)
{
    TManagedServer s;
    s.Folder = std::make_unique<TE2EFolder>();
    s.Folder->WriteFile(QStringLiteral("config.json"),
                        QStringLiteral("{\"port\":9000,\"manager_port\":%1}").arg(AManagerPort).toUtf8());
    s.Server = std::make_unique<TE2EServer>(s.Folder->Path());
    return s;
}

// Status datagrams that arrive within the time, by the HTTP port they name.
std::map<int, QJsonObject> collectStatus(QUdpSocket& AManager, const std::set<int>& APorts, int ATimeoutMs)
{
    std::map<int, QJsonObject> seen;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ATimeoutMs && seen.size() < APorts.size()) {
        if (!AManager.waitForReadyRead(200))
            continue;
        while (AManager.hasPendingDatagrams()) {
            QByteArray data(int(AManager.pendingDatagramSize()), '\0');
            AManager.readDatagram(data.data(), data.size());
            const QJsonObject status = QJsonDocument::fromJson(data).object();
            const int port = status.value(QStringLiteral("port")).toInt();
            if (APorts.count(port))
                seen[port] = status;
        }
    }
    return seen;
}

} // namespace

TEST(ManagerServers, OneManagerSeesEveryServerAndReachesThemWithOneCommand)
{
    const quint16 managerPort = freeUdpPort();
    ASSERT_NE(managerPort, 0);
    // The manager as a manager program would open it: the channel's port, address reuse.
    QUdpSocket manager;
    ASSERT_TRUE(manager.bind(QHostAddress::LocalHost, managerPort,
                             QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));

    std::vector<TManagedServer> servers;
    std::set<int> ports;
    for (int i = 0; i < 3; ++i) {
        servers.push_back(startServer(managerPort));
        ASSERT_TRUE(servers.back().Server->Start()) << servers.back().Server->Log().toStdString();
        ports.insert(servers.back().Server->Port());
    }

    // Status every ten seconds from each server: all three arrive at the one manager socket.
    const std::map<int, QJsonObject> status = collectStatus(manager, ports, 25000);
    ASSERT_EQ(status.size(), 3u);
    for (const TManagedServer& s : servers) {
        const QJsonObject& one = status.at(s.Server->Port());
        EXPECT_EQ(one.value(QStringLiteral("processid")).toInt(), s.Server->Pid());
        EXPECT_GE(one.value(QStringLiteral("formcount")).toInt(), 0);
        EXPECT_EQ(one.keys().size(), 3);
    }

    // One datagram to the loopback broadcast address reaches every server.
    const QByteArray manage = "{\"id\":-1029,\"idlehour\":7}";
    ASSERT_EQ(manager.writeDatagram(manage, QHostAddress(QStringLiteral("127.255.255.255")), managerPort), manage.size());
    for (const TManagedServer& s : servers)
        EXPECT_TRUE(s.Server->WaitForLog(QStringLiteral("Managed: idle limit 7 hours"))) << s.Server->Port();

    // Minus one server's port closes that server only.
    const TE2EServer& first = *servers.front().Server;
    const QByteArray closeFirst = QStringLiteral("{\"id\":-%1}").arg(first.Port()).toUtf8();
    manager.writeDatagram(closeFirst, QHostAddress(QStringLiteral("127.255.255.255")), managerPort);
    QElapsedTimer clock;
    clock.start();
    while (!vnE2EProcessGone(first.Pid()) && clock.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(vnE2EProcessGone(first.Pid()));
    EXPECT_FALSE(vnE2EProcessGone(servers[1].Server->Pid()));
    EXPECT_FALSE(vnE2EProcessGone(servers[2].Server->Pid()));

    // One end command ends the other two.
    manager.writeDatagram("{\"id\":-1028}", QHostAddress(QStringLiteral("127.255.255.255")), managerPort);
    clock.restart();
    while (!(vnE2EProcessGone(servers[1].Server->Pid()) && vnE2EProcessGone(servers[2].Server->Pid()))
           && clock.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(vnE2EProcessGone(servers[1].Server->Pid()));
    EXPECT_TRUE(vnE2EProcessGone(servers[2].Server->Pid()));
}

TEST(ManagerServers, StatusReachesAManagerOnTheWildcardAddressToo)
{
    // A manager that binds every address (as one that also listens to other machines does)
    // still gets the status of a server on this machine.
    const quint16 managerPort = freeUdpPort();
    QUdpSocket manager;
    ASSERT_TRUE(manager.bind(QHostAddress::AnyIPv4, managerPort,
                             QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
    TManagedServer s = startServer(managerPort);
    ASSERT_TRUE(s.Server->Start());
    EXPECT_EQ(collectStatus(manager, {s.Server->Port()}, 25000).size(), 1u);
}
