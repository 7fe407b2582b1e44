/*
 * Turns the id in a client message into a form, tests class names and marks a form busy for the
 * length of an event. Form state is reached through TVNLiveInstance, and the busy mark lasts as
 * long as the scope of its object.
 */
#include "vnInstances.h"

#include "vnLiveInstance.h"

#include "vnActions.h"

#include "vnForms.h"

#include <cmath>
#include <limits>
#include <cstring>

qint64 vnClientId(const TJson& AId)
{
    if (AId.is_number_integer())
        return AId.get<qint64>();
    if (AId.is_number_unsigned()) {
        const auto v = AId.get<quint64>();
        return v > quint64(std::numeric_limits<qint64>::max()) ? -1 : qint64(v);
    }
    if (AId.is_number_float()) {
        const double v = AId.get<double>();
        // Below 9.0e15 a double still holds whole numbers exactly; 12.0 gives 12, 12.5 gives -1.
        return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15 ? qint64(v) : -1;
    }
    if (AId.is_string()) {
        bool ok = false;
        const qint64 v = vnQ(AId.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? v : -1;
    }
    return -1;
}

TCustomForm* vnInstanceById(const TJson& AId)
{
    return TVNLiveInstance::FindById(AId).Form();
}

bool vnClassIs(const TComponent* AComponent, const char* ALower)
{
    return AComponent && qstricmp(AComponent->metaObject()->className(), ALower) == 0;
}

bool vnClassIsFormLike(const TComponent* AComponent)
{
    return AComponent && qstrnicmp(AComponent->metaObject()->className(), "tform", 5) == 0;
}

TJson vnActionSnapshot(TCustomForm* AForm)
{
    return vnFormToActionList(AForm);
}

TVNBusyMark::TVNBusyMark(TCustomForm* AForm) : FForm(AForm)
{
    if (FForm)
        TVNLiveInstance(FForm).SetBusy(true);
}

// The QPointer turns null when an event handler destroys the form, so nothing is written to freed
// memory.
TVNBusyMark::~TVNBusyMark()
{
    if (FForm)
        TVNLiveInstance(FForm).SetBusy(false);
}
