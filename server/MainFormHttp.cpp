// STUB: the listener's request handlers (document routing, POST roads). Until they are attached
// the listener serves the static files of the program folder.
#include "MainForm.h"

void TMainForm::AttachHttpHandlers()
{
}
