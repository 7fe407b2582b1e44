#include "vnGlobals.h"
// Filled with the configuration.
QString vnBuiltinErrorHtml() { return QString(); }
