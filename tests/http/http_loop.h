// Runs the Qt event loop of a test until a condition holds (or five seconds have passed).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

inline bool runLoopUntil(const std::function<bool()>& ADone)
{
    QElapsedTimer clock;
    clock.start();
    while (!ADone() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return ADone();
}
