// Server text placed inside a double-quoted script string of a page or an update.
#pragma once

#include <QString>

// Escapes backslash, double quote, line breaks, "<" (so no "</script>" can end the block) and
// "[" before "!" (so no text forms a page marker); the string's value in the browser is the text
// unchanged.
QString vnScriptString(const QString& AText);
