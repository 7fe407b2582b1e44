// Pushing script to one page over its event channel (modules call this by name).
#include "MainForm.h"

#include "http/vnSse.h"

int TMainForm::SendMsgToForm(quint64 AHandle, const QString& AMsg)
{
    return vnSsePush(AHandle, AMsg);
}
