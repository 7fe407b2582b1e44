/*
 * Walks a tree of controls depth first and sorts the lines their renderer modules return into
 * page, data, mounted, methods and extra lists. RenderControl recurses through renderChildren
 * between a control's head and tail, so the HTML nests as the controls do, while a container's
 * script parts land after those of its children. Optional exports are tested with vnHasExport
 * first, because calling a missing one throws; head and data are called untested and are thus
 * required.
 */
#include "vnRenderWalk.h"

#include "vnComponents.h"
#include "vnRenderers.h"

#include "vnControls.h"

#include <algorithm>
#include <cstring>

namespace {

// True for an empty string too. Without the unsigned cast, UTF-8 bytes from 128 up could compare
// as negative and count as blank.
bool isBlank(std::string_view text)
{
    for (const char ch : text) {
        if (static_cast<unsigned char>(ch) > 32)
            return false;
    }
    return true;
}

void appendAll(TVNWalkLines::TLines& target, const TVNVclDLL& dll, TVNLinesExport which, TComponent* control)
{
    vnCallLinesUtf8(dll, which, control, target);
}

// Blank elements (only characters up to the blank) are left out.
void appendNonBlank(TVNWalkLines::TLines& target, const TVNVclDLL& dll, TVNLinesExport which, TComponent* control)
{
    // Only elements from this position on are filtered, so lines of earlier controls stay
    // untouched.
    const size_t had = target.size();
    vnCallLinesUtf8(dll, which, control, target);
    const auto blank = std::remove_if(target.begin() + std::ptrdiff_t(had), target.end(),
                                      [](const std::string& line) { return isBlank(line); });
    target.erase(blank, target.end());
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
    // Asked of windowed and other controls alike. Menus and timers follow the children, still
    // before the control's tail.
    if (vnHasProp(control, "WindowMenu"))
        RenderOwnedMenusAndTimers(control, lines);
}

} // namespace

void TVNWalkLines::AddExtra(std::string_view ALine)
{
    // Most lines come again exactly as before (every control of a class adds the same ones):
    // those need no case folding.
    std::string line;
    line.reserve(4 + ALine.size());
    line.append("    ", 4);
    line.append(ALine);
    // After "A.css", a first "a.css" passes this exact test but is dropped at the folded key; a
    // second "a.css" already stops here. The set holds its own copy, so the line can be moved into
    // Extra afterwards.
    if (!FExtraSeen.insert(line).second)
        return;
    QString key = QString::fromUtf8(line.data(), qsizetype(line.size())).toCaseFolded();
    if (FExtraKeys.contains(key))
        return;
    FExtraKeys.insert(std::move(key));
    Extra.push_back(std::move(line));
}

void RenderControl(TComponent* AControl, TVNWalkLines& ALines)
{
    if (!AControl)
        return;
    // Without a renderer the children are not visited either, so the whole branch is missing from
    // the page.
    const TVNVclDLL* dll = vnIsForm(AControl) ? vnFormRenderer() : vnFindRenderer(AControl);
    if (!dll)
        return;

    // Collected in a local list first, because each line must pass the duplicate test in AddExtra.
    if (vnHasExport(*dll, TVNLinesExport::Extra)) {
        TVNWalkLines::TLines extra;
        vnCallLinesUtf8(*dll, TVNLinesExport::Extra, AControl, extra);
        for (const std::string& line : extra)
            ALines.AddExtra(line);
    }
    appendAll(ALines.Page, *dll, TVNLinesExport::Head, AControl);

    try {
        renderChildren(AControl, ALines);
    } catch (...) {
        // The remaining children are skipped; the container itself is still completed.
    }

    if (vnHasExport(*dll, TVNLinesExport::Tail))
        appendAll(ALines.Page, *dll, TVNLinesExport::Tail, AControl);
    appendNonBlank(ALines.Data, *dll, TVNLinesExport::Data, AControl);
    if (vnHasExport(*dll, TVNLinesExport::Mounted))
        appendNonBlank(ALines.Mounted, *dll, TVNLinesExport::Mounted, AControl);
    if (vnHasExport(*dll, TVNLinesExport::Methods))
        appendNonBlank(ALines.Methods, *dll, TVNLinesExport::Methods, AControl);
}

void RenderMenu(TComponent* AMenu, TVNWalkLines& ALines)
{
    if (!AMenu)
        return;
    const TVNVclDLL* dll = vnFindRenderer(AMenu);
    if (!dll)
        return;
    // All three exports are called untested here: a main menu's module lacking one of them ends in
    // EVnRenderError.
    appendAll(ALines.Page, *dll, TVNLinesExport::Head, AMenu);
    appendAll(ALines.Page, *dll, TVNLinesExport::Tail, AMenu);
    appendNonBlank(ALines.Data, *dll, TVNLinesExport::Data, AMenu);
}

void RenderOwnedMenusAndTimers(TComponent* AOwner, TVNWalkLines& ALines)
{
    for (int i = 0; i < AOwner->ComponentCount(); ++i) {
        TComponent* component = AOwner->Components(i);
        if (!component)
            continue;
        // Compares the exact class name, so a class derived from TTimer or TMainMenu is not picked
        // up.
        const char* className = component->metaObject()->className();
        if (std::strcmp(className, "TMainMenu") == 0)
            RenderMenu(component, ALines);
        else if (std::strcmp(className, "TTimer") == 0 || std::strcmp(className, "TPopupMenu") == 0)
            // A popup menu has page markup (hidden until a right click) and methods, as a timer.
            RenderControl(component, ALines);
    }
}
