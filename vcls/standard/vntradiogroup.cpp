// TRadioGroup: a group box (the frame of vntgroupbox.dll) holding an Element UI radio group, one
// radio per line of Items in Columns columns, bound to ItemIndex. Picking a radio posts "onclick"
// with its index; the server sets ItemIndex and fires OnClick. An index that names no item (or
// is no number) changes nothing and sends the state again.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

TRadioGroup* radioGroup(TComponent* ACtrl)
{
    auto* control = qobject_cast<TRadioGroup*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntradiogroup: not a TRadioGroup");
    return control;
}

template <class TWriter>
void describe(const TRadioGroup* AGroup, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clBtnFace;
    options.PlainFontColor = clWindowText;
    options.Extra = "--vncols:" + std::to_string(AGroup->Columns()) + ";";
    AOut.Control(AGroup, options);
    AOut.Text("cap", AGroup->Caption());
    AOut.TextArray("items", AGroup->Items());
    AOut.Int("idx", AGroup->ItemIndex());
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    // The same for every control of the class: built once. The frame is the group box's.
    static const QString lines = vnLinesText(QStringList{
        vnBaseStyleLine(),
        vnGroupFrameStyleLine(),
        QStringLiteral("<style>.vnradiogroup>.el-radio-group{position:absolute;left:10px;top:18px;right:8px;"
                       "bottom:4px;display:grid;grid-template-columns:repeat(var(--vncols),1fr);align-content:space-evenly;"
                       "font:inherit;}.vnradiogroup .el-radio{margin-right:0;overflow:hidden;}"
                       ".vnradiogroup .el-radio__label{color:inherit;font-size:inherit;font-family:inherit;"
                       "padding-left:6px;}</style>")});
    return lines;
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TRadioGroup* control = radioGroup(ACtrl);
    const QString name = vnFullName(control);
    return vnLinesText(
        {QLatin1String("<div") + vnCommonAttrs(control, QStringLiteral("vnradiogroup")) + QLatin1Char('>'),
         QLatin1String("<fieldset class=\"vngroupframe\"><legend v-show=\"") + name + QLatin1String("__cap!==''\">{{")
             + name + QLatin1String("__cap}}</legend></fieldset>"),
         QLatin1String("<el-radio-group v-model=\"") + name + QLatin1String("__idx\" :disabled=\"!") + name
             + QLatin1String("__ena\" @change=\"")
             + vnEventCall(control, QLatin1String("this.") + name + QLatin1String("__idx"), QStringLiteral("onclick"))
             + QLatin1String("\"><el-radio v-for=\"(vnitem, vnindex) in ") + name
             + QLatin1String("__items\" :key=\"vnindex\" :label=\"vnindex\">{{vnitem}}</el-radio></el-radio-group>")});
}

VORNA_EXPORT QString vnGetTail(TComponent*)
{
    static const QString lines = vnLinesText(QStringList{QStringLiteral("</div>")});
    return lines;
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TRadioGroup* control = radioGroup(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TRadioGroup* control = radioGroup(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TRadioGroup* control = radioGroup(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TRadioGroup* control = radioGroup(ACtrl);
    if (!control->Enabled())
        return QString();
    const TVNEventMessage message = vnReadEvent(AData);
    if (message.Event != QLatin1String("onclick") && message.Event != QLatin1String("onchange")) {
        vnCommonEvent(control, message);
        return QString();
    }
    int index = -1;
    if (!vnReadInt(message.Value, index) || index < 0 || index >= control->Items().size()) {
        vnRefuseEvent(control, QStringLiteral("item \"%1\" is not one of the %2 items")
                                   .arg(message.Value.left(40))
                                   .arg(control->Items().size()));
        return QString();
    }
    if (index == control->ItemIndex())
        return QString();  // the checked radio again: nothing changed
    control->SetItemIndex(index);
    control->Click();
    return QString();
}
