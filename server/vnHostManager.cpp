// The manager channel of the host: opened at start, status sent by housekeeping,
// commands from the manager program acted on between other events.
#include "vnHost.h"

#include "vnForms.h"
#include "vnGlobals.h"
#include "vnJson.h"
#include "vnManagerChannel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace {

constexpr int kManagerPort = 13027;
constexpr const char* kLoopbackBroadcast = "127.255.255.255";

// One host per process, so one channel.
QPointer<TVNManagerChannel> gManagerChannel;

int configPort(const char* AKey, int ADefault)
{
    try {
        const int port = vnJsonInt(gConfig, AKey, ADefault);
        return port >= 0 && port <= 65535 ? port : ADefault;
    } catch (...) {
        return ADefault;
    }
}

// "manager_allow": an array of addresses or one text of addresses separated by commas.
QStringList allowedSenders()
{
    QStringList list;
    const TJson value = vnJsonGet(gConfig, "manager_allow");
    if (value.is_array()) {
        for (const TJson& item : value)
            if (item.is_string())
                list << vnQ(item.get<std::string>());
    } else if (value.is_string()) {
        list = vnQ(value.get<std::string>()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    for (QString& text : list)
        text = text.trimmed();
    list.removeAll(QString());
    return list;
}

// Where the command receiver listens. Every server of the machine binds the loopback broadcast
// address with address reuse, so one datagram a manager sends there reaches all of them, while
// status sent to 127.0.0.1 reaches the manager alone (no server holds that address). Commands
// from other machines need the wildcard address, chosen when the settings name such machines.
QHostAddress receiverAddress(bool AOutsideNamed, const std::function<void(const QString&)>& AReport)
{
    const QHostAddress automatic = AOutsideNamed ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(QString::fromLatin1(kLoopbackBroadcast));
    const TJson value = vnJsonGet(gConfig, "manager_listen_address");
    if (value.is_null())
        return automatic;
    const QHostAddress chosen(value.is_string() ? vnQ(value.get<std::string>()).trimmed() : QString());
    if (chosen.protocol() != QAbstractSocket::IPv4Protocol) {
        AReport(QStringLiteral("Manager channel: \"manager_listen_address\" must be an IPv4 address, not %1; "
                               "commands are received on %2.")
                    .arg(vnQ(value.dump()).left(80), automatic.toString()));
        return automatic;
    }
    return chosen;
}

} // namespace

void TVNHost::OpenManagerChannel()
{
    if (gManagerChannel)
        return;
    const int receivePort = configPort("manager_port", kManagerPort);
    const int sendPort = configPort("manager_send_port", receivePort);
    const QString targetText = vnJsonStr(gConfig, "manager_address", QStringLiteral("127.0.0.1"));
    QHostAddress target(targetText.trimmed());
    if (target.isNull()) {
        AddDebugMsg(QStringLiteral("Manager channel: \"manager_address\" is not an address: ") + targetText);
        target = QHostAddress(QHostAddress::LocalHost);
    }
    const QStringList allowed = allowedSenders();
    const QHostAddress bindAddress = receiverAddress(!allowed.isEmpty() || !target.isLoopback(),
                                                     [this](const QString& AText) { AddDebugMsg(AText); });

    QPointer<TVNHost> self(this);
    auto handler = [self, allowed](const QString& AText, const QHostAddress& ASender) {
        if (!self || !vnManagerSenderAllowed(ASender, allowed))
            return;
        const TVNManagerCommand command = vnParseManagerCommand(AText, gPort);
        switch (command.Action) {
        case TVNManagerAction::None:
            break;
        case TVNManagerAction::Manage:
            gManaged = true;
            gIdleHour = command.IdleHour;
            self->AddDebugMsg(QStringLiteral("Managed: idle limit %1 hours").arg(gIdleHour));
            break;
        // Ending and closing run after the socket's event has returned.
        case TVNManagerAction::End:
            QTimer::singleShot(0, self, [self] { emit self->quitRequested(); });
            break;
        case TVNManagerAction::Close:
            QTimer::singleShot(0, self, [self] { emit self->closeRequested(); });
            break;
        }
    };

    gManagerChannel = new TVNManagerChannel(this);
    QString error;
    if (!gManagerChannel->Open(bindAddress, receivePort, target, sendPort, handler, &error))
        AddDebugMsg(QStringLiteral("Manager channel: ") + error);
}

void TVNHost::SendManagerStatus()
{
    if (!gManagerChannel)
        return;
    // Server windows count like forms, as they do on the desktop.
    const int windows = OnCountWindows ? OnCountWindows() : 0;
    gManagerChannel->Send(vnManagerStatusText(gPort, QCoreApplication::applicationPid(),
                                              Screen()->FormCount() + windows));
}
