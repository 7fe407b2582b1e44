// The form state script: for a form and every component it owns, the statements that set the
// page's Vue data to the present state, and the update made from two such collections.
#pragma once

#include "vnJson.h"

#include <QString>

class TCustomForm;

// The action list of the form as JSON array text. When the form's ParentCustomHint is false it
// is set back to true and the result is the empty text (nothing collected on that call).
// Errors of a renderer's vnGetAction reach the caller as EVnRenderError.
QString vnFormToActions(TCustomForm* AForm);
// The same list as a document, for callers that compare it at once (no text round trip); null
// where vnFormToActions gives the empty text.
TJson vnFormToActionList(TCustomForm* AForm);
// {"m":"update","o":...}: the statements of AAfter that differ from AAfter's position in
// ABefore, plus every statement starting with "/*real*/ ". Positions beyond the shorter list
// are not compared and not sent. Lists that are not arrays count as empty.
TJson vnDiffActions(const TJson& ABefore, const TJson& AAfter);
