// TMonthCalendar: an Element UI el-calendar showing the month of Date with that day selected;
// days outside MinDate..MaxDate are greyed and cannot be picked. Picking a day (the month
// buttons pick the first of that month, as el-calendar does) posts "onchange" with "yyyy-MM-dd":
// the server takes it into Date, fires OnChange when the date moved, then OnClick. A text that is
// not such a date, or a day outside MinDate..MaxDate, changes nothing and sends the state again.
#include "vnVclsExports.h"

namespace {

const QString& dateForm()
{
    static const QString form = QStringLiteral("yyyy-MM-dd");
    return form;
}

TMonthCalendar* control(TComponent* ACtrl)
{
    auto* calendar = qobject_cast<TMonthCalendar*>(ACtrl);
    if (!calendar)
        throw std::invalid_argument("vntmonthcalendar: not a TMonthCalendar");
    return calendar;
}

template <class TWriter>
void describe(const TMonthCalendar* ACalendar, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clWindow;
    options.Extra = "overflow:auto;border:1px solid #dcdfe6;";
    AOut.Control(ACalendar, options);
    AOut.Text("val", ACalendar->Date().toString(dateForm()));
    // Empty: no bound. The page compares the texts, which sort as the dates do.
    AOut.Text("min", ACalendar->MinDate().isValid() ? ACalendar->MinDate().toString(dateForm()) : QString());
    AOut.Text("max", ACalendar->MaxDate().isValid() ? ACalendar->MaxDate().toString(dateForm()) : QString());
}

const TVNKeptLines& keptExtra()
{
    static const TVNKeptLines lines(QStringList{
        vnBaseStyleLine(),
        QStringLiteral("<style>.vnmonthcalendar .el-calendar{background:transparent;}.vnmonthcalendar .el-calendar__header{"
                       "padding:4px 8px;}.vnmonthcalendar .el-calendar__body{padding:2px 8px 6px;}.vnmonthcalendar "
                       ".el-calendar-table thead th{padding:2px 0;}.vnmonthcalendar .el-calendar-table .el-calendar-day{"
                       "height:auto;padding:3px 0;text-align:center;}.vnmonthcalendar .el-calendar-table td.is-selected{"
                       "background-color:#409eff;color:#ffffff;}.vnmonthcalendar .vncaldis{color:#c0c4cc;cursor:not-allowed;}"
                       "</style>")});
    return lines;
}

QStringList headLines(TMonthCalendar* ACalendar)
{
    const QString n = vnFullName(ACalendar);
    // Slashes: the browser reads "yyyy/MM/dd" as a local day, "yyyy-MM-dd" as UTC.
    return {QLatin1String("<div") + vnCommonAttrs(ACalendar, QStringLiteral("vnmonthcalendar")) + QLatin1Char('>'),
            QLatin1String("<el-calendar :value=\"") + n + QLatin1String("__val.replace(/-/g, '/')\" @input=\"") + n
                + QLatin1String("__pick($event)\">"),
            // The old slot syntax: the browser lowers the case of attribute names, not of values.
            QLatin1String("<template slot=\"dateCell\" slot-scope=\"{data}\"><div :class=\"{vncaldis: !") + n
                + QLatin1String("__allowed(data.day)}\">{{Number(data.day.slice(8))}}</div></template>"),
            QStringLiteral("</el-calendar>"), QStringLiteral("</div>")};
}

QStringList methodsLines(TMonthCalendar* ACalendar)
{
    const QString n = vnFullName(ACalendar);
    const QString t = QLatin1String("this.") + n;
    return {n + QLatin1String("__allowed(day) {return (!") + t + QLatin1String("__min || day >= ") + t + QLatin1String("__min) && (!")
                + t + QLatin1String("__max || day <= ") + t + QLatin1String("__max);},"),
            // el-calendar hands over the picked day as new Date("yyyy-MM-dd"), midnight UTC.
            n + QLatin1String("__pick(d) {let p = function (v) {return (v < 10 ? '0' : '') + v;};let day = d.getUTCFullYear() + '-' + "
                              "p(d.getUTCMonth() + 1) + '-' + p(d.getUTCDate());if (!")
                + t + QLatin1String("__ena || !this.") + n + QLatin1String("__allowed(day)) {return;}") + t
                + QLatin1String("__val = day;this.vnevent(null,'") + n + QLatin1String("',JSON.stringify(day),'onchange',") + vnEventHandle(ACalendar)
                + QLatin1String(");},")};
}

void applyEvent(TMonthCalendar* ACalendar, const TVNEventMessage& AMessage)
{
    if (AMessage.Event != QLatin1String("onchange")) {
        vnCommonEvent(ACalendar, AMessage);
        return;
    }
    const QString text = AMessage.Value.trimmed();
    const QDate date = text.size() == dateForm().size() ? QDate::fromString(text, dateForm()) : QDate();
    if (!date.isValid()) {
        vnRefuseEvent(ACalendar, QStringLiteral("\"%1\" is not a date yyyy-MM-dd").arg(AMessage.Value.left(40)));
        return;
    }
    if (!ACalendar->InRange(date)) {
        vnRefuseEvent(ACalendar, QStringLiteral("%1 lies outside the dates allowed").arg(text));
        return;
    }
    if (date != ACalendar->Date()) {
        ACalendar->SetDate(date);
        ACalendar->Change();
    }
    ACalendar->Click();
}

} // namespace

VN_RENDERER_EXPORTS(TMonthCalendar)
