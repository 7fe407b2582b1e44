#include "vnRenderers.h"

#include "vnComponents.h"
#include "vnLog.h"

#include "vnClasses.h"
#include "vnControls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMetaProperty>

#include <dlfcn.h>
#include <cstring>
#include <exception>
#include <unordered_map>

// Position matters: gVclIndex and the class cache refer to entries by index.
std::vector<TVNVclDLL> gVclDlls;
// Rises on each unload and on each load that finds files, so a successful vnLoadRenderers adds
// two, as it unloads first. A changed value means that earlier pointers into gVclDlls no longer
// hold.
int gVclTableLoads = 0;
// Unset while no table is loaded, which makes lookups by name or component answer "not found".
std::optional<QHash<QString, int>> gVclIndex;

namespace {

// What the module choice needs to know about one class, worked out once. Entries are keyed by
// the class's meta-object; the class name is kept to notice a meta-object address reused by
// another class after its module was unloaded.
struct TClassRenderers
{
    // An own copy of the characters, so comparing it does not depend on the module that supplied
    // the name.
    QByteArray ClassName;
    QString PlainName;            // "vntform.dll" for forms, else "vn" + class + ".dll"
    int PlainIndex = -1;          // position in gVclDlls, -1 when absent
    int HelpKeywordProp = -1;     // property index of HelpKeyword; -1 for forms and classes without it
    bool ControlsHelpKeyword = false;  // that property is TControl's own: read without the meta-object
    QHash<QString, int> Variants; // HelpKeyword -> position, -1 when absent
};

// Variant names come from applications; stop remembering new ones past this many per class.
constexpr int kMaxVariantsPerClass = 64;

// References to elements of an unordered_map survive later insertions, which classRenderers relies
// on when it returns one.
std::unordered_map<const QMetaObject*, TClassRenderers>& classCache()
{
    static std::unordered_map<const QMetaObject*, TClassRenderers> cache;
    return cache;
}

// The keys are lower-case file names, so the name must be passed in lower case. Gives -1 both for
// an unknown name and with no table loaded.
int indexOf(const QString& dllName)
{
    if (!gVclIndex)
        return -1;
    return gVclIndex->value(dllName, -1);
}

// TButton gives "vntbutton.dll".
QString plainName(const char* className)
{
    return (QLatin1String("vn") + QLatin1String(className) + QLatin1String(".dll")).toLower();
}

// TButton with the keyword "Round" gives "vntbutton__round.dll". Lowering the whole name makes the
// keyword's letter case irrelevant to the choice of module.
QString variantName(const char* className, const QString& helpKeyword)
{
    return (QLatin1String("vn") + QLatin1String(className) + QLatin1String("__") + helpKeyword
            + QLatin1String(".dll")).toLower();
}

// Returns the cached entry when address and class name both match. Otherwise it builds a new one
// and overwrites the slot, which also discards the variants remembered for a class that had the
// same address before.
TClassRenderers& classRenderers(const QMetaObject* mo)
{
    auto& cache = classCache();
    auto it = cache.find(mo);
    if (it != cache.end() && std::strcmp(it->second.ClassName.constData(), mo->className()) == 0)
        return it->second;

    TClassRenderers info;
    info.ClassName = mo->className();
    info.PlainName = plainName(mo->className());
    try {
        // For forms HelpKeywordProp stays -1, so a keyword on a form does not select a variant.
        if (vnClassHasProp(mo, "FormStyle"))
            info.PlainName = QLatin1String(kVnFormRenderer);
        else
            info.HelpKeywordProp = mo->indexOfProperty("HelpKeyword");
        // A class that declares HelpKeyword anew has the name at another index.
        info.ControlsHelpKeyword = info.HelpKeywordProp >= 0 && mo->inherits(&TControl::staticMetaObject)
            && info.HelpKeywordProp == TControl::staticMetaObject.indexOfProperty("HelpKeyword");
    } catch (...) {
        // The class then counts as having no keyword and is served by the name worked out so far.
        info.HelpKeywordProp = -1;
    }
    // An absent module is remembered as -1 too, so repeated lookups for a class without a renderer
    // stay cheap.
    info.PlainIndex = indexOf(info.PlainName);
    TClassRenderers& slot = cache[mo];
    slot = std::move(info);
    return slot;
}

// The HelpKeyword of a component whose class publishes it; empty when reading fails.
QString helpKeyword(const TComponent* component, int propIndex)
{
    try {
        return component->metaObject()->property(propIndex).read(component).toString();
    } catch (...) {
        return QString();
    }
}

int rendererIndex(const TComponent* component)
{
    if (!gVclIndex || !component)
        return -1;
    TClassRenderers& info = classRenderers(component->metaObject());
    if (info.HelpKeywordProp < 0)
        return info.PlainIndex;
    const QString keyword = info.ControlsHelpKeyword ? static_cast<const TControl*>(component)->HelpKeyword()
                                                     : helpKeyword(component, info.HelpKeywordProp);
    if (keyword.isEmpty())
        return info.PlainIndex;
    auto it = info.Variants.constFind(keyword);
    if (it != info.Variants.constEnd())
        return it.value();
    const int index = indexOf(variantName(info.ClassName.constData(), keyword));
    // The key is a copy of its own: the text may be a literal of the application's module
    // (QStringLiteral points into it), which is gone once the module is unloaded.
    if (info.Variants.size() < kMaxVariantsPerClass)
        info.Variants.insert(QString(keyword.constData(), keyword.size()), index);
    return index;
}

// dlsym gives null for a name the module does not export, and the null field is what vnHasExport
// and the call functions test.
template <typename Fn>
Fn lookUp(void* handle, const char* name)
{
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

// An entry comes back even when loading fails, holding little more than its name, so that position
// i in the table still belongs to file i.
TVNVclDLL loadModule(const QFileInfo& file)
{
    TVNVclDLL entry;
    entry.DllName = file.fileName().toLower();
    // RTLD_NOW resolves all functions at once, so an unresolved one fails here and not in the
    // middle of a page. RTLD_LOCAL keeps the equally named exports of the modules from being used
    // to resolve each other's symbols.
    void* handle = dlopen(QFile::encodeName(file.absoluteFilePath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read and may return null, hence the single call and the
        // test below.
        const char* why = dlerror();
        vnDebugMsg(QStringLiteral("Renderer not loaded: ") + file.fileName() + QStringLiteral(" ")
                   + QString::fromLocal8Bit(why ? why : ""));
        return entry;
    }
    entry.Inst = reinterpret_cast<quint64>(handle);
    entry.GetExtra = lookUp<TVNGetExtra>(handle, kVnGetExtra);
    entry.GetEvent = lookUp<TVNGetEvent>(handle, kVnGetEvent);
    entry.GetHead = lookUp<TVNGetHead>(handle, kVnGetHead);
    entry.GetTail = lookUp<TVNGetTail>(handle, kVnGetTail);
    entry.GetData = lookUp<TVNGetData>(handle, kVnGetData);
    entry.GetMount = lookUp<TVNGetMounted>(handle, kVnGetMounted);
    entry.GetAction = lookUp<TVNGetAction>(handle, kVnGetAction);
    entry.AppendAction = lookUp<TVNAppendAction>(handle, kVnAppendAction);
    entry.AppendLines = lookUp<TVNAppendLines>(handle, kVnAppendLines);
    // This export is optional and is asked once, at load; the answer is kept in the entry. If it
    // throws, the module counts as not following stamps.
    if (auto follows = lookUp<TVNStatementsFollowStamps>(handle, kVnStatementsFollowStamps)) {
        try {
            entry.FollowsStamps = follows();
        } catch (...) {
            entry.FollowsStamps = false;
        }
    }
    entry.GetMethods = lookUp<TVNGetMethods>(handle, kVnGetMethods);
    return entry;
}

} // namespace

int vnLoadRenderers(const QString& vclsDir, const TVNRendererProgress& progress)
{
    // Done before the folder is read, so a folder without modules leaves no table at all rather
    // than the old one.
    vnUnloadRenderers();

    // Names compare without regard to case, as the desktop's folder scan does.
    QFileInfoList files;
    const QFileInfoList entries = QDir(vclsDir).entryInfoList(QDir::Files | QDir::Hidden,
                                                              QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : entries) {
        if (file.fileName().endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
            files.append(file);
    }
    if (files.isEmpty())
        return 0;

    ++gVclTableLoads;
    gVclDlls.reserve(files.size());
    gVclIndex.emplace();
    gVclIndex->reserve(files.size());
    for (int i = 0; i < files.size(); ++i) {
        gVclDlls.push_back(loadModule(files.at(i)));
        // Two files whose names differ only in case: the first one found serves.
        if (!gVclIndex->contains(gVclDlls.back().DllName))
            gVclIndex->insert(gVclDlls.back().DllName, i);
        // Reported after the module was tried, with a zero-based position: three files give 0, 1
        // and 2, each with a total of 3.
        if (progress)
            progress(i, int(files.size()));
    }
    // Counts the files found, including those that could not be loaded.
    return int(files.size());
}

void vnUnloadRenderers()
{
    // Cleared first, since its entries hold table positions and are keyed by meta-objects that may
    // live in the modules closed next.
    classCache().clear();
    // Modules are closed in the reverse of their loading order; entries whose load failed have no
    // handle to close.
    for (auto it = gVclDlls.rbegin(); it != gVclDlls.rend(); ++it) {
        if (it->Inst != 0)
            dlclose(reinterpret_cast<void*>(it->Inst));
    }
    gVclDlls.clear();
    gVclIndex.reset();
    ++gVclTableLoads;
}

// Works out the name from the class and keyword alone, without table or cache, so it also names a
// module that is not loaded. When inspecting the class throws, the plain name is returned.
QString vnRendererName(const TComponent* AComponent)
{
    if (!AComponent)
        return QString();
    const QMetaObject* mo = AComponent->metaObject();
    try {
        if (vnClassHasProp(mo, "FormStyle"))
            return QLatin1String(kVnFormRenderer);
        const int prop = mo->indexOfProperty("HelpKeyword");
        if (prop >= 0) {
            const QString keyword = helpKeyword(AComponent, prop);
            if (!keyword.isEmpty())
                return variantName(mo->className(), keyword);
        }
    } catch (...) {
    }
    return plainName(mo->className());
}

// Expects the lower-case file name, extension included.
const TVNVclDLL* vnFindRendererByName(const QString& ADllName)
{
    const int index = indexOf(ADllName);
    return index >= 0 ? &gVclDlls[size_t(index)] : nullptr;
}

const TVNVclDLL* vnFindRenderer(const TComponent* AComponent)
{
    const int index = rendererIndex(AComponent);
    return index >= 0 ? &gVclDlls[size_t(index)] : nullptr;
}

const TVNVclDLL* vnFormRenderer()
{
    // Built once, as this lookup runs for each form rendered.
    static const QString formModule = QLatin1String(kVnFormRenderer);
    return vnFindRendererByName(formModule);
}

// --- calling a module's exports ---

namespace {

struct TExportInfo
{
    TVNGetText TVNVclDLL::*Field;
    const char* Name;
};

const TExportInfo& exportInfo(TVNLinesExport which)
{
    // The enum value is the row number, so a new TVNLinesExport value needs its row at the same
    // position.
    static const TExportInfo table[] = {
        {&TVNVclDLL::GetExtra, kVnGetExtra},   {&TVNVclDLL::GetHead, kVnGetHead},
        {&TVNVclDLL::GetTail, kVnGetTail},     {&TVNVclDLL::GetData, kVnGetData},
        {&TVNVclDLL::GetMount, kVnGetMounted}, {&TVNVclDLL::GetMethods, kVnGetMethods},
        {&TVNVclDLL::GetAction, kVnGetAction},
    };
    return table[static_cast<int>(which)];
}

[[noreturn]] void raise(const TVNVclDLL& dll, const char* exportName, const std::string& what)
{
    throw EVnRenderError(vnU8(dll.DllName) + " " + exportName + ": " + what);
}

// Runs module code and turns whatever it throws into EVnRenderError.
template <typename Call>
auto guarded(const TVNVclDLL& dll, const char* exportName, Call&& call)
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
    // Only the module call is guarded. Text that does not parse or is no array is not an error and
    // gives an empty array.
    const QString text = guarded(ADll, info.Name, [&] { return fn(ACtrl); });
    if (text.isEmpty())
        return TJson::array();
    const QByteArray utf8 = text.toUtf8();
    TJson lines;
    if (!vnParseJson(std::string_view(utf8.constData(), size_t(utf8.size())), lines, nullptr, kVnJsonDocMaxDepth)
        || !lines.is_array())
        return TJson::array();
    return lines;
}

// Adds a control's action statements to ALines, either all of them or, when the module fails, none
// before the exception leaves.
void vnCallAction(const TVNVclDLL& ADll, TComponent* ACtrl, TVNStatements& ALines)
{
    if (ADll.AppendAction) {
        const size_t had = ALines.Size();
        try {
            ADll.AppendAction(ACtrl, ALines);
        } catch (const std::exception& e) {
            ALines.Truncate(had);  // what a failed call appended is not the control's state
            raise(ADll, kVnAppendAction, e.what());
        } catch (...) {
            ALines.Truncate(had);
            raise(ADll, kVnAppendAction, "unknown error");
        }
        return;
    }
    // vnCallLines finishes the call and the parsing before the first line is added, so a failure
    // there needs no truncation.
    for (const TJson& line : vnCallLines(ADll, TVNLinesExport::Action, ACtrl))
        ALines.Add() = vnLineUtf8(line);
}

void vnCallLinesUtf8(const TVNVclDLL& ADll, TVNLinesExport AWhich, TComponent* ACtrl,
                     std::vector<std::string>& ALines)
{
    const TExportInfo& info = exportInfo(AWhich);
    // Action has its own appending export, used by vnCallAction. Testing the part's own pointer as
    // well sends a missing export on to vnCallLines, which raises the "not exported" error.
    if (ADll.AppendLines && AWhich != TVNLinesExport::Action && ADll.*(info.Field)) {
        // The two enumerations list the parts in the same order.
        const auto part = static_cast<TVNLinesPart>(static_cast<int>(AWhich));
        // Everything up to this size belongs to earlier calls and must survive a failure: with 10
        // lines present and 3 appended before a throw, the list goes back to 10.
        const size_t had = ALines.size();
        bool appended = false;
        try {
            appended = ADll.AppendLines(ACtrl, part, ALines);
        } catch (const std::exception& e) {
            ALines.resize(had);
            raise(ADll, kVnAppendLines, e.what());
        } catch (...) {
            ALines.resize(had);
            raise(ADll, kVnAppendLines, "unknown error");
        }
        if (appended)
            return;
        // The module declined this part, so anything it added is removed before the JSON export
        // supplies the lines; otherwise they could appear twice.
        ALines.resize(had);
    }
    for (const TJson& line : vnCallLines(ADll, AWhich, ACtrl))
        ALines.push_back(vnLineUtf8(line));
}

QString vnCallEvent(const TVNVclDLL& ADll, TComponent* ACtrl, const QString& AData)
{
    if (!ADll.GetEvent)
        raise(ADll, kVnGetEvent, "not exported");
    // The result is not parsed or checked; only exceptions are translated.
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
