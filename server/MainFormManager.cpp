// STUB: the manager control channel. Filled by the manager channel area.
#include "MainForm.h"

void TMainForm::OpenManagerChannel()
{
}
