/*
 * Calls a renderer module's functions through the pointers kept in its TVNVclDLL entry. For line
 * exports, a TVNLinesExport value selects both the pointer and the name used in error messages;
 * the call runs inside guarded, and the returned text is then parsed as JSON. Failures of the
 * module become EVnRenderError, whereas text that is not a JSON array just yields no lines.
 */
#include "vnRendererCall.h"

#include <exception>

namespace {

struct TExportInfo
{
    // A pointer to member, so one static table serves every module entry.
    TVNGetText TVNVclDLL::*Field;
    const char* Name;
};

const TExportInfo& exportInfo(TVNLinesExport which)
{
    // Rows must stay in the order of TVNLinesExport, whose value is the index: Data is 3 and
    // selects GetData.
    static const TExportInfo table[] = {
        {&TVNVclDLL::GetExtra, kVnGetExtra},   {&TVNVclDLL::GetHead, kVnGetHead},
        {&TVNVclDLL::GetTail, kVnGetTail},     {&TVNVclDLL::GetData, kVnGetData},
        {&TVNVclDLL::GetMount, kVnGetMounted}, {&TVNVclDLL::GetMethods, kVnGetMethods},
        {&TVNVclDLL::GetAction, kVnGetAction},
    };
    return table[static_cast<int>(which)];
}

// Being noreturn, it lets the catch branches of guarded end without a return value.
[[noreturn]] void raise(const TVNVclDLL& dll, const char* exportName, const std::string& what)
{
    throw EVnRenderError(vnU8(dll.DllName) + " " + exportName + ": " + what);
}

// Runs module code and turns whatever it throws into EVnRenderError.
template <typename Call>
QString guarded(const TVNVclDLL& dll, const char* exportName, Call&& call)
{
    try {
        return call();
    } catch (const std::exception& e) {
        raise(dll, exportName, e.what());
    } catch (...) {
        raise(dll, exportName, "unknown error");
    }
}

} // namespace

bool vnHasExport(const TVNVclDLL& ADll, TVNLinesExport AWhich)
{
    return ADll.*(exportInfo(AWhich).Field) != nullptr;
}

TJson vnCallLines(const TVNVclDLL& ADll, TVNLinesExport AWhich, TComponent* ACtrl)
{
    const TExportInfo& info = exportInfo(AWhich);
    const TVNGetText fn = ADll.*(info.Field);
    if (!fn)
        raise(ADll, info.Name, "not exported");
    const QString text = guarded(ADll, info.Name, [&] { return fn(ACtrl); });
    if (text.isEmpty())
        return TJson::array();
    // Kept in a named variable because the string_view given to the parser points into its bytes.
    const QByteArray utf8 = text.toUtf8();
    TJson lines;
    if (!vnParseJson(std::string_view(utf8.constData(), size_t(utf8.size())), lines, nullptr, kVnJsonDocMaxDepth)
        || !lines.is_array())
        return TJson::array();
    return lines;
}

QString vnCallEvent(const TVNVclDLL& ADll, TComponent* ACtrl, const QString& AData)
{
    if (!ADll.GetEvent)
        raise(ADll, kVnGetEvent, "not exported");
    return guarded(ADll, kVnGetEvent, [&] { return ADll.GetEvent(ACtrl, AData); });
}

QString vnLineText(const TJson& AElement)
{
    if (AElement.is_string())
        return vnQ(AElement.get_ref<const std::string&>());
    return vnJsonValueText(AElement);
}

std::string vnLineUtf8(const TJson& AElement)
{
    if (AElement.is_string())
        return AElement.get_ref<const std::string&>();
    return vnU8(vnJsonValueText(AElement));
}
