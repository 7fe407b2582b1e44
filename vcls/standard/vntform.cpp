// Forms. The page's own form is framed by the server; this module renders a form embedded in a
// container of the page (a sub-form with a Parent) and applies the events addressed to a form:
// clicks, and the upload events "onstartdock" (OnStartDock) and "onenddock" (OnEndDock).
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

TCustomForm* form(TComponent* ACtrl)
{
    auto* component = qobject_cast<TCustomForm*>(ACtrl);
    if (!component)
        throw std::invalid_argument("vntform: not a form");
    return component;
}

// The embedded form's frame keys Name__top/__wid/__hei are also written by the server's own
// state statements for every form; they are declared here so the page can react to them.
void addFrameEntries(const TCustomForm* AForm, TVNStateWriter& AOut)
{
    // The name as the form has it (not lower-cased), as the server's statements write it.
    const std::string name = vnU8(AForm->Name());
    const auto entry = [&](const char* suffix, int value) {
        AOut.Entry(name + suffix, "\"" + std::to_string(value) + "px\"");
    };
    entry("__top", AForm->Top());
    entry("__wid", AForm->ClientWidth());
    entry("__hei", AForm->ClientHeight());
}

template <class TWriter>
void describe(const TCustomForm* AForm, TWriter& AOut)
{
    TVNStyleOptions options;
    if (AForm->VertScrollBar().Visible)
        options.Extra = "overflow-y:auto;";
    AOut.Control(AForm, options);
}

} // namespace

namespace {
const TVNKeptLines& keptExtra()
{
    // The same for every control of the class: built once.
    static const TVNKeptLines lines(QStringList{vnBaseStyleLine()});
    return lines;
}
} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    return keptExtra().Json();
}

static QStringList headLines(TComponent* ACtrl)
{
    TCustomForm* component = form(ACtrl);
    const QString name = vnFullName(component);
    QString events;
    if (component->OnClick)
        events += QLatin1String(" @click=\"")
                  + vnEventCall(component, QLatin1String("this.") + name + QLatin1String("__vis"), QStringLiteral("onclick"))
                  + QLatin1Char('"');
    return QStringList({QLatin1String("<div") + vnCommonAttrs(component, QStringLiteral("vnform")) + events + QLatin1Char('>')});
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    return vnLinesText(headLines(ACtrl));
}

namespace {
const TVNKeptLines& keptTail()
{
    // The same for every control of the class: built once.
    static const TVNKeptLines lines(QStringList{QStringLiteral("</div>")});
    return lines;
}
} // namespace

VORNA_EXPORT QString vnGetTail(TComponent*)
{
    return keptTail().Json();
}

static void appendData(TComponent* ACtrl, std::vector<std::string>& lines)
{
    const TCustomForm* component = form(ACtrl);
    TVNStateWriter out(component, lines, TVNStateWriter::TShape::DataEntries);
    addFrameEntries(component, out);
    describe(component, out);
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    std::vector<std::string> lines;
    appendData(ACtrl, lines);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TCustomForm* component = form(ACtrl);
    TVNStateText out(component);
    describe(component, out);
    return vnActionText(out.State());
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TCustomForm* component = form(ACtrl);
    TVNStateWriter out(component, AStatements);
    describe(component, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TCustomForm* component = form(ACtrl);
    const TVNEventMessage message = vnReadEvent(AData);
    if (message.Event == QLatin1String("onstartdock")) {
        if (component->OnStartDock) {
            TDragDockObject* dragObject = nullptr;
            component->OnStartDock(nullptr, dragObject);
        }
        return QString();
    }
    if (message.Event == QLatin1String("onenddock")) {
        if (component->OnEndDock)
            component->OnEndDock(component, nullptr, 0, 0);
        return QString();
    }
    vnCommonEvent(component, message);
    return QString();
}

VORNA_EXPORT bool vnAppendLines(TComponent* ACtrl, TVNLinesPart APart, std::vector<std::string>& ALines)
{
    switch (APart) {
    case TVNLinesPart::Extra:
        keptExtra().AppendTo(ALines);
        return true;
    case TVNLinesPart::Head:
        vnAppendUtf8Lines(ALines, headLines(ACtrl));
        return true;
    case TVNLinesPart::Tail:
        keptTail().AppendTo(ALines);
        return true;
    case TVNLinesPart::Data:
        appendData(ACtrl, ALines);
        return true;
    default:
        return false;
    }
}
