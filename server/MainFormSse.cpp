// STUB: pushing script to one page over its event channel. Filled by the event channel area;
// until then no page has a channel, so nothing is sent.
#include "MainForm.h"

int TMainForm::SendMsgToForm(quint64 AHandle, const QString& AMsg)
{
    Q_UNUSED(AHandle);
    Q_UNUSED(AMsg);
    return 0;
}
