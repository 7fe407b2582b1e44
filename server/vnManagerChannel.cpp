/*
 * Turns manager datagrams into commands, decides which senders are obeyed, and moves text both
 * ways over two UDP sockets. Open creates the sockets and keeps the handler; ReadPending hands
 * each received text and its sender to that handler without parsing or filtering, so the handler
 * must check the sender itself before it acts. A null socket pointer means that direction is off,
 * and the other methods rely on this.
 */
#include "vnManagerChannel.h"

#include "vnJson.h"

#include <QUdpSocket>

TVNManagerCommand vnParseManagerCommand(const QString& AText, int AOwnPort)
{
    TVNManagerCommand command;
    try {
        if (!vnIsJson(AText))
            return command;
        const TJson doc = vnTextToJson(AText);
        if (!doc.is_object())
            return command;
        const int id = vnJsonInt(doc, "id", 0);
        // The fixed ids are tested before the port form, so they win if the two coincide. With
        // AOwnPort 8080, id -8080 closes this server only, while -1027 closes whichever server
        // receives it.
        if (id == -1029) {
            command.Action = TVNManagerAction::Manage;
            // The mask wraps instead of clamping: 300 becomes 44, 256 becomes 0 and -1 becomes
            // 255.
            command.IdleHour = vnJsonInt(doc, "idlehour", 6) & 0xFF; // kept as one unsigned byte
        } else if (id == -1028) {
            command.Action = TVNManagerAction::End;
        } else if (id == -1027 || (AOwnPort > 0 && id == -AOwnPort)) {
            command.Action = TVNManagerAction::Close;
        }
    } catch (...) {
        // Action may already be Manage when reading "idlehour" throws; the reset keeps a half-read
        // command from being obeyed.
        command = TVNManagerCommand();
    }
    return command;
}

QString vnManagerStatusText(int APort, qint64 AProcessId, int AFormCount)
{
    TJson doc = TJson::object();
    doc["port"] = APort;
    doc["processid"] = AProcessId;
    doc["formcount"] = AFormCount;
    return vnJsonToText(doc);
}

bool vnManagerSenderAllowed(const QHostAddress& ASender, const QStringList& AAllowed)
{
    bool mapped = false;
    const QHostAddress v4(ASender.toIPv4Address(&mapped));
    if (ASender.isLoopback() || (mapped && v4.isLoopback()))
        return true;
    for (const QString& text : AAllowed) {
        const QHostAddress allowed(text.trimmed());
        // An entry that is not a literal address, such as a host name, matches nobody.
        if (allowed.isNull())
            continue;
        if (ASender.isEqual(allowed, QHostAddress::TolerantConversion))
            return true;
    }
    return false;
}

TVNManagerChannel::TVNManagerChannel(QObject* parent)
    : QObject(parent)
{
}

TVNManagerChannel::~TVNManagerChannel() = default;

bool TVNManagerChannel::Open(const QHostAddress& ABindAddress, int AReceivePort, const QHostAddress& ATarget,
                             int ASendPort, THandler AHandler, QString* AError)
{
    FHandler = std::move(AHandler);
    bool ok = true;
    const auto mode = QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    if (AReceivePort > 0 && AReceivePort <= 65535 && !FReceiver) {
        FReceiver = new QUdpSocket(this);
        if (FReceiver->bind(ABindAddress, quint16(AReceivePort), mode)) {
            connect(FReceiver, &QUdpSocket::readyRead, this, &TVNManagerChannel::ReadPending);
        } else {
            if (AError)
                *AError = FReceiver->errorString();
            // Back to null, so that ReceiverPort reports 0 and a later Open can try again.
            delete FReceiver;
            FReceiver = nullptr;
            ok = false;
        }
    }
    if (ASendPort > 0 && ASendPort <= 65535 && !FSender) {
        FSender = new QUdpSocket(this);
        // The sender's address family must match the target's; port 0 lets the system pick a free
        // local port.
        const QHostAddress any = ATarget.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress::AnyIPv6
                                                                                    : QHostAddress::AnyIPv4;
        if (!FSender->bind(any, 0, mode)) {
            if (AError)
                *AError = FSender->errorString();
            delete FSender;
            FSender = nullptr;
            ok = false;
        }
        FTarget = ATarget;
        FSendPort = quint16(ASendPort);
    }
    return ok;
}

void TVNManagerChannel::Send(const QString& AText)
{
    if (!FSender)
        return;
    FSender->writeDatagram(AText.toUtf8(), FTarget, FSendPort); // errors are swallowed
}

quint16 TVNManagerChannel::ReceiverPort() const
{
    return FReceiver ? FReceiver->localPort() : 0;
}

void TVNManagerChannel::ReadPending()
{
    // One readyRead may stand for several datagrams, so the queue is emptied here.
    while (FReceiver && FReceiver->hasPendingDatagrams()) {
        QByteArray buffer(kMaxDatagram, '\0');
        QHostAddress sender;
        const qint64 size = FReceiver->readDatagram(buffer.data(), kMaxDatagram, &sender);
        if (size < 0)
            break;  // a failed read leaves nothing to take now; the next readyRead comes back
        buffer.truncate(int(size));
        try {
            if (FHandler)
                FHandler(QString::fromLatin1(buffer), sender);
        } catch (...) {
        }
    }
}
