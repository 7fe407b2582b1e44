#include "vnVcl.h"

#include <QMetaType>

const char* vnVclVersion()
{
  return "1";
}

namespace {
// The types of published properties are registered here, when the library loads, so that Qt's
// type registry holds this library's descriptions. A plug-in that later asks for one of these
// types finds it registered by name and never leaves a pointer into itself in the registry.
void registerPropertyTypes()
{
  QMetaType::fromType<TFont>().id();
  QMetaType::fromType<TControlScrollBar>().id();
  QMetaType::fromType<TMenuItem*>().id();
  QMetaType::fromType<TMainMenu*>().id();
  QMetaType::fromType<TPopupMenu*>().id();
  QMetaType::fromType<TTabSheet*>().id();
  QMetaType::fromType<Vcl::TAlign>().id();
  QMetaType::fromType<Vcl::TAlignment>().id();
  QMetaType::fromType<Vcl::TTipMode>().id();
  QMetaType::fromType<Vcl::TFormStyle>().id();
  QMetaType::fromType<Vcl::TWindowState>().id();
  QMetaType::fromType<Vcl::TPrintScale>().id();
  QMetaType::fromType<Vcl::TFormBorderStyle>().id();
  QMetaType::fromType<Vcl::TPosition>().id();
  QMetaType::fromType<Vcl::TBevelCut>().id();
  QMetaType::fromType<Vcl::TScrollStyle>().id();
  QMetaType::fromType<Vcl::TCheckBoxState>().id();
  QMetaType::fromType<Vcl::TComboBoxStyle>().id();
  QMetaType::fromType<Vcl::TEditCharCase>().id();
  QMetaType::fromType<Vcl::TTextLayout>().id();
  QMetaType::fromType<Vcl::TTrackBarOrientation>().id();
  QMetaType::fromType<Vcl::TProgressBarOrientation>().id();
  QMetaType::fromType<Vcl::TDateTimeKind>().id();
  QMetaType::fromType<Vcl::TTabPosition>().id();
  QMetaType::fromType<Vcl::TMouseButton>().id();
  QMetaType::fromType<Vcl::TCloseAction>().id();
}

const struct TRegisterAtLoad
{
  TRegisterAtLoad() { registerPropertyTypes(); }
} registerAtLoad;
}  // namespace
