/*
 * Makes the switch a tab stop; Toggle changes the state before Click runs.
 */
#include "vnWinXCtrls.h"

TToggleSwitch::TToggleSwitch(TComponent* AOwner) : TWinControl(AOwner)
{
  SetTabStop(true);
}
TToggleSwitch::~TToggleSwitch() = default;

void TToggleSwitch::Toggle()
{
  FState = FState == tssOn ? tssOff : tssOn;
  Click();
}
