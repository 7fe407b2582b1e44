/// \file
/// Server text placed inside a double-quoted script string of a page or an update.
#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

/// Escapes backslash, double quote, line breaks, "<" (so no "</script>" can end the block) and
/// "[" before "!" (so no text forms a page marker); the string's value in the browser is the text
/// unchanged.
QString vnScriptString(const QString& AText);

// --- the same straight into UTF-8, for code that builds its output as UTF-8 ---

/// Appends the text as UTF-8 exactly as QString::toUtf8 writes it: a lone surrogate becomes "?".
void vnAppendUtf8(std::string& AOut, QStringView AText);
/// Appends vnScriptString(AText) as UTF-8: the bytes of vnScriptString(AText).toUtf8().
void vnAppendScriptString(std::string& AOut, QStringView AText);
/// The same for a text that already is UTF-8 (as QString::toUtf8 writes it): appends the bytes of
/// vnScriptString(QString::fromUtf8(AUtf8)).toUtf8().
void vnAppendScriptStringUtf8(std::string& AOut, std::string_view AUtf8);
