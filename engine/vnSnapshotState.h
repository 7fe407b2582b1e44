// A form's published state as a JSON document, and back: what the snapshot store keeps of a
// live instance so that a new instance of the same application can show the page as it was.
//
// The document: {"form":{property:value,...},"components":{name:{...},...},"members":{...}}.
// Properties are the stored, writable ones of simple types (texts, numbers, booleans, enums,
// text lists) plus a string grid's cells; never the hint document (the page's facts are the new
// page's), the busy and resend marks, or the text of a password edit.
#pragma once

#include "vnJson.h"

class TCustomForm;

TJson vnCaptureFormState(TCustomForm* AForm);
// Writes what the document holds into the form's components of the same names and properties
// of the same kind; everything else (a component renamed or gone, a value of another type) is
// left as the form has it.
void vnRestoreFormState(TCustomForm* AForm, const TJson& AState);
