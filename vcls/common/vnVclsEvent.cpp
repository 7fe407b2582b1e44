#include "vnVclsKit.h"

namespace {

// Reads "e" and "v" of the top-level object as the text goes by, without building a document:
// every event message passes here. It reads what the document lookup would: names compare without
// regard to ASCII case, the first spelling met is the member (another spelling later is another
// member, which the lookup never reaches), and a later value under that very spelling replaces
// the earlier one. A member that is not a string (which the document would write as JSON text)
// makes the reader give up (Plain false).
class TEventMembers
{
public:
    using string_t = TJson::string_t;
    using binary_t = TJson::binary_t;

    std::string E, V;
    bool Plain = true;

    bool null() { return value(true); }
    bool boolean(bool) { return value(false); }
    bool number_integer(TJson::number_integer_t) { return value(false); }
    bool number_unsigned(TJson::number_unsigned_t) { return value(false); }
    bool number_float(TJson::number_float_t, const string_t&) { return value(false); }
    bool binary(binary_t&) { return value(false); }
    bool string(string_t& AText)
    {
        if (FDepth == 1 && FPending)
            *FPending = std::move(AText);
        FPending = nullptr;
        return true;
    }
    bool key(string_t& AKey)
    {
        FPending = nullptr;
        if (FDepth != 1 || AKey.size() != 1)
            return true;
        const char name = char(AKey[0] | 0x20);  // ASCII letters only reach here as e/E and v/V
        if (name == 'e' && (FE.empty() || FE == AKey)) {
            FE = AKey;
            FPending = &E;
        } else if (name == 'v' && (FV.empty() || FV == AKey)) {
            FV = AKey;
            FPending = &V;
        }
        return true;
    }
    bool start_object(std::size_t) { return enter(); }
    bool end_object() { return --FDepth, true; }
    bool start_array(std::size_t) { return enter(); }
    bool end_array() { return --FDepth, true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // A value of another kind for "e" or "v"; null reads as the empty text, as in the document.
    bool value(bool ANull)
    {
        if (FDepth == 1 && FPending) {
            if (ANull)
                FPending->clear();
            else
                Plain = false;
        }
        FPending = nullptr;
        return true;
    }
    bool enter()
    {
        if (FDepth == 1 && FPending)
            Plain = false;
        FPending = nullptr;
        return ++FDepth <= kVnJsonMaxDepth;
    }

    int FDepth = 0;
    std::string* FPending = nullptr;
    std::string FE, FV;  // the spelling of each member's name met first
};

} // namespace

TVNEventMessage vnReadEvent(const QString& AData)
{
    TVNEventMessage event;
    const QByteArray bytes = AData.toUtf8();
    TEventMembers members;
    if (!TJson::sax_parse(bytes.constData(), bytes.constData() + bytes.size(), &members))
        return event;  // not JSON: both empty
    if (!members.Plain) {
        const TJson message = vnTextToJson(AData);
        event.Event = vnJsonValueText(vnJsonGet(message, "e")).toLower();
        event.Value = vnUnescape(vnJsonValueText(vnJsonGet(message, "v")));
        return event;
    }
    event.Event = vnQ(members.E).toLower();
    event.Value = vnUnescape(vnQ(members.V));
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
