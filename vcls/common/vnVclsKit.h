// Building blocks of the standard renderer modules.
//
// A control's browser state is one list of entries (a Vue data key and its value as a script
// expression). The same list gives the page's data entries (vnGetData) and the update statements
// (vnGetAction), so the two never drift apart, and every control returns the same number of
// statements on every collection (the update difference compares them by position).
//
// Each module describes its state once, as a template over the writer (see vnVclsState.h): the
// fast writer produces UTF-8 statements and data entries straight away (vnAppendAction,
// vnGetData); the text writer builds the TVNState below (vnGetAction), the plain reading of the
// same description that the fast one must match byte for byte.
//
// Keys are the control's full name + "__" + a suffix:
//   __vis  Visible (v-show)            __ena  Enabled          __sty  placement, colour and font
//   __cap  caption                     __val  text of inputs   __items, __idx, __chk ... per class
#pragma once

#include "vnBase.h"
#include "vnVcl.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "vnVclsState.h"

using TVNState = QList<TVNStateEntry>;

// --- results of the exports ---
// A JSON array of the lines, as text.
QString vnLinesText(const QStringList& ALines);
// The same of UTF-8 lines (as QString::toUtf8 writes them), without a document in between.
QString vnLinesText(const std::vector<std::string>& ALines);
// "this.key=value;" per entry.
QString vnActionText(const TVNState& AState);
// Appends the lines as UTF-8 (as QString::toUtf8 writes them): the elements vnLinesText(ALines)
// holds, for the fast page export vnAppendLines.
void vnAppendUtf8Lines(std::vector<std::string>& AOut, const QStringList& ALines);
// Lines that do not depend on the control, made once: as the JSON text of the plain export and
// as the UTF-8 lines of vnAppendLines.
class TVNKeptLines
{
public:
    explicit TVNKeptLines(const QStringList& ALines);
    const QString& Json() const { return FJson; }
    void AppendTo(std::vector<std::string>& AOut) const { AOut.insert(AOut.end(), FUtf8.begin(), FUtf8.end()); }

private:
    std::vector<std::string> FUtf8;
    QString FJson;
};

// --- script values ---
// A double-quoted script string whose value in the browser is the text unchanged.
QString vnJsText(const QString& AText);
QString vnJsBool(bool AValue);
// An array literal of script strings.
QString vnJsTextArray(const QStringList& AItems);

// --- names ---
// Full name + "__" + suffix.
QString vnKey(const TComponent* AComponent, const char* ASuffix);
// The client id that events of this component carry: "[!handle!]" (the page's form) for
// components of the main form, the owning form's window handle for those of a sub-form (the
// server then finds them by the sub-form's own name prefix).
QString vnEventHandle(const TComponent* AComponent);
// vnevent(<event arg>,'<full name>','<value expression>','<event>',<handle>) for a template handler.
QString vnEventCall(const TComponent* AComponent, const QString& AValueExpr, const QString& AEvent,
                    const QString& AEventArg = QStringLiteral("$event"));
// The same with the event name given as a script expression.
QString vnEventCallExpr(const TComponent* AComponent, const QString& AValueExpr, const QString& AEventExpr,
                        const QString& AEventArg);

// --- styles ---
struct TVNStyleOptions
{
    bool AutoSize = false;        // no width and height: the content sizes the control
    bool Background = true;       // paint Color as background (unless ParentColor or no colour)
    TColor PlainColor = clNone;   // a Color that leaves the library's own look (no background)
    TColor PlainFontColor = clNone;  // a font colour that leaves the library's own text colours
    std::string Extra;            // class specific declarations (ASCII)
};
// "position:absolute;left:..;top:..;width:..;height:.." from Left/Top/Width/Height and Align.
// The QString functions below are the plain reading; vnAppendControlStyle writes the same text
// as UTF-8 for the fast writer.
QString vnBoxStyle(const TControl* AControl, bool AAutoSize);
// font-family, font-size, colour and style of the control's font (its parent's while ParentFont
// and its own font is the default one); the grey text colour when the control is disabled, no
// colour at all when the font's colour is APlainFontColor (the library then colours the text,
// disabled state included).
QString vnFontStyle(const TControl* AControl, TColor APlainFontColor = clNone);
// "background-color:#RRGGBB;" or empty.
QString vnBackgroundStyle(const TControl* AControl, TColor APlainColor);
// The whole style text: box, background, font, cursor, the options' extra text, and the Hint's
// "vnstyle" text last.
QString vnControlStyle(const TControl* AControl, const TVNStyleOptions& AOptions = {});
// Appends vnControlStyle(AControl, AOptions) as UTF-8; AEscaped: as vnScriptString writes it
// (the body of a script string).
void vnAppendControlStyle(std::string& AOut, const TControl* AControl, const TVNStyleOptions& AOptions = {},
                          bool AEscaped = false);

