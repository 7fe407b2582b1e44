// Housekeeping every ten seconds (STUB: filled by the housekeeping area) and the release of the
// live instances when the main window goes.
#include "MainForm.h"

#include "vnVcl.h"

#include <QList>
#include <QPointer>

void TMainForm::Timer_ManagerTimer()
{
}

// Every live instance (a form marked ScreenSnap), from the last form to the first. Freeing a
// form may free others it owns, so the list is taken first and each entry checked again.
void TMainForm::FreeLiveInstances()
{
    QList<QPointer<TCustomForm>> instances;
    TScreen* screen = Screen();
    for (int i = screen->FormCount() - 1; i >= 0; --i) {
        TCustomForm* form = screen->Forms(i);
        if (form && form->ScreenSnap())
            instances.append(form);
    }
    for (const QPointer<TCustomForm>& form : instances) {
        try {
            if (form)
                form->Free();
        } catch (...) {
        }
    }
}
