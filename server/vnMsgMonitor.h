// Hands a text to an outside monitor program. The monitor listens on a Unix datagram socket in
// the abstract namespace; the datagram is the UTF-16LE text followed by one zero byte.
#pragma once

#include <QByteArray>
#include <QString>

inline constexpr char kMsgMonitorName[] = "TMsgMonitor";

// The datagram bytes for a message.
QByteArray vnMsgMonitorDatagram(const QString& msg);

// Sends without blocking; false when no monitor listens (or the send failed).
bool vnSendToMsgMonitor(const QString& msg, const QString& socketName = QLatin1String(kMsgMonitorName));
