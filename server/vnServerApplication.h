// The server's application object. Every event, timer and queued slot of the process is
// delivered through notify(); an exception that module code throws there (a slot, a timer, an
// event handler of a form) would otherwise end the whole server, so it is caught, logged and
// the event loop goes on. The window build runs on QApplication, a headless one on
// QGuiApplication (no widgets; fonts and images still work for module code).
#pragma once

#include <QApplication>
#include <QGuiApplication>

#include <exception>

class QEvent;

// Logs an exception that escaped an event handler of AReceiver (null exception: not a std one).
void vnLogEscapedException(QObject* AReceiver, QEvent* AEvent, const std::exception* AError);

template <class TBase>
class TVNGuardedApplication : public TBase
{
public:
    TVNGuardedApplication(int& argc, char** argv) : TBase(argc, argv) {}

    bool notify(QObject* AReceiver, QEvent* AEvent) override
    {
        try {
            return TBase::notify(AReceiver, AEvent);
        } catch (const std::exception& e) {
            vnLogEscapedException(AReceiver, AEvent, &e);
        } catch (...) {
            vnLogEscapedException(AReceiver, AEvent, nullptr);
        }
        return false;
    }
};

using TVNServerApplication = TVNGuardedApplication<QApplication>;
using TVNHeadlessApplication = TVNGuardedApplication<QGuiApplication>;
