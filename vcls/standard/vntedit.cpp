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
    const QString name = vnFullName(control);
    const QString value = QLatin1String("this.") + name + QLatin1String("__val");
    QString attrs = vnCommonAttrs(control, QStringLiteral("vnedit"));
    attrs += QLatin1String(" v-model=\"") + name + QLatin1String("__val\" :disabled=\"!") + name
             + QLatin1String("__ena\" :readonly=\"") + name + QLatin1String("__ro\" :placeholder=\"") + name
             + QLatin1String("__tip\"");
    if (!control->PasswordChar().isNull())
        attrs += QLatin1String(" type=\"password\"");
    if (control->MaxLength() > 0)
        attrs += QLatin1String(" :maxlength=\"") + QString::number(control->MaxLength()) + QLatin1Char('"');
    attrs += QLatin1String(" @change=\"") + vnEventCall(control, value, QStringLiteral("onchange")) + QLatin1Char('"');
    if (control->OnEnter)
        attrs += QLatin1String(" @focus=\"") + vnEventCall(control, value, QStringLiteral("onenter")) + QLatin1Char('"');
    if (control->OnExit)
        attrs += QLatin1String(" @blur=\"") + vnEventCall(control, value, QStringLiteral("onexit")) + QLatin1Char('"');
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

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TEdit* control = edit(ACtrl);
    if (!control->Enabled())
        return QString();
    const TVNEventMessage message = vnReadEvent(AData);
    if (message.Event == QLatin1String("onchange")) {
        // A read-only edit keeps its text; typing is limited to MaxLength as on the desktop.
        if (!control->ReadOnly()) {
            QString text = message.Value;
            if (control->MaxLength() > 0 && text.size() > control->MaxLength())
                text.truncate(control->MaxLength());
            control->SetText(text);  // fires OnChange when the text changes
        }
        return QString();
    }
    vnCommonEvent(control, message);
    return QString();
}
