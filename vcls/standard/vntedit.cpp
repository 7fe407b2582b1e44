// TEdit: an Element UI input bound to the edit's text. The browser posts "onchange" when the
// user commits the text (Enter or leaving the field), "onenter"/"onexit" when the edit has those
// handlers.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

// Turns the component into a TEdit or throws, so the functions below need no test of their own.
TEdit* edit(TComponent* ACtrl)
{
    auto* control = qobject_cast<TEdit*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntedit: not a TEdit");
    return control;
}

// Writes the text, the read-only flag and the hint through whichever writer the caller chose.
// Data, action text and statements therefore agree on the keys "val", "ro" and "tip".
template <class TWriter>
void describe(const TEdit* AEdit, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clWindow;
    AOut.Control(AEdit, options);
    AOut.Text("val", AEdit->Text());
    AOut.Bool("ro", AEdit->ReadOnly());
    AOut.Text("tip", AEdit->TextHint());
}

} // namespace

namespace {
// Kept as one object because it is needed both as JSON for vnGetExtra and as plain lines for
// vnAppendLines.
const TVNKeptLines& keptExtra()
{
    // The same for every control of the class: built once.
    static const TVNKeptLines lines(QStringList{vnBaseStyleLine(),
                                                  QStringLiteral("<style>.vnedit .el-input__inner{height:100%;line-height:normal;"
                                                                 "padding:0 4px;border-radius:2px;}</style>")});
    return lines;
}
} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    return keptExtra().Json();
}

// Both routes to the markup, vnGetHead and vnAppendLines, call this, so they give the same line.
static QStringList headLines(TComponent* ACtrl)
{
    TEdit* control = edit(ACtrl);
    QString attrs = vnCommonAttrs(control, QStringLiteral("vnedit"));
    // A null character means a plain input. Any other character, "*" or "#" alike, just switches
    // the type to password; the character itself is not put into the tag, and the browser draws
    // its own mask.
    if (!control->PasswordChar().isNull())
        attrs += QLatin1String(" type=\"password\"");
    // The attributes that bind the text and post its events come from this shared helper, the
    // partner of vnTextInputEvent in vnGetEvent.
    attrs += vnTextInputAttrs(control);
    return QStringList({QLatin1String("<el-input") + attrs + QLatin1String("></el-input>")});
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    return vnLinesText(headLines(ACtrl));
}

// Appends without clearing, which lets vnAppendLines use it on a vector that is already partly
// filled.
static void appendData(TComponent* ACtrl, std::vector<std::string>& lines)
{
    const TEdit* control = edit(ACtrl);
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
    // Reads the control through a const pointer: asking for the action text is not meant to alter
    // the edit.
    const TEdit* control = edit(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

// describe reads the control's own state and its font in force, nothing else.
VORNA_EXPORT bool vnStatementsFollowStamps()
{
    return true;
}

// Lets the caller gather the statements of several controls in one list.
VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TEdit* control = edit(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    // The raw data is passed on unread, as parsing belongs to the shared text input handler. The
    // cast runs first, so a wrong component throws before any event is handled. The reply is
    // always empty.
    vnTextInputEvent(edit(ACtrl), AData);
    return QString();
}

// True means the part was handled and its lines stand at the end of ALines; for a part not listed
// the result is false and the vector is unchanged.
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
    default:
        return false;
    }
}
