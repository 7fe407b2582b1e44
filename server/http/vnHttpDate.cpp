/*
 * Converts between seconds since the epoch and HTTP date text, always in UTC. Formatting writes a
 * single layout, and the text for the current second is kept and reused. Parsing tells three
 * layouts apart by the number of space-separated parts, then passes the numbers through shared
 * clock and calendar checks. A failed parse returns false and leaves the caller's output
 * untouched.
 */
#include "vnHttpDate.h"

#include <QList>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Indexed by tm_wday, so Sunday must stay first. Fixed English names keep the output independent
// of the process locale.
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int monthIndex(const QByteArray& name)
{
    for (int i = 0; i < 12; ++i)
        if (name.compare(kMonths[i], Qt::CaseInsensitive) == 0)
            return i;
    // makeTime rejects -1, so callers pass the result on unchecked.
    return -1;
}

bool parseClock(const QByteArray& text, int& h, int& m, int& s)
{
    // Second 60 is let through for leap seconds; timegm carries it into the next minute.
    return std::sscanf(text.constData(), "%2d:%2d:%2d", &h, &m, &s) == 3 && h < 24 && m < 60 && s < 61;
}

bool makeTime(int year, int month, int day, int h, int m, int s, qint64& out)
{
    if (month < 0 || day < 1 || day > 31 || year < 1970)
        return false;
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    // timegm reads the fields as UTC, whereas mktime would apply the local time zone.
    out = static_cast<qint64>(timegm(&t));
    return true;
}

} // namespace

QByteArray vnHttpDate(qint64 secsSinceEpoch)
{
    const std::time_t t = static_cast<std::time_t>(secsSinceEpoch);
    std::tm g{};
    gmtime_r(&t, &g);
    char buf[40];
    const int n = std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[g.tm_wday],
                                g.tm_mday, kMonths[g.tm_mon], g.tm_year + 1900, g.tm_hour, g.tm_min, g.tm_sec);
    return QByteArray(buf, n);
}

// The reference points at the shared cache, whose text changes on a call in a later second; copy
// it to keep a value.
const QByteArray& vnHttpDateNow()
{
    static qint64 cachedSecond = -1;
    static QByteArray cached;
    const qint64 now = static_cast<qint64>(std::time(nullptr));
    if (now != cachedSecond) {
        cachedSecond = now;
        cached = vnHttpDate(now);
    }
    return cached;
}

bool vnParseHttpDate(const QByteArray& text, qint64& secsSinceEpoch)
{
    // simplified() collapses the double space asctime puts before a one-digit day, so "Nov  6"
    // still splits into two parts. The weekday's name is never compared with the date.
    const QList<QByteArray> parts = text.simplified().split(' ');
    int h = 0, m = 0, s = 0;
    if (parts.size() == 6 && parts[0].endsWith(',')) {
        // IMF-fixdate: Sun, 06 Nov 1994 08:49:37 GMT
        bool okDay = false, okYear = false;
        const int day = parts[1].toInt(&okDay);
        const int year = parts[3].toInt(&okYear);
        // parseClock must come before makeTime in the chain, since it fills h, m and s.
        return okDay && okYear && parts[5] == "GMT" && parseClock(parts[4], h, m, s)
            && makeTime(year, monthIndex(parts[2]), day, h, m, s, secsSinceEpoch);
    }
    if (parts.size() == 4 && parts[0].endsWith(',')) {
        // RFC 850: Sunday, 06-Nov-94 08:49:37 GMT
        const QList<QByteArray> d = parts[1].split('-');
        if (d.size() != 3 || parts[3] != "GMT" || !parseClock(parts[2], h, m, s))
            return false;
        bool okDay = false, okYear = false;
        const int day = d[0].toInt(&okDay);
        int year = d[2].toInt(&okYear);
        // Two-digit years pivot at 70: 94 becomes 1994, 70 becomes 1970 and 69 becomes 2069.
        if (year < 100)
            year += year < 70 ? 2000 : 1900;
        return okDay && okYear && makeTime(year, monthIndex(d[1]), day, h, m, s, secsSinceEpoch);
    }
    if (parts.size() == 5) {
        // asctime: Sun Nov  6 08:49:37 1994
        bool okDay = false, okYear = false;
        const int day = parts[2].toInt(&okDay);
        const int year = parts[4].toInt(&okYear);
        return okDay && okYear && parseClock(parts[3], h, m, s)
            && makeTime(year, monthIndex(parts[1]), day, h, m, s, secsSinceEpoch);
    }
    return false;
}
