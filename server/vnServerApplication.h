// The server's application object. Every event, timer and queued slot of the process is
// delivered through notify(); an exception that module code throws there (a slot, a timer, an
// event handler of a form) would otherwise end the whole server, so it is caught, logged and
// the event loop goes on.
#pragma once

#include <QApplication>

class TVNServerApplication : public QApplication
{
public:
    TVNServerApplication(int& argc, char** argv);
    bool notify(QObject* AReceiver, QEvent* AEvent) override;
};
