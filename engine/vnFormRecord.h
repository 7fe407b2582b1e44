// What the engine keeps per form, held by the form itself (TCustomForm::HostData): found with
// the form rather than in a table of every live instance, whose lookups each cost a cache miss
// or two once there are thousands, and gone with it.
#pragma once

#include "vnActions.h"

#include "vnForms.h"

struct TVNFormRecord final : TFormHostData
{
    // The marks the form's last update answer left, and whether the next event may take them as
    // its "before" (vnActionSnapshot).
    bool MarksTrusted = false;
    TVNActionMarks Marks;
    // The round of snapshot writes in which the form was last noted as answered (vnSnapshots).
    quint64 AnsweredRound = 0;
};

// The form's record, or nullptr when it has none yet.
TVNFormRecord* vnFormRecord(const TCustomForm* AForm);
// The form's record, made when it has none.
TVNFormRecord& vnMakeFormRecord(TCustomForm* AForm);
