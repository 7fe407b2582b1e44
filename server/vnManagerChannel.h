// The UDP channel to an outside manager program: a status datagram every ten seconds, and the
// manager's commands (make the server managed, end it, close it). Sockets deliver their events on
// the main thread's loop like the HTTP listener.
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QUdpSocket;

// A manager command as the server acts on it.
enum class TVNManagerAction { None, Manage, End, Close };

struct TVNManagerCommand
{
    TVNManagerAction Action = TVNManagerAction::None;
    int IdleHour = 6; // for Manage: 0..255
};

// The command a datagram carries for the server on AOwnPort; None for anything else (also for
// text that is not JSON and for status datagrams, which carry no "id").
TVNManagerCommand vnParseManagerCommand(const QString& AText, int AOwnPort);
// {"port":...,"processid":...,"formcount":...} as compact JSON.
QString vnManagerStatusText(int APort, qint64 AProcessId, int AFormCount);
// Commands are obeyed from loopback senders, and from the addresses the setting
// "manager_allow" names.
bool vnManagerSenderAllowed(const QHostAddress& ASender, const QStringList& AAllowed);

class TVNManagerChannel : public QObject
{
    Q_OBJECT

public:
    using THandler = std::function<void(const QString& AText, const QHostAddress& ASender)>;

    explicit TVNManagerChannel(QObject* parent = nullptr);
    ~TVNManagerChannel() override;

    // Sets up the receiver on ABindAddress:AReceivePort (port 0 or less: no receiver) and the
    // sender towards ATarget:ASendPort (port 0 or less: no sender). False with *AError when a
    // socket cannot be bound; the other one is still set up.
    bool Open(const QHostAddress& ABindAddress, int AReceivePort, const QHostAddress& ATarget, int ASendPort,
              THandler AHandler, QString* AError = nullptr);
    // One datagram through the sender; nothing when there is none. Errors are swallowed.
    void Send(const QString& AText);
    // The receiver's bound port (0 when there is none).
    quint16 ReceiverPort() const;

    // Datagrams longer than this are cut.
    static constexpr int kMaxDatagram = 2018;

private:
    void ReadPending();

    QUdpSocket* FReceiver = nullptr;
    QUdpSocket* FSender = nullptr;
    QHostAddress FTarget;
    quint16 FSendPort = 0;
    THandler FHandler;
};
