// STUB: housekeeping every ten seconds and the release of live instances. Filled by the
// housekeeping area.
#include "MainForm.h"

void TMainForm::Timer_ManagerTimer()
{
}

void TMainForm::FreeLiveInstances()
{
}
