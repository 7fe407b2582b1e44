#include "vnVclsKit.h"

TVNEventMessage vnReadEvent(const QString& AData)
{
    const TJson message = vnTextToJson(AData);
    TVNEventMessage event;
    event.Event = vnJsonValueText(vnJsonGet(message, "e")).toLower();
    event.Value = vnUnescape(vnJsonValueText(vnJsonGet(message, "v")));
    return event;
}

bool vnTextToBool(const QString& AText)
{
    const QString text = AText.trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("on");
}

void vnFire(const TNotifyEvent& AEvent, TObject* ASender)
{
    if (AEvent)
        AEvent(ASender);
}

bool vnCommonEvent(TControl* AControl, const TVNEventMessage& AMessage)
{
    if (AMessage.Event == QLatin1String("onclick")) {
        AControl->Click();
        return true;
    }
    if (AMessage.Event == QLatin1String("ondblclick")) {
        AControl->DblClick();
        return true;
    }
    if (auto* windowed = qobject_cast<TWinControl*>(AControl)) {
        if (AMessage.Event == QLatin1String("onenter")) {
            vnFire(windowed->OnEnter, windowed);
            return true;
        }
        if (AMessage.Event == QLatin1String("onexit")) {
            vnFire(windowed->OnExit, windowed);
            return true;
        }
    }
    return false;
}

void vnRefuseEvent(TControl* AControl, const QString& AReason)
{
    vnDebugMsg(QLatin1String(" -> event refused by ") + vnFullName(AControl) + QLatin1String(": ") + AReason);
    AControl->SetParentCustomHint(false);  // the next collection sends the state again
}

bool vnReadInt(const QString& AText, int& AValue)
{
    bool ok = false;
    const int value = AText.trimmed().toInt(&ok, 10);
    if (ok)
        AValue = value;
    return ok;
}
