// The request processor: the single entry of the application engine.
//
// The HTTP front end hands the engine every request that is not a plain file, an upload or an
// event channel: a GET path, a JSON text carried in a POST path, or the body posted to
// "/vorna/post". The engine first classifies the text (vnClassifyRequest: restart command,
// forbidden file, start page, redirect, interaction message, direct-API call, application
// document, or nothing to say) and then answers it with the one small function of that kind
// (vnAnswerRequest). GetResponse does both. An empty answer means the engine has nothing to say
// (the front end may serve a file).
#pragma once

#include "vnJson.h"

#include <QByteArray>
#include <QString>

class TVNHttpConnection;

// What the engine reads from the client's request. Built from the connection on the real road;
// tests fill it directly.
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
    QByteArray Body;       // the body: whole on POST roads, as far as it arrived on a GET

    // The facts of the connection's current request, without its body.
    static TVNRequest FromConnection(const TVNHttpConnection* ACnx);
};

// The kinds of request text, in the order they are recognised.
enum class TVNRequestKind {
    Restart,        // "__restart": starts the restart program (from this machine only)
    ForbiddenFile,  // an existing file of the program folder that is not served: "404"
    StartPage,      // the site root while "index.html" exists: the front end serves that file
    Redirect,       // a text with "iblog_show": a refresh to the site root
    Message,        // a JSON message of the interaction protocol, dispatched on its "m"
    DirectCall,     // "x.dll": the direct-API module with the query parameters
    WeChatCall,     // "x.wx": the direct-API module x.dll with {"data": query parameters}
    Document,       // an application address ("myapp", "myapp.vn", the site root): its page
    Nothing         // nothing to say: a file of the program folder, an unknown application
};

// A classified request text.
struct TVNClassified
{
    TVNRequestKind Kind = TVNRequestKind::Nothing;
    QString Text;        // the text unescaped, long key names shortened, ".vn" added to an app
    TJson Message;       // the parsed message (Message)
    QString MessageKind; // its "m" (Message)
    int Error = 0;       // the code of a step that failed while classifying (the kind is Nothing)
};

// The engine's answer.
struct TVNAnswer
{
    QString Text;          // empty: nothing to say
    QByteArray Utf8;       // a page, already in the bytes it is sent in (Text stays empty);
                           // only vnAnswerRequest gives it, vnRespond turns it into Text
    bool Refused = false;  // no room for another live instance: the client may come back later
};

// Never throws.
TVNClassified vnClassifyRequest(const TVNRequest& ARequest, const QString& AText);
// Runs the answer of the kind. Never throws.
TVNAnswer vnAnswerRequest(const TVNRequest& ARequest, TVNClassified& AClassified);

// Classifies and answers. Never throws. ACnx may be null (no request facts).
TVNAnswer vnRespond(const TVNRequest& ARequest, const QString& AText);
QString GetResponse(const TVNHttpConnection* ACnx, const QString& AText);
QString GetResponse(const TVNRequest& ARequest, const QString& AText);

// The answer of the restart command, and the program it starts from the program folder.
QString vnRestartAnswer();
QString vnRestartProgram();

// True when a request text names an existing file of the program folder that must not be
// served ("404"). The text is judged by what it really names: "dist/../config.json" is
// config.json; a text that leads outside the program folder is always refused.
bool vnIsForbiddenFile(const QString& AText);
