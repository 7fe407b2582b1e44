// Creating a live instance of an application: resolve and load the module (hot update), ask
// it for a main form through vnLoad, and make that form a live client instance (hint document,
// hidden parent window, busy mark idle, expiry, module handle).
#pragma once

#include "vnJson.h"

#include <QString>

class TCustomForm;
struct TVNRequest;

// How the instance comes to be: an "init" message, a document request (GET /myapp), or the
// recreation of a gone instance by an "onmouseup" message.
enum class TVNCreation { Init, Document, Recreation };

struct TVNInstanceLoad
{
    QString Html;                // gErrorHtml when no instance could be made, else empty
    TCustomForm* Form = nullptr; // the new live instance
    quint64 Module = 0;          // its module handle (also in the form's HelpContext)
};

// AFacts: the request facts merged into the hint document. AMessage: the message for Init and
// Recreation (screen facts), null for document requests. A missing module or vnLoad export
// gives the error page; any other failure (vnLoad throws or returns no form, a missing size
// field) throws, after the half-made form has been freed.
TVNInstanceLoad LoadInstance(const QString& AName, const TJson& AFacts, TVNCreation AKind,
                             const TVNRequest& ARequest, const TJson& AMessage = TJson());

// The host function whose address a live instance finds under "gethtmlheight": it takes a
// pointer and an integer and gives the integer back.
extern "C" int vnGetHtmlHeight(void* AData, int AHeight);
