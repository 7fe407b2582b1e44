// The whole component class library in one include, and a helper that creates a control the way a
// form designer would: owned by AOwner, placed on AParent, named.
//
//   Button1 = vnCreate<TButton>(this, this, "Button1");
//   Button1->SetBounds(8, 8, 75, 25);
#pragma once

#include "vnButtons.h"
#include "vnClasses.h"
#include "vnComCtrls.h"
#include "vnControls.h"
#include "vnExtCtrls.h"
#include "vnForms.h"
#include "vnGraphics.h"
#include "vnGrids.h"
#include "vnHandles.h"
#include "vnMenus.h"
#include "vnSpin.h"
#include "vnStdCtrls.h"
#include "vnVclTypes.h"
#include "vnWinXCtrls.h"
#include "vnStatusBar.h"
#include "vnSplitter.h"
#include "vnCheckLst.h"
#include "vnCalendar.h"
#include "vnTreeView.h"
#include "vnListView.h"

#include <type_traits>

template <class T>
T* vnCreate(TComponent* AOwner, TWinControl* AParent, const QString& AName)
{
  T* c = new T(AOwner);
  c->SetName(AName);
  if constexpr (std::is_base_of_v<TControl, T>)
    c->SetParent(AParent);
  return c;
}

// A non-visual component (timer, menu, menu item): owned and named.
template <class T>
T* vnCreate(TComponent* AOwner, const QString& AName)
{
  T* c = new T(AOwner);
  c->SetName(AName);
  return c;
}

// Version tag of the component class library; plug-ins may compare it with the host's.
extern "C" VORNA_VCL_EXPORT const char* vnVclVersion();
