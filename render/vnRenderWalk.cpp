#include "vnRenderWalk.h"

#include "vnComponents.h"
#include "vnRenderers.h"

#include "vnControls.h"

#include <cstring>

namespace {

bool isBlank(const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() > 32)
            return false;
    }
    return true;
}

void appendAll(QStringList& target, const TJson& lines)
{
    for (const TJson& line : lines)
        target.append(vnLineText(line));
}

void appendNonBlank(QStringList& target, const TJson& lines)
{
    for (const TJson& line : lines) {
        QString text = vnLineText(line);
        if (!isBlank(text))
            target.append(std::move(text));
    }
}

void renderChildren(TComponent* control, TVNWalkLines& lines)
{
    if (vnIsWindowed(control)) {
        if (auto* container = qobject_cast<TWinControl*>(control)) {
            // By index: a module may change the list while it renders.
            for (int i = 0; i < container->ControlCount(); ++i)
                RenderControl(container->Controls(i), lines);
        }
    }
    if (vnHasProp(control, "WindowMenu"))
        RenderOwnedMenusAndTimers(control, lines);
}

} // namespace

void TVNWalkLines::AddExtra(const QString& ALine)
{
    QString line = QLatin1String("    ") + ALine;
    QString key = line.toCaseFolded();
    if (FExtraKeys.contains(key))
        return;
    FExtraKeys.insert(std::move(key));
    Extra.append(std::move(line));
}

void RenderControl(TComponent* AControl, TVNWalkLines& ALines)
{
    if (!AControl)
        return;
    const TVNVclDLL* dll = vnIsForm(AControl) ? vnFormRenderer() : vnFindRenderer(AControl);
    if (!dll)
        return;

    if (vnHasExport(*dll, TVNLinesExport::Extra)) {
        for (const TJson& line : vnCallLines(*dll, TVNLinesExport::Extra, AControl))
            ALines.AddExtra(vnLineText(line));
    }
    appendAll(ALines.Page, vnCallLines(*dll, TVNLinesExport::Head, AControl));

    try {
        renderChildren(AControl, ALines);
    } catch (...) {
        // The remaining children are skipped; the container itself is still completed.
    }

    if (vnHasExport(*dll, TVNLinesExport::Tail))
        appendAll(ALines.Page, vnCallLines(*dll, TVNLinesExport::Tail, AControl));
    appendNonBlank(ALines.Data, vnCallLines(*dll, TVNLinesExport::Data, AControl));
    if (vnHasExport(*dll, TVNLinesExport::Mounted))
        appendNonBlank(ALines.Mounted, vnCallLines(*dll, TVNLinesExport::Mounted, AControl));
    if (vnHasExport(*dll, TVNLinesExport::Methods))
        appendNonBlank(ALines.Methods, vnCallLines(*dll, TVNLinesExport::Methods, AControl));
}

void RenderMenu(TComponent* AMenu, TVNWalkLines& ALines)
{
    if (!AMenu)
        return;
    const TVNVclDLL* dll = vnFindRenderer(AMenu);
    if (!dll)
        return;
    appendAll(ALines.Page, vnCallLines(*dll, TVNLinesExport::Head, AMenu));
    appendAll(ALines.Page, vnCallLines(*dll, TVNLinesExport::Tail, AMenu));
    appendNonBlank(ALines.Data, vnCallLines(*dll, TVNLinesExport::Data, AMenu));
}

void RenderOwnedMenusAndTimers(TComponent* AOwner, TVNWalkLines& ALines)
{
    for (int i = 0; i < AOwner->ComponentCount(); ++i) {
        TComponent* component = AOwner->Components(i);
        if (!component)
            continue;
        const char* className = component->metaObject()->className();
        if (std::strcmp(className, "TMainMenu") == 0)
            RenderMenu(component, ALines);
        else if (std::strcmp(className, "TTimer") == 0 || std::strcmp(className, "TPopupMenu") == 0)
            // A popup menu has page markup (hidden until a right click) and methods, as a timer.
            RenderControl(component, ALines);
    }
}
