// TBitBtn: an Element UI button with the icon of its Kind in front of the caption (accelerator
// ampersands taken out: "&Yes" shows "Yes", "&&" one "&"). A click posts "onclick"; the server
// runs Click(), which fires OnClick. ModalResult stays with the control for the application.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

// Entry points that work on a component pass it through here first, so the code after it can use
// the pointer without a test. qobject_cast yields null for a null pointer as well as for another
// class, so both cases end in the exception.
TBitBtn* bitBtn(TComponent* ACtrl)
{
    auto* control = qobject_cast<TBitBtn*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntbitbtn: not a TBitBtn");
    return control;
}

// A kind outside the list falls to the default and gives an empty icon name. The results are
// string literals, so the pointer stays valid for the whole run and nobody frees it.
const char* kindIcon(TBitBtnKind AKind)
{
    switch (AKind) {
    case bkOK: return "el-icon-check";
    case bkCancel: return "el-icon-close";
    case bkHelp: return "el-icon-question";
    case bkYes: return "el-icon-circle-check";
    case bkNo: return "el-icon-circle-close";
    case bkClose: return "el-icon-switch-button";
    case bkAbort: return "el-icon-remove-outline";
    case bkRetry: return "el-icon-refresh-right";
    case bkIgnore: return "el-icon-d-arrow-right";
    case bkAll: return "el-icon-finished";
    default: return "";
    }
}

// The caption as the desktop shows it: "&x" is x, "&&" is "&".
QString shownCaption(const QString& ACaption)
{
    QString shown;
    shown.reserve(ACaption.size());
    for (qsizetype i = 0; i < ACaption.size(); ++i) {
        // An ampersand always uses up the character after it. In "&Yes" the index moves on to "Y",
        // which is added, and the loop goes on with "e". In "A&&B" the first "&" adds one "&", the
        // index moves to the second, and "B" follows as plain text.
        if (ACaption.at(i) == QLatin1Char('&')) {
            if (i + 1 < ACaption.size() && ACaption.at(i + 1) == QLatin1Char('&'))
                shown += QLatin1Char('&');
            ++i;
            // The bound covers a caption that ends in a single "&": the index is then equal to the
            // size, nothing is read and the "&" is dropped. The second test keeps a pair from
            // adding its other "&" too.
            if (i < ACaption.size() && ACaption.at(i) != QLatin1Char('&'))
                shown += ACaption.at(i);
            continue;
        }
        shown += ACaption.at(i);
    }
    return shown;
}

// One template serves the initial data, the action text and the appended statements, so the three
// carry the same entries. The keys "cap" and "icon" have to match the __cap and __icon names that
// vnGetHead writes into the markup.
template <class TWriter>
void describe(const TBitBtn* AButton, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clBtnFace;
    options.PlainFontColor = clWindowText;
    AOut.Control(AButton, options);
    AOut.Text("cap", shownCaption(AButton->Caption()));
    AOut.TextUtf8("icon", kindIcon(AButton->Kind()));
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    // Built on the first call and kept, since the style lines are the same for each button. The
    // component is not looked at, so this call does not go through bitBtn.
    static const QString lines = vnLinesText(QStringList{
        vnBaseStyleLine(),
        QStringLiteral("<style>.vnbitbtn.el-button{padding:0 4px;white-space:nowrap;text-overflow:ellipsis;}"
                       ".vnbitbtn.el-button [class*=el-icon-]+span{margin-left:4px;}</style>")});
    return lines;
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TBitBtn* control = bitBtn(ACtrl);
    const QString name = vnFullName(control);
    // This is an expression for the browser, not the caption itself: the text is read from the
    // page's state when the event fires.
    const QString caption = QLatin1String("this.") + name + QLatin1String("__cap");
    QString attrs = vnCommonAttrs(control, QStringLiteral("vnbitbtn"));
    attrs += QLatin1String(" :icon=\"") + name + QLatin1String("__icon\" :disabled=\"!") + name + QLatin1String("__ena\"");
    // Default, OnEnter and OnExit are read while the tag is being built, and describe does not
    // write them itself. The markup therefore shows how they stood at this call.
    if (control->Default())
        attrs += QLatin1String(" type=\"primary\"");
    attrs += QLatin1String(" @click=\"") + vnEventCall(control, caption, QStringLiteral("onclick")) + QLatin1Char('"');
    // The .native modifier listens on the button's root DOM element, because focus and blur are
    // not events that el-button emits itself.
    if (control->OnEnter)
        attrs += QLatin1String(" @focus.native=\"") + vnEventCall(control, caption, QStringLiteral("onenter")) + QLatin1Char('"');
    if (control->OnExit)
        attrs += QLatin1String(" @blur.native=\"") + vnEventCall(control, caption, QStringLiteral("onexit")) + QLatin1Char('"');
    // The caption is a Vue interpolation, so a new __cap value changes the button without new
    // markup, and Vue inserts it as text, not as HTML.
    return vnLinesText({QLatin1String("<el-button") + attrs + QLatin1String(">{{") + name
                        + QLatin1String("__cap}}</el-button>")});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TBitBtn* control = bitBtn(ACtrl);
    std::vector<std::string> lines;
    // describe fills the lines through this writer, so vnLinesText must come after it.
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TBitBtn* control = bitBtn(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

// describe reads the control's own state and its font in force, nothing else.
VORNA_EXPORT bool vnStatementsFollowStamps()
{
    return true;
}

// Adds to the statements the caller is collecting, where vnGetAction wraps the same entries in a
// text of its own.
VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TBitBtn* control = bitBtn(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TBitBtn* control = bitBtn(ACtrl);
    // For a disabled button the message is not even parsed, so a click that was already on its way
    // when the button was disabled runs no handler. The reply is empty in both cases.
    if (control->Enabled())
        vnCommonEvent(control, vnReadEvent(AData));
    return QString();
}
