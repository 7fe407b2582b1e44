// A public module: says in the debug log that it was loaded and what it was given, and adds the
// same line to public_loaded.txt in the current folder (the program folder), where tests count it.
#include "vnVcl.h"
#include "vorna/vnApp.h"

#include <QFile>

VORNA_EXPORT TForm* vnLoad(const QString& AParams, void* AConnection, TApplication* AApplication,
                           TScreen* AScreen)
{
    const QString line = QStringLiteral("public module loaded: %1 connection=%2 screen=%3")
                             .arg(AParams)
                             .arg(AConnection ? QStringLiteral("set") : QStringLiteral("null"))
                             .arg(AScreen == Screen() ? QStringLiteral("host") : QStringLiteral("other"));
    AApplication->AddDebugMsg(line);
    QFile record(QStringLiteral("public_loaded.txt"));
    if (record.open(QIODevice::WriteOnly | QIODevice::Append))
        record.write(line.toUtf8() + '\n');
    return nullptr;
}
