// TDateTimePicker: an Element UI date picker (Kind dtkDate) or time picker (dtkTime) bound to
// the date as "yyyy-MM-dd" or the time as "HH:mm:ss". Picking posts "onchange" with that text;
// the server takes it into Date or Time and fires OnChange when the value moved. A text that is
// not a date (or time) of that form changes nothing and sends the state again. Format, when set,
// is the shown format (the same letters as Element UI's: yyyy MM dd HH mm ss).
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

// The cast also fails for null, so the exception covers a missing component as well as a wrong
// one.
TDateTimePicker* picker(TComponent* ACtrl)
{
    auto* control = qobject_cast<TDateTimePicker*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntdatetimepicker: not a TDateTimePicker");
    return control;
}

// The same form writes the value, goes into the markup as value-format and parses the answer. Its
// length of 10 also serves as the length check in vnGetEvent, so a new form must keep a fixed
// width.
const QString& dateForm()
{
    static const QString form = QStringLiteral("yyyy-MM-dd");
    return form;
}

// The counterpart for times, 8 characters long, with the same three uses.
const QString& timeForm()
{
    static const QString form = QStringLiteral("HH:mm:ss");
    return form;
}

// Only dtkTime selects the time; any other kind is treated as a date, as in vnGetHead and
// vnGetEvent. Qt turns an invalid date or time into an empty string, so the picker then shows no
// value.
QString valueText(const TDateTimePicker* APicker)
{
    return APicker->Kind() == dtkTime ? APicker->Time().toString(timeForm()) : APicker->Date().toString(dateForm());
}

// "fmt" may be empty. It is sent as it stands, and the fallback to the fixed form is made in the
// browser by the expression in vnGetHead.
template <class TWriter>
void describe(const TDateTimePicker* APicker, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clWindow;
    AOut.Control(APicker, options);
    AOut.Text("val", valueText(APicker));
    AOut.Text("fmt", APicker->Format());
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    // The text does not depend on the component or its Kind, so one copy made on the first call
    // serves date and time pickers alike.
    static const QString lines = vnLinesText(QStringList{vnBaseStyleLine(),
                                                  QStringLiteral("<style>.vndatetimepicker.el-date-editor.el-input{width:auto;}"
                                                                 ".vndatetimepicker .el-input__inner{height:100%;line-height:normal;"
                                                                 "border-radius:2px;}.vndatetimepicker .el-input__icon{line-height:1;"
                                                                 "display:inline-flex;align-items:center;height:100%;}</style>")});
    return lines;
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TDateTimePicker* control = picker(ACtrl);
    const QString name = vnFullName(control);
    // Kind picks the tag, the form and the type attribute, all of them fixed text in the markup.
    // They belong to the Kind in force at this call.
    const bool time = control->Kind() == dtkTime;
    QString attrs = vnCommonAttrs(control, QStringLiteral("vndatetimepicker"));
    // With clearable and editable off, the user can only pick a value, not empty the field or type
    // into it. The shown format is __fmt or, as an empty string counts as false in JavaScript, the
    // fixed form. The posted text follows value-format, so a Format of "dd.MM.yyyy" changes the
    // display only.
    attrs += QLatin1String(" v-model=\"") + name + QLatin1String("__val\" :disabled=\"!") + name
             + QLatin1String("__ena\" :clearable=\"false\" :editable=\"false\" value-format=\"")
             + (time ? timeForm() : dateForm()) + QLatin1String("\" :format=\"") + name + QLatin1String("__fmt || '")
             + (time ? timeForm() : dateForm()) + QLatin1String("'\"");
    // Only el-date-picker needs its type; the time picker is a component of its own.
    if (!time)
        attrs += QLatin1String(" type=\"date\"");
    attrs += QLatin1String(" @change=\"")
             + vnEventCall(control, QLatin1String("this.") + name + QLatin1String("__val"), QStringLiteral("onchange"))
             + QLatin1Char('"');
    const QString tag = time ? QStringLiteral("el-time-picker") : QStringLiteral("el-date-picker");
    return vnLinesText({QLatin1Char('<') + tag + attrs + QLatin1String("></") + tag + QLatin1Char('>')});
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TDateTimePicker* control = picker(ACtrl);
    std::vector<std::string> lines;
    // The entries land in lines as describe runs, so the text is made from them afterwards.
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TDateTimePicker* control = picker(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

// Hands its entries to a shared statement list instead of returning a text.
VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TDateTimePicker* control = picker(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TDateTimePicker* control = picker(ACtrl);
    if (!control->Enabled())
        return QString();
    const TVNEventMessage message = vnReadEvent(AData);
    // Anything but a change of value goes to the common handler, so the parsing below sees only
    // picked values.
    if (message.Event != QLatin1String("onchange")) {
        vnCommonEvent(control, message);
        return QString();
    }
    const QString text = message.Value.trimmed();
    if (control->Kind() == dtkTime) {
        // The length is compared before parsing, which holds the text to two digits per field:
        // "9:05:00" has 7 characters, not 8, and becomes an invalid QTime without being parsed.
        const QTime time = text.size() == timeForm().size() ? QTime::fromString(text, timeForm()) : QTime();
        if (!time.isValid()) {
            // The message quotes the value as it came, before trimming, and at most 40 characters
            // of it.
            vnRefuseEvent(control, QStringLiteral("\"%1\" is not a time HH:mm:ss").arg(message.Value.left(40)));
            return QString();
        }
        // Picking the same time again neither sets it nor calls Change. When it does differ, it is
        // set first, so a handler reads the new time.
        if (time != control->Time()) {
            control->SetTime(time);
            control->Change();
        }
        return QString();
    }
    // Length and calendar are both tested. "2024-2-5" fails on its length, and "2023-02-30" has
    // the right 10 characters but is no real day, so QDate is invalid.
    const QDate date = text.size() == dateForm().size() ? QDate::fromString(text, dateForm()) : QDate();
    if (!date.isValid()) {
        vnRefuseEvent(control, QStringLiteral("\"%1\" is not a date yyyy-MM-dd").arg(message.Value.left(40)));
        return QString();
    }
    // Works like the time branch: Change runs only for a different date, and after it has been
    // stored.
    if (date != control->Date()) {
        control->SetDate(date);
        control->Change();
    }
    return QString();
}
