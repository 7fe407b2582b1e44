/*
 * Runs one call of a module's vnDirectInteraction export: the name is looked up in the apps
 * folder, the module loaded, the export called and its text copied before the module is released.
 * The three-argument vnCallDirect does the work and reports failures as outcomes, including
 * exceptions thrown by the module. vnDirectAnswerText turns such an answer into plain text, or
 * into an exception for the outcomes that have none.
 */
#include "vnDirectApi.h"

#include "vnGlobals.h"
#include "vnLog.h"
#include "vnModuleFiles.h"
#include "vnModuleRegistry.h"
#include "vorna/vnApp.h"

#include <QDir>

#include <exception>
#include <stdexcept>

namespace {

// Holds the module for exactly one call: released on every way out.
class TModuleLease
{
public:
    // A handle of 0 means the load failed; the destructor then has nothing to release.
    explicit TModuleLease(const QString& path) : handle(vnLoadModule(path)) {}
    ~TModuleLease()
    {
        if (handle)
            vnReleaseModule(handle);
    }
    // A copy would release the same handle twice.
    TModuleLease(const TModuleLease&) = delete;
    TModuleLease& operator=(const TModuleLease&) = delete;

    const quint64 handle;
};

} // namespace

QString vnNoLibraryText()
{
    return QStringLiteral("no library");
}

TVNDirectAnswer vnCallDirect(const QString& moduleName, const QString& argument,
                             const QString& jsonProbe)
{
    TVNDirectAnswer answer;
    const QString path = vnFindModuleFile(vnAppsFolder(), moduleName);
    if (path.isEmpty()) {
        answer.text = vnNoLibraryText();
        return answer;
    }

    TModuleLease module(path);
    const auto call = module.handle
        ? reinterpret_cast<TVNDirectInteraction>(vnModuleExport(module.handle, "vnDirectInteraction"))
        : nullptr;
    // A module that could not be loaded ends here too, with the same outcome as one without the
    // export.
    if (!call) {
        vnDebugMsg(QStringLiteral(" -> direct api: %1 has no vnDirectInteraction").arg(moduleName));
        answer.outcome = TVNDirectOutcome::NoExport;
        answer.text = vnNoLibraryText();
        return answer;
    }
    try {
        const char16_t* result = call(reinterpret_cast<const char16_t*>(argument.utf16()));
        // The text belongs to the module: copy it before the module goes.
        answer.text = result ? QString::fromUtf16(result) : QString();
        answer.outcome = TVNDirectOutcome::Answered;
    } catch (const std::exception& e) {
        vnDebugMsg(QStringLiteral(" -> direct api: %1 failed: %2")
                       .arg(moduleName, QString::fromLocal8Bit(e.what())));
        answer.outcome = TVNDirectOutcome::Failed;
    } catch (...) {
        vnDebugMsg(QStringLiteral(" -> direct api: %1 failed").arg(moduleName));
        answer.outcome = TVNDirectOutcome::Failed;
    }
    // The probe is searched as plain text, so "a=1&json=1" selects JSON. Only a successful answer
    // changes its content type.
    if (answer.outcome == TVNDirectOutcome::Answered && jsonProbe.contains(QLatin1String("json=1")))
        answer.contentType = QStringLiteral("application/json");
    return answer;
}

// Here the argument is its own probe: "json=1" inside it selects the content type and still
// reaches the module.
TVNDirectAnswer vnCallDirect(const QString& moduleName, const QString& argument)
{
    return vnCallDirect(moduleName, argument, argument);
}

QString vnDirectAnswerText(const TVNDirectAnswer& answer)
{
    switch (answer.outcome) {
    case TVNDirectOutcome::Answered:
        return answer.text;
    case TVNDirectOutcome::NoLibrary:
        return vnNoLibraryText();
    case TVNDirectOutcome::NoExport:
        throw std::runtime_error("the module has no vnDirectInteraction");
    case TVNDirectOutcome::Failed:
        // Leaves the switch for the throw below, which also catches a value outside the
        // enumeration.
        break;
    }
    throw std::runtime_error("the module failed");
}
