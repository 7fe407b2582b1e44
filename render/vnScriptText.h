// Server text placed inside a double-quoted script string of a page or an update.
#pragma once

#include <QString>

// Escapes backslash, double quote, line breaks and "<" (so no "</script>" can end the block);
// the string's value in the browser is the text unchanged.
QString vnScriptString(const QString& AText);
