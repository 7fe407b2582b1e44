// The hint document of a control: a Hint text (which may hold what a client sent) parsed,
// read, changed key by key, joined with another text and given a Cookie header.
#include "vnHint.h"
#include "vnJson.h"
#include "vnVcl.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TLabel label;
    label.SetHint(text);

    const TJson doc = vnHintDoc(&label);
    if (!doc.is_object())
        std::abort();
    (void)vnHintValue(&label, "vnattr");
    (void)vnHintAttr(doc);
    (void)vnHintStyle(doc);
    for (const auto& item : doc.items())
        (void)vnHintValue(&label, item.key());

    // What the server writes back must read back.
    vnSetHintProp(&label, "interactionvalue", TJson(vnU8(text)));
    if (vnJsonStr(vnHintDoc(&label), "interactionvalue", QString()) != text)
        std::abort();
    vnSetCookies(&label, text);
    if (!vnHintDoc(&label).is_object())
        std::abort();

    const QString joined = vnCombineJson(text, QStringLiteral("{\"ip\":\"127.0.0.1\"}"));
    if (vnIsJson(text) && vnTextToJson(text).is_object() && !vnIsJson(joined))
        std::abort();
    return 0;
}
