// TGroupBox: a framed box with its Caption set into the top edge of the frame. The children sit
// in the box by Left/Top from its top-left corner, as on the desktop; the frame is drawn behind
// them by a fieldset of its own, so the caption breaks the frame line whatever lies underneath.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

TGroupBox* groupBox(TComponent* ACtrl)
{
    auto* control = qobject_cast<TGroupBox*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntgroupbox: not a TGroupBox");
    return control;
}

template <class TWriter>
void describe(const TGroupBox* ABox, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clBtnFace;
    options.PlainFontColor = clWindowText;
    if (!ABox->Enabled())
        options.Extra = "pointer-events:none;";  // nothing inside takes input
    AOut.Control(ABox, options);
    AOut.Text("cap", ABox->Caption());
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    // The same for every control of the class: built once.
    static const QString lines = vnLinesText(QStringList{
        vnBaseStyleLine(),
        vnGroupFrameStyleLine()});
    return lines;
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TGroupBox* control = groupBox(ACtrl);
    const QString name = vnFullName(control);
    const QString caption = QLatin1String("this.") + name + QLatin1String("__cap");
    QString events;
    if (control->OnClick)
        events += QLatin1String(" @click=\"") + vnEventCall(control, caption, QStringLiteral("onclick")) + QLatin1Char('"');
    if (control->OnDblClick)
        events += QLatin1String(" @dblclick=\"") + vnEventCall(control, caption, QStringLiteral("ondblclick")) + QLatin1Char('"');
    return vnLinesText({QLatin1String("<div") + vnCommonAttrs(control, QStringLiteral("vngroupbox")) + events + QLatin1Char('>'),
                        QLatin1String("<fieldset class=\"vngroupframe\"><legend v-show=\"") + name
                            + QLatin1String("__cap!==''\">{{") + name + QLatin1String("__cap}}</legend></fieldset>")});
}

VORNA_EXPORT QString vnGetTail(TComponent*)
{
    static const QString lines = vnLinesText(QStringList{QStringLiteral("</div>")});
    return lines;
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TGroupBox* control = groupBox(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TGroupBox* control = groupBox(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

// describe reads the control's own state and its font in force, nothing else.
VORNA_EXPORT bool vnStatementsFollowStamps()
{
    return true;
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TGroupBox* control = groupBox(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TGroupBox* control = groupBox(ACtrl);
    if (control->Enabled())
        vnCommonEvent(control, vnReadEvent(AData));
    return QString();
}
