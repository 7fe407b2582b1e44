/*
 * Keeps the log in a function-local static, created on first use.
 */
#include "renderTestLog.h"

QStringList& vnRenderTestLog()
{
    static QStringList log;
    return log;
}
