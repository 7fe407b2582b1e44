#include "vnServerApplication.h"

#include "vnLog.h"

#include <QEvent>

#include <exception>

namespace {

QString receiverText(const QObject* AReceiver, const QEvent* AEvent)
{
    const QString name = AReceiver ? AReceiver->objectName() : QString();
    return QStringLiteral("%1 \"%2\", event %3")
        .arg(QLatin1String(AReceiver ? AReceiver->metaObject()->className() : "no receiver"), name)
        .arg(AEvent ? int(AEvent->type()) : -1);
}

} // namespace

TVNServerApplication::TVNServerApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TVNServerApplication::notify(QObject* AReceiver, QEvent* AEvent)
{
    try {
        return QApplication::notify(AReceiver, AEvent);
    } catch (const std::exception& e) {
        vnDebugMsg(QStringLiteral(" -> exception in an event handler (%1): %2")
                       .arg(receiverText(AReceiver, AEvent), QString::fromLocal8Bit(e.what())));
    } catch (...) {
        vnDebugMsg(QStringLiteral(" -> exception in an event handler (%1)").arg(receiverText(AReceiver, AEvent)));
    }
    return false;
}
