// TEdit: an Element UI input bound to the edit's text. The browser posts "onchange" when the
// user commits the text (Enter or leaving the field), "onenter"/"onexit" when the edit has those
// handlers.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

TEdit* edit(TComponent* ACtrl)
{
    auto* control = qobject_cast<TEdit*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntedit: not a TEdit");
    return control;
}

TVNState state(const TEdit* AEdit)
{
    TVNStyleOptions options;
    options.PlainColor = clWindow;
    TVNState entries = vnControlState(AEdit, options);
    entries << TVNStateEntry{vnKey(AEdit, "val"), vnJsText(AEdit->Text())}
            << TVNStateEntry{vnKey(AEdit, "ro"), vnJsBool(AEdit->ReadOnly())}
            << TVNStateEntry{vnKey(AEdit, "tip"), vnJsText(AEdit->TextHint())};
    return entries;
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    return vnLinesText({vnBaseStyleLine(),
                        QStringLiteral("<style>.vnedit .el-input__inner{height:100%;line-height:normal;"
                                       "padding:0 4px;border-radius:2px;}</style>")});
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TEdit* control = edit(ACtrl);
    QString attrs = vnCommonAttrs(control, QStringLiteral("vnedit"));
    if (!control->PasswordChar().isNull())
        attrs += QLatin1String(" type=\"password\"");
    attrs += vnTextInputAttrs(control);
    return vnLinesText({QLatin1String("<el-input") + attrs + QLatin1String("></el-input>")});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    return vnDataText(state(edit(ACtrl)));
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    return vnActionText(state(edit(ACtrl)));
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, std::vector<std::string>& ALines)
{
    vnAppendActionLines(state(edit(ACtrl)), ALines);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    vnTextInputEvent(edit(ACtrl), AData);
    return QString();
}
