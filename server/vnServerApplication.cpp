/*
 * Writes one debug log line for an exception caught during event delivery, naming the receiver's
 * class, its object name and the event type number.
 */
#include "vnServerApplication.h"

#include "vnLog.h"

#include <QEvent>

namespace {

QString receiverText(const QObject* AReceiver, const QEvent* AEvent)
{
    // Either pointer may be null; with both null the text reads: no receiver "", event -1.
    const QString name = AReceiver ? AReceiver->objectName() : QString();
    return QStringLiteral("%1 \"%2\", event %3")
        .arg(QLatin1String(AReceiver ? AReceiver->metaObject()->className() : "no receiver"), name)
        .arg(AEvent ? int(AEvent->type()) : -1);
}

} // namespace

void vnLogEscapedException(QObject* AReceiver, QEvent* AEvent, const std::exception* AError)
{
    if (AError)
        vnDebugMsg(QStringLiteral(" -> exception in an event handler (%1): %2")
                       .arg(receiverText(AReceiver, AEvent), QString::fromLocal8Bit(AError->what())));
    else
        vnDebugMsg(QStringLiteral(" -> exception in an event handler (%1)").arg(receiverText(AReceiver, AEvent)));
}
