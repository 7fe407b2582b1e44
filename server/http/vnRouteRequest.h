// A request as the route handlers see it, and the answer they give back. The route table
// (vnRoutes) reads the request from the connection once, with its body complete, and sends the
// answer; handlers never touch the connection.
#pragma once

#include "vnHttpTypes.h"

#include "engine/vnProcessData.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TVNHttpConnection;

struct TVNHttpRequest
{
    QString Method;           // "GET", "POST"
    QString RawPath;          // before "?", not decoded
    QString Path;             // the routing path: "%7B", "%7D", "%22" and every percent form
                              // decoded, the leading "/" removed
    QString ContentType;      // the Content-Type header
    QStringList HeaderLines;  // raw "Name: value" lines (uploads read "destdir" and "clientid")
    TVNRequest Facts;         // what the engine reads: query, headers, peer, length and the body
    TVNClassified Engine;     // the engine's reading of the path (GET roads)

    const QByteArray& Body() const { return Facts.Body; }
};

// What a handler answers.
struct TVNHttpAnswer
{
    enum class TKind {
        Body,        // Status, ContentType, ExtraHeaders and Body as given
        StatusPage,  // the listener's small HTML page of Code
        File,        // the listener's own answer for the path: the file from the program folder
                     // (404 when there is none, 403 outside the root; 404 for a POST)
        Sent         // the handler sent (or keeps sending) the answer itself
    };
    TKind Kind = TKind::Body;
    QString Status;         // empty: "200 OK"
    QString ContentType;    // empty: "text/html"
    QString ExtraHeaders;   // extra header lines
    QByteArray Body;
    int Code = 0;           // StatusPage
    bool Close = false;     // the connection closes after the answer

    // 200 with the text in UTF-8.
    static TVNHttpAnswer Text(const QString& AText, const QString& AContentType = QString());
    // 200 with text that already is UTF-8.
    static TVNHttpAnswer Utf8(const QByteArray& ABody, const QString& AContentType = QString());
    static TVNHttpAnswer Page(int ACode);
    static TVNHttpAnswer File();
    static TVNHttpAnswer Sent();
};

// The routing path of a raw request path.
QString vnRoutingPath(const QString& ARawPath);

// The request of the connection's current request. The body is left empty: the caller puts
// it in once it has it.
TVNHttpRequest vnReadRequest(const TVNHttpConnection* ACnx);

// Sends the answer on the connection and sets AFlags to what the listener does next; for
// TKind::File AFlags stays as the listener preset it.
void vnSendAnswer(TVNHttpConnection* ACnx, THttpGetFlag& AFlags, const TVNHttpAnswer& AAnswer);
