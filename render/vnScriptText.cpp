#include "vnScriptText.h"

QString vnScriptString(const QString& AText)
{
    QString out;
    out.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar ch = AText.at(i);
        // "[!" would start a page marker ("[!handle!]") that the page assembly fills in: a text
        // must reach the browser as typed.
        if (ch == QLatin1Char('[') && i + 1 < AText.size() && AText.at(i + 1) == QLatin1Char('!')) {
            out += QLatin1String("\\x5B");
            continue;
        }
        switch (ch.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '<': out += QLatin1String("\\x3C"); break;
        case 0x2028: out += QLatin1String("\\u2028"); break;
        case 0x2029: out += QLatin1String("\\u2029"); break;
        default: out += ch;
        }
    }
    return out;
}
