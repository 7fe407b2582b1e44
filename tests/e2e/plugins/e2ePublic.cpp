// A public module: says in the debug log that it was loaded and what it was given.
#include "vnVcl.h"
#include "vorna/vnApp.h"

VORNA_EXPORT TForm* vnLoad(const QString& AParams, void* AConnection, TApplication* AApplication,
                           TScreen* AScreen)
{
    AApplication->AddDebugMsg(QStringLiteral("public module loaded: %1 connection=%2 screen=%3")
                                  .arg(AParams)
                                  .arg(AConnection ? QStringLiteral("set") : QStringLiteral("null"))
                                  .arg(AScreen == Screen() ? QStringLiteral("host") : QStringLiteral("other")));
    return nullptr;
}
