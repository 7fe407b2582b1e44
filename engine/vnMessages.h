// The message handlers of the interaction protocol, one per message kind, and the small readers
// they share. GetResponse parses the message, dispatches on `m` and runs each handler under its
// own error code.
#pragma once

#include "vnJson.h"
#include "vnVclTypes.h"

#include <QString>

struct TVNRequest;

struct TVNMessage
{
    const TVNRequest& Request;
    TJson P;                 // the parsed message (member names match without regard to case)
    QString R;               // the answer, set by the handler
    bool Early = false;      // the handler returned without the closing log line
};

// Error codes of the handlers (logged in the closing line of the request).
namespace vnCode {
inline constexpr int Direct = -801;
inline constexpr int BeforeUnload = -802;
inline constexpr int Reload = -803;
inline constexpr int Init = -804;
inline constexpr int Heart = -805;
inline constexpr int PopState = -806;
inline constexpr int Mounted = -807;
inline constexpr int Event = -808;
inline constexpr int Interaction = -809;
inline constexpr int MouseUp = -810;
}  // namespace vnCode

void vnMsgDirect(TVNMessage& M);
void vnMsgBeforeUnload(TVNMessage& M);
void vnMsgReload(TVNMessage& M);
void vnMsgInit(TVNMessage& M);
void vnMsgHeart(TVNMessage& M);
void vnMsgPopState(TVNMessage& M);
void vnMsgMounted(TVNMessage& M);
void vnMsgEvent(TVNMessage& M);
void vnMsgInteraction(TVNMessage& M);
void vnMsgMouseUp(TVNMessage& M);

// Fixed answers.
QString vnOkAnswer();       // {"m":"ok"}
QString vnNoFormAnswer();   // {"m":"no form"}
QString vnReloadAnswer();   // this.Label1__cap="Vornareload";
// A fixed answer (one of the JSON texts above, or {"m":"update","o":""}) for a message whose
// instance is gone, with the "gone" member that lets the page reopen itself.
QString vnGoneAnswer(const QString& AAnswer);

// --- readers of message values ---

// A member as text ("" when missing or null).
QString vnMsgText(const TJson& P, const char* AKey);
// An integer member; throws std::invalid_argument when it is missing, null or not a number.
int vnMsgInt(const TJson& P, const char* AKey);
// The device kind: `os` when the message has it, else 1.
int vnMsgDevice(const TJson& P);
// A × B of two numeric members (an integer when the product is whole); null when either is
// missing or not a number.
TJson vnMsgProduct(const TJson& P, const char* A, const char* B);
// mbLeft for the portrait orientations 0 and 180, else mbRight.
TMouseButton vnOrientationButton(const QString& AOrientation);
// vnUrlDecode, or the text unchanged when it is not a valid URL encoding.
QString vnUrlDecodeOrKeep(const QString& AText);
// The request facts of a document request (also used to recreate an instance).
TJson vnDocumentFacts(const TVNRequest& ARequest, const QString& AName);
// Invokes the form's OnMouseUp with the screen facts, when assigned.
class TCustomForm;
void vnInvokeMouseUp(TCustomForm* AForm, const QString& AOrientation, int ADevice, int AX, int AY);
