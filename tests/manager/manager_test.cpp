// Manager commands, the status text, the sender rule, and datagrams over loopback sockets.
#include "vnManagerChannel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUdpSocket>
#include <gtest/gtest.h>

TEST(ManagerCommand, CodesAndDefaults)
{
    // idleHour is compared for Manage rows only; the 6 in the other rows is filler. The key is
    // found in upper case too, and its value may be a number in quotes. An idle limit of 300 keeps
    // its low byte: 300 - 256 = 44.
    struct Case { const char* text; TVNManagerAction action; int idleHour; };
    const Case cases[] = {
        {"{\"id\":-1029}", TVNManagerAction::Manage, 6},
        {"{\"id\":-1029,\"idlehour\":12}", TVNManagerAction::Manage, 12},
        {"{\"id\":-1029,\"idlehour\":300}", TVNManagerAction::Manage, 44},  // one unsigned byte
        {"{\"ID\":\"-1028\"}", TVNManagerAction::End, 6},
        {"{\"id\":-1027}", TVNManagerAction::Close, 6},
        {"{\"id\":-9000}", TVNManagerAction::Close, 6},   // minus our own port
        {"{\"id\":-9001}", TVNManagerAction::None, 6},    // another server's port
        {"{\"port\":9000,\"processid\":1,\"formcount\":2}", TVNManagerAction::None, 6},  // a status
        {"{\"id\":\"close\"}", TVNManagerAction::None, 6},
        {"[1,2]", TVNManagerAction::None, 6},
        {"not json", TVNManagerAction::None, 6},
        {"", TVNManagerAction::None, 6},
    };
    for (const Case& c : cases) {
        const TVNManagerCommand command = vnParseManagerCommand(QString::fromLatin1(c.text), 9000);
        EXPECT_EQ(int(command.Action), int(c.action)) << c.text;
        if (c.action == TVNManagerAction::Manage)
            EXPECT_EQ(command.IdleHour, c.idleHour) << c.text;
    }
}

TEST(ManagerCommand, StatusTextAndSenders)
{
    // Compared as text, so the order of the keys and the absence of spaces count.
    EXPECT_EQ(vnManagerStatusText(9000, 4242, 3), QStringLiteral("{\"port\":9000,\"processid\":4242,\"formcount\":3}"));
    // An empty list still lets loopback senders in, also as IPv6 or as IPv4 mapped into IPv6; the
    // outside address is refused until it is listed.
    EXPECT_TRUE(vnManagerSenderAllowed(QHostAddress::LocalHost, {}));
    EXPECT_TRUE(vnManagerSenderAllowed(QHostAddress::LocalHostIPv6, {}));
    EXPECT_TRUE(vnManagerSenderAllowed(QHostAddress(QStringLiteral("::ffff:127.0.0.1")), {}));
    EXPECT_FALSE(vnManagerSenderAllowed(QHostAddress(QStringLiteral("192.0.2.7")), {}));
    // Spaces around a listed address are ignored, and a sender in mapped form matches the plain
    // IPv4 entry. An entry that is no address matches nothing and does not widen the list.
    EXPECT_TRUE(vnManagerSenderAllowed(QHostAddress(QStringLiteral("192.0.2.7")), {QStringLiteral(" 192.0.2.7 ")}));
    EXPECT_TRUE(vnManagerSenderAllowed(QHostAddress(QStringLiteral("::ffff:192.0.2.7")), {QStringLiteral("192.0.2.7")}));
    EXPECT_FALSE(vnManagerSenderAllowed(QHostAddress(QStringLiteral("192.0.2.8")), {QStringLiteral("192.0.2.7"), QStringLiteral("junk")}));
}

namespace {

// Runs a local event loop in slices of 10 ms, so that socket and timer events are delivered while
// the test waits; a plain sleep would hold them back. The condition is asked once more at the end,
// so an event in the last slice still counts. False means the time ran out.
bool waitFor(const std::function<bool()>& done, int ms = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

} // namespace

// Binding to port 0 lets the system pick a free port, which is released again on return. A failed
// bind gives 0, which the caller asserts against.
quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

TEST(ManagerChannel, DatagramsTravelOverLoopbackAndLongOnesAreCut)
{
    QStringList texts;
    QList<QHostAddress> senders;
    // Declared after texts and senders, so it is destroyed before the lists its callback writes
    // to.
    TVNManagerChannel receiver;
    const quint16 port = freeUdpPort();
    ASSERT_NE(port, 0);
    QString error;
    ASSERT_TRUE(receiver.Open(QHostAddress::LocalHost, port, QHostAddress(), 0,
                              [&](const QString& t, const QHostAddress& s) { texts << t; senders << s; }, &error))
        << error.toStdString();
    EXPECT_EQ(receiver.ReceiverPort(), port);

    TVNManagerChannel sender;
    // The mirror of the receiver: a destination but no receiving port, hence no callback.
    ASSERT_TRUE(sender.Open(QHostAddress::LocalHost, 0, QHostAddress::LocalHost, port, nullptr));
    EXPECT_EQ(sender.ReceiverPort(), 0);  // port 0: no receiver
    sender.Send(vnManagerStatusText(9000, 1, 2));
    sender.Send(QString(3000, QLatin1Char('x')));
    ASSERT_TRUE(waitFor([&] { return texts.size() == 2; }));
    EXPECT_EQ(texts[0], QStringLiteral("{\"port\":9000,\"processid\":1,\"formcount\":2}"));
    EXPECT_EQ(texts[1].size(), TVNManagerChannel::kMaxDatagram);
    EXPECT_TRUE(vnManagerSenderAllowed(senders[0], {}));

    // A channel without a sender sends nothing and does not fail.
    receiver.Send(QStringLiteral("ignored"));
}
