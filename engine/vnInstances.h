// Live instances as the message handlers see them: lookup by client id, the host form of a
// (sub-)form, and the busy mark.
#pragma once

#include "vnJson.h"

#include <QPointer>
#include <QString>

class TComponent;
class TCustomForm;

// The client id of a message (`i`: a number or a decimal text) as a window handle; -1 when it
// is neither.
qint64 vnClientId(const TJson& AId);
// The live form with that client id (a hash lookup), or nullptr.
TCustomForm* vnInstanceById(const TJson& AId);

// True when the component's class name, lower-cased, equals ALower.
bool vnClassIs(const TComponent* AComponent, const char* ALower);
// True when the first five letters of the class name, lower-cased, are "tform".
bool vnClassIsFormLike(const TComponent* AComponent);

// The host form: for a form with a Parent (an embedded sub-form) its Owner when its class is a
// "tform..." class, else the Owner of its Parent; without a Parent the form itself. A host that
// is not a form falls back to the form itself.
TCustomForm* vnHostForm(TCustomForm* AForm);
// F's Owner when it is a form of class TForm1, else F.
TCustomForm* vnMainFormOf(TCustomForm* AForm);
// F's Owner when it is a form, else F.
TCustomForm* vnOwnerFormOr(TCustomForm* AForm);

// The "before" snapshot: the form's action list (null when nothing was collected).
TJson vnActionSnapshot(TCustomForm* AForm);

// The busy mark of an event: sets TipMode to tipOpen and gives tipDontCare back on every exit,
// an exception included (and not at all when the form is gone by then).
class TVNBusyMark
{
public:
    explicit TVNBusyMark(TCustomForm* AForm);
    ~TVNBusyMark();
    TVNBusyMark(const TVNBusyMark&) = delete;
    TVNBusyMark& operator=(const TVNBusyMark&) = delete;

private:
    QPointer<TCustomForm> FForm;
};
