// Readers shared by the handlers, the fixed answers, and the handlers that need no instance.
#include "vnMessages.h"

#include "vnDirectApi.h"
#include "vnProcessData.h"

#include "vnEncode.h"
#include "vnGlobals.h"
#include "vnJson.h"
#include "vnLog.h"

#include "vnForms.h"
#include "vorna/vnHintKeys.h"
#include "vorna/vnProtocol.h"

#include <cmath>
#include <stdexcept>

namespace {
// What a page says while it reopens itself; "reopen" in config.json replaces it.
constexpr char kDefaultReopenText[] = "The page had expired on the server and is being reopened.";
} // namespace

QString vnOkAnswer()
{
    return QLatin1String(vnProtocol::AnswerOkText);
}

QString vnNoFormAnswer()
{
    return QLatin1String(vnProtocol::AnswerNoFormText);
}

QString vnReloadAnswer()
{
    return QLatin1String(vnProtocol::AnswerReloadText);
}

QString vnGoneAnswer(const QString& AAnswer)
{
    TJson answer = vnTextToJson(AAnswer);
    // Only an object can carry the extra member; other text goes back unchanged.
    if (!answer.is_object())
        return AAnswer;
    answer[vnProtocol::KeyGone] = vnU8(vnJsonStr(gConfig, "reopen", QLatin1String(kDefaultReopenText)));
    return vnJsonToText(answer);
}

QString vnMsgText(const TJson& P, const char* AKey)
{
    return vnJsonValueText(vnJsonGet(P, AKey));
}

int vnMsgInt(const TJson& P, const char* AKey)
{
    const TJson* value = vnJsonFind(P, AKey);
    // Checked here because the 0 passed to vnJsonInt would otherwise stand in for an absent field.
    if (!value || value->is_null())
        throw std::invalid_argument(std::string("missing message field ") + AKey);
    return vnJsonInt(P, AKey, 0);
}

int vnMsgDevice(const TJson& P)
{
    const TJson* os = vnJsonFind(P, vnHint::Os);
    // Only a missing or null value falls back to 1; a present one goes through vnMsgInt with its
    // errors.
    return os && !os->is_null() ? vnMsgInt(P, vnHint::Os) : 1;
}

namespace {

bool numberOf(const TJson& AValue, double& AOut)
{
    if (AValue.is_number()) {
        AOut = AValue.get<double>();
        return true;
    }
    // Numbers sent as text count too: "1.25" gives 1.25, while an empty or other text gives false.
    if (AValue.is_string()) {
        bool ok = false;
        AOut = vnQ(AValue.get<std::string>()).trimmed().toDouble(&ok);
        return ok;
    }
    return false;
}

} // namespace

TJson vnMsgProduct(const TJson& P, const char* A, const char* B)
{
    double a = 0, b = 0;
    if (!numberOf(vnJsonGet(P, A), a) || !numberOf(vnJsonGet(P, B), b))
        return nullptr;
    const double product = a * b;
    // 1280 × 1.25 gives the integer 1600, while 412 × 2.625 stays 1081.5. Below 9.0e15 a double
    // still holds every whole number exactly, and the cast fits in 64 bits.
    if (std::isfinite(product) && product == std::floor(product) && std::fabs(product) < 9.0e15)
        return qint64(product);
    return product;
}

TMouseButton vnOrientationButton(const QString& AOrientation)
{
    bool ok = false;
    const int degrees = AOrientation.trimmed().toInt(&ok);
    // "180" gives mbLeft; "90", "-90", an empty text and "0.0", which is not an integer, give
    // mbRight.
    return ok && (degrees == 0 || degrees == 180) ? mbLeft : mbRight;
}

QString vnUrlDecodeOrKeep(const QString& AText)
{
    try {
        return vnUrlDecode(AText);
    } catch (const std::exception&) {
        // A stray percent sign in a query must not fail the whole request.
        return AText;
    }
}

TJson vnDocumentFacts(const TVNRequest& ARequest, const QString& AName)
{
    TJson facts = TJson::object();
    // Marked as init, so the merged facts name the same message kind as a real init message would.
    facts["m"] = "init";
    facts["params"] = vnU8(ARequest.Params);
    facts["vnclass"] = vnU8(AName);
    facts["shuntflag"] = gShuntFlag;
    facts["requestuseragent"] = vnU8(ARequest.UserAgent);
    facts["requesthost"] = vnU8(ARequest.Host);
    facts["requesthostname"] = vnU8(ARequest.HostName);
    facts["requesthostport"] = vnU8(ARequest.HostPort);
    return facts;
}

void vnInvokeMouseUp(TCustomForm* AForm, const QString& AOrientation, int ADevice, int AX, int AY)
{
    // With no form or no handler the call does nothing, and the caller is not told.
    if (!AForm || !AForm->OnMouseUp)
        return;
    const TMouseEvent handler = AForm->OnMouseUp;  // the handler may replace itself
    // The mouse event is only a carrier: the button holds the orientation, the shift state the
    // device kind, and X and Y the screen size. The handler may free the form, so callers check it
    // afterwards.
    handler(AForm, vnOrientationButton(AOrientation), TShiftState::FromInt(unsigned(vnDeviceShift(ADevice))),
            AX, AY);
}

// --- handlers without an instance ---

void vnMsgDirect(TVNMessage& M)
{
    M.R = vnDirectAnswerText(vnCallDirect(vnMsgText(M.P, "n") + QLatin1String(".dll"), vnMsgText(M.P, "data")));
}

// Only logged: the answer stays empty and no instance is looked up or released.
void vnMsgBeforeUnload(TVNMessage&)
{
    vnDebugMsg(QStringLiteral(" -> Enter onbeforeunload"));
}

void vnMsgReload(TVNMessage& M)
{
    vnDebugMsg(QStringLiteral(" -> Enter reload"));
    M.R = vnReloadAnswer();
}