// --- markup and state ---
// ` id="<full name>" class="vnctl <class>" v-show="K__vis" :style="K__sty"`, ` data-vnpopup="<menu>"`
// when the control has a PopupMenu, and the Hint's "vnattr" text.
QString vnCommonAttrs(const TControl* AControl, const QString& AClass);
// __vis, __ena and __sty of a control.
TVNState vnControlState(const TControl* AControl, const TVNStyleOptions& AOptions = {});
// The base style line every module adds to the page (added once per page).
QString vnBaseStyleLine();
// The style line of the framed box with a caption in its top edge that group boxes draw behind
// their children: <fieldset class="vngroupframe"><legend>caption</legend></fieldset>.
QString vnGroupFrameStyleLine();

// --- events ---
struct TVNEventMessage
{
    QString Event;  // lower case ("onclick", "onchange", ...)
    QString Value;  // unescaped
};
// Reads "e" and "v" of an interaction message (JSON text); both empty when it is not JSON.
TVNEventMessage vnReadEvent(const QString& AData);
// "true", "1" and "on" (any case) are true.
bool vnTextToBool(const QString& AText);
// Runs the notify event when assigned.
void vnFire(const TNotifyEvent& AEvent, TObject* ASender);
// A value the browser sent that the control cannot take (an index outside its range, a date
// that does not parse, ...): the control stays as it was, the refusal is logged, and the answer
// sends the control's state again, so the page shows what the server holds.
void vnRefuseEvent(TControl* AControl, const QString& AReason);
// Reads a whole decimal integer (blanks around it allowed); false for anything else.
bool vnReadInt(const QString& AText, int& AValue);
// Applies the events every control understands: onclick, ondblclick, and for windowed controls
// onenter and onexit. True when the event was one of them.
bool vnCommonEvent(TControl* AControl, const TVNEventMessage& AMessage);

// --- text inputs (TEdit, TMemo: the same members, no common base class) ---
// The el-input bindings of a text input: value, enabled, read-only, placeholder, MaxLength, and
// the change (committed text), focus and blur events.
template <class TTextInput>
QString vnTextInputAttrs(TTextInput* AControl)
{
    const QString name = vnFullName(AControl);
    const QString value = QLatin1String("this.") + name + QLatin1String("__val");
    QString attrs = QLatin1String(" v-model=\"") + name + QLatin1String("__val\" :disabled=\"!") + name
                    + QLatin1String("__ena\" :readonly=\"") + name + QLatin1String("__ro\" :placeholder=\"") + name
                    + QLatin1String("__tip\"");
    if (AControl->MaxLength() > 0)
        attrs += QLatin1String(" :maxlength=\"") + QString::number(AControl->MaxLength()) + QLatin1Char('"');
    attrs += QLatin1String(" @change=\"") + vnEventCall(AControl, value, QStringLiteral("onchange")) + QLatin1Char('"');
    if (AControl->OnEnter)
        attrs += QLatin1String(" @focus=\"") + vnEventCall(AControl, value, QStringLiteral("onenter")) + QLatin1Char('"');
    if (AControl->OnExit)
        attrs += QLatin1String(" @blur=\"") + vnEventCall(AControl, value, QStringLiteral("onexit")) + QLatin1Char('"');
    return attrs;
}

// Applies an event to a text input: "onchange" takes the typed text (kept out by ReadOnly, cut to
// MaxLength as typing is on the desktop; SetText fires OnChange when the text changes), the rest
// are the common events. A disabled input ignores events.
template <class TTextInput>
void vnTextInputEvent(TTextInput* AControl, const QString& AData)
{
    if (!AControl->Enabled())
        return;
    const TVNEventMessage message = vnReadEvent(AData);
    if (message.Event != QLatin1String("onchange")) {
        vnCommonEvent(AControl, message);
        return;
    }
    if (AControl->ReadOnly())
        return;
    QString text = message.Value;
    if (AControl->MaxLength() > 0 && text.size() > AControl->MaxLength())
        text.truncate(AControl->MaxLength());
    AControl->SetText(text);
}
