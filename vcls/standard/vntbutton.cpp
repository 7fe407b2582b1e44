// TButton: an Element UI button that posts "onclick" with its caption.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

// Gives the typed control or throws. Callers need no null test, and a wrong component stops the
// call before any output has been added.
TButton* button(TComponent* ACtrl)
{
    auto* control = qobject_cast<TButton*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntbutton: not a TButton");
    return control;
}

// The writer type is a template parameter because the same entries go out as data lines, as action
// text and as appended statements. A key added here reaches all three; the markup reads "cap"
// under the name __cap.
template <class TWriter>
void describe(const TButton* AButton, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clBtnFace;  // the default colour keeps Element UI's own button face
    options.PlainFontColor = clWindowText;
    AOut.Control(AButton, options);
    AOut.Text("cap", AButton->Caption());
}

} // namespace

namespace {
// One kept object answers both ways of asking: vnGetExtra takes its JSON form, vnAppendLines has
// it append its lines. Being a function-local static, it is built on first use, and C++ guarantees
// that happens once even with several threads.
const TVNKeptLines& keptExtra()
{
    // The same for every control of the class: built once.
    static const TVNKeptLines lines(QStringList{vnBaseStyleLine(),
                                                  QStringLiteral("<style>.vnbutton.el-button{padding:0 4px;white-space:nowrap;"
                                                                 "text-overflow:ellipsis;}</style>")});
    return lines;
}
} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    return keptExtra().Json();
}

// Shared by vnGetHead and vnAppendLines, so the JSON form and the appended form of the markup
// cannot drift apart.
static QStringList headLines(TComponent* ACtrl)
{
    TButton* control = button(ACtrl);
    const QString name = vnFullName(control);
    // With a full name of X this is the text this.X__cap, which the browser evaluates when an
    // event fires. The value posted is thus the caption the page holds at that moment.
    const QString caption = QLatin1String("this.") + name + QLatin1String("__cap");
    QString attrs = vnCommonAttrs(control, QStringLiteral("vnbutton"));
    attrs += QLatin1String(" :disabled=\"!") + name + QLatin1String("__ena\"");
    // Decided once, while the tag is built: type="primary" is fixed text in the markup and not
    // bound to a state entry as __ena is.
    if (control->Default())
        attrs += QLatin1String(" type=\"primary\"");
    attrs += QLatin1String(" @click=\"") + vnEventCall(control, caption, QStringLiteral("onclick")) + QLatin1Char('"');
    // Focus and blur are wired only when a handler is assigned, which spares a message to the
    // server each time the user tabs through a form without such handlers.
    if (control->OnEnter)
        attrs += QLatin1String(" @focus.native=\"") + vnEventCall(control, caption, QStringLiteral("onenter")) + QLatin1Char('"');
    if (control->OnExit)
        attrs += QLatin1String(" @blur.native=\"") + vnEventCall(control, caption, QStringLiteral("onexit")) + QLatin1Char('"');
    return QStringList({QLatin1String("<el-button") + attrs + QLatin1String(">{{") + name
                        + QLatin1String("__cap}}</el-button>")});
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    return vnLinesText(headLines(ACtrl));
}

// Adds to the lines given and does not clear them. vnGetData passes an empty vector, while
// vnAppendLines passes the caller's, which may already hold lines of other controls.
static void appendData(TComponent* ACtrl, std::vector<std::string>& lines)
{
    const TButton* control = button(ACtrl);
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    std::vector<std::string> lines;
    appendData(ACtrl, lines);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    // Goes through describe as the data does, so an update cannot name an entry that the first
    // data lacks.
    const TButton* control = button(ACtrl);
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
    const TButton* control = button(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TButton* control = button(ACtrl);
    // The server tests Enabled itself, because the page may still show the button as enabled when
    // the message is sent.
    if (control->Enabled())
        vnCommonEvent(control, vnReadEvent(AData));
    return QString();
}

// Does the work of vnGetExtra, vnGetHead and vnGetData without the JSON text in between: the lines
// go straight into the caller's vector. The result tells whether the part was handled here.
VORNA_EXPORT bool vnAppendLines(TComponent* ACtrl, TVNLinesPart APart, std::vector<std::string>& ALines)
{
    switch (APart) {
    case TVNLinesPart::Extra:
        keptExtra().AppendTo(ALines);
        return true;
    case TVNLinesPart::Head:
        vnAppendUtf8Lines(ALines, headLines(ACtrl));
        return true;
    case TVNLinesPart::Data:
        appendData(ACtrl, ALines);
        return true;
    // For any other part the vector is left as it was, and false tells the caller that nothing was
    // added.
    default:
        return false;
    }
}
