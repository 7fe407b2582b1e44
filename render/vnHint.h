/// \file
/// The hint document: a form or control carries a JSON object text in its Hint property.
/// An empty Hint, or one that is not a JSON object, counts as the empty object.
#pragma once

#include "vnJson.h"

#include <QString>
#include <string_view>

class TControl;

/// The Hint parsed as a document; the empty object when it is not a JSON object.
TJson vnHintDoc(const TControl* AControl);
/// The key's value as text; empty when the Hint is not JSON or the key is missing or null.
QString vnHintValue(const TControl* AControl, std::string_view AKey);
/// A blank followed by the "vnattr" text when the document has that key, else empty.
QString vnHintAttr(const TJson& AHintDoc);
/// The "vnstyle" text when the document has that key, else empty.
QString vnHintStyle(const TJson& AHintDoc);
/// Stores the document as the control's Hint, unless that would grow the Hint past gSettings.MaxHintKb:
/// then the old Hint stays, the refusal is logged, and the result is false. Every write a client
/// can cause after an instance exists goes through here.
bool vnStoreHintDoc(TControl* AControl, const TJson& ADoc);
/// Replaces the key (matched without regard to case) by AValue as the last member of a hint
/// document; several members written this way cost one parse and one store of the Hint.
void vnHintPut(TJson& ADoc, std::string_view AKey, const TJson& AValue);
/// Replaces the key (matched without regard to case) by AValue as the last member and stores
/// the compact JSON text back into the Hint (bounded as vnStoreHintDoc).
void vnSetHintProp(TControl* AControl, std::string_view AKey, const TJson& AValue);
/// Parses a Cookie header into the Hint's "_cookies" array of {"name","value"} objects,
/// replacing any earlier list.
void vnSetCookies(TControl* AControl, const QString& ACookies);
