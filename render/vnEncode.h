/// \file
/// Conversions between the server's text and what browsers send and expect. All functions are
/// pure and work on UTF-16 code units.
#pragma once

#include <QString>

/// Percent escaping as the page's escape() does it, but only ASCII letters and digits stay as
/// they are: other units up to 255 become "%XX", the rest "%uXXXX" (upper-case digits).
QString vnEscape(const QString& text);
/// The inverse of vnEscape and of the browser's escape(). Never fails: a bad hexadecimal pair
/// counts as the byte 32, a "%" without enough characters after it is dropped.
QString vnUnescape(const QString& text);
/// "%7B" -> "{", "%7D" -> "}", "%22" -> '"' (upper-case forms only), for JSON in a request path.
QString vnDecodeBraces(const QString& text);
/// URL decoding with UTF-8 in which "+" stays "+". Throws std::runtime_error naming the
/// position of a "%" that is not followed by two hexadecimal digits (or by another "%").
QString vnUrlDecode(const QString& text);
/// "#RRGGBB" of a colour value: bits 0-7 red, 8-15 green, 16-23 blue; a negative value names a
/// system colour by its low byte.
QString vnColorToHtml(int color);
/// Shift-state bit of a device kind sent by the page: 1 PC -> 2, 2 Android -> 4, 3 phone -> 8,
/// 4 tablet -> 16, anything else -> 1.
int vnDeviceShift(int deviceKind);
