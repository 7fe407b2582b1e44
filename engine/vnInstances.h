// Helpers of the message handlers around live instances (engine/vnLiveInstance.h): the client id
// of a message, class tests, the "before" snapshot and the busy mark of an event.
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

// The "before" snapshot: the form's action list (null when nothing was collected or there is
// no form).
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
