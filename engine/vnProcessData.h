// The request processor: the single entry of the application engine.
//
// The HTTP front end hands GetResponse every request that is not a plain file, an upload or an
// event channel: a GET path, a JSON text carried in a POST path, or the body posted to
// "/vorna/post". GetResponse classifies the text (restart command, forbidden file, start page,
// application address, direct-API call, interaction message), carries it out and returns the
// answer. An empty answer means the engine has nothing to say (the front end may serve a file).
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class TVNHttpConnection;

// What the engine reads from the client connection. Built from the connection on the real
// road; tests fill it directly.
struct TVNRequest
{
    QString Params;        // query text after "?", as received
    QString UserAgent;
    QString Host;          // the Host header as sent
    QString HostName;
    QString HostPort;
    QString Cookies;       // the Cookie header
    QString PeerAddr;      // the client's address
    qint64 ContentLength = 0;
    std::function<QByteArray()> ReadBody;  // the body that has arrived, when wanted

    static TVNRequest FromConnection(TVNHttpConnection* ACnx);
};

// Never throws. ACnx may be null (no request facts).
QString GetResponse(TVNHttpConnection* ACnx, const QString& AText);
QString GetResponse(const TVNRequest& ARequest, const QString& AText);

// The answer of the restart command, and the program it starts from the program folder.
QString vnRestartAnswer();
QString vnRestartProgram();

// True when a request text names an existing file of the program folder that must not be
// served ("404"). The text is judged by what it really names: "dist/../config.json" is
// config.json; a text that leads outside the program folder is always refused.
bool vnIsForbiddenFile(const QString& AText);
