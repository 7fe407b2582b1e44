/*
 * Builds the request that handlers read and carries their answer back to the connection. The body
 * stays empty until the caller fills it in; the factories set just the fields their kind needs,
 * and vnSendAnswer turns that kind into a connection call and the listener's next step.
 */
#include "vnRouteRequest.h"

#include "vnHttpConnection.h"

#include "vnEncode.h"

TVNHttpAnswer TVNHttpAnswer::Text(const QString& AText, const QString& AContentType)
{
    TVNHttpAnswer a;
    a.ContentType = AContentType;
    a.Body = AText.toUtf8();
    return a;
}

TVNHttpAnswer TVNHttpAnswer::Utf8(const QByteArray& ABody, const QString& AContentType)
{
    TVNHttpAnswer a;
    a.ContentType = AContentType;
    a.Body = ABody;
    return a;
}

TVNHttpAnswer TVNHttpAnswer::Page(int ACode)
{
    TVNHttpAnswer a;
    a.Kind = TKind::StatusPage;
    a.Code = ACode;
    return a;
}

TVNHttpAnswer TVNHttpAnswer::File()
{
    TVNHttpAnswer a;
    a.Kind = TKind::File;
    return a;
}

TVNHttpAnswer TVNHttpAnswer::Sent()
{
    TVNHttpAnswer a;
    a.Kind = TKind::Sent;
    return a;
}

QString vnRoutingPath(const QString& ARawPath)
{
    // Decoding comes first, then the first character is dropped whatever it is: "/%7B%22a%22%7D"
    // becomes {"a"}, and an empty path stays empty.
    return vnUnescape(vnDecodeBraces(ARawPath)).mid(1);
}

TVNHttpRequest vnReadRequest(const TVNHttpConnection* ACnx)
{
    TVNHttpRequest r;
    r.Method = ACnx->Method();
    r.RawPath = ACnx->Path();
    r.Path = vnRoutingPath(r.RawPath);
    r.ContentType = ACnx->RequestContentType();
    r.HeaderLines = ACnx->RequestHeaderLines();
    r.Facts = TVNRequest::FromConnection(ACnx);
    return r;
}

void vnSendAnswer(TVNHttpConnection* ACnx, THttpGetFlag& AFlags, const TVNHttpAnswer& AAnswer)
{
    switch (AAnswer.Kind) {
    case TVNHttpAnswer::TKind::File:
        return;  // the listener's preset decision: the file, or 403 for a path outside the root
    case TVNHttpAnswer::TKind::Sent:
        AFlags = hgWillSendMySelf;
        return;
    case TVNHttpAnswer::TKind::StatusPage:
        // Keep-alive is switched off before the answer is handed over, here and for Body.
        if (AAnswer.Close)
            ACnx->SetKeepAlive(false);
        ACnx->AnswerStatus(AAnswer.Code, AAnswer.ExtraHeaders.toUtf8());
        AFlags = hgWillSendMySelf;
        return;
    case TVNHttpAnswer::TKind::Body:
        if (AAnswer.Close)
            ACnx->SetKeepAlive(false);
        // AFlags is passed along rather than set here, unlike the status page, which always ends
        // in hgWillSendMySelf.
        ACnx->AnswerBytes(AFlags, AAnswer.Status, AAnswer.ContentType, AAnswer.ExtraHeaders, AAnswer.Body);
        return;
    }
}
