// A small application module: vnLoad creates TForm1 with a panel holding a button.
#include "testapp_form.h"

#include <vorna/vnApp.h>

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner)
{
  SetName("Form1");
  SetCaption("Test application");
  Panel1 = vnCreate<TPanel>(this, this, "Panel1");
  Button1 = vnCreate<TButton>(this, Panel1, "Button1");
  Button1->SetCaption("Press");
  Label1 = vnCreate<TLabel>(this, this, "Label1");
  Edit1 = vnCreate<TEdit>(this, this, "Edit1");
  Timer1 = vnCreate<TTimer>(this, "Timer1");
  MainMenu1 = vnCreate<TMainMenu>(this, "MainMenu1");
  auto* file = vnCreate<TMenuItem>(this, "File1");
  file->SetCaption("File");
  MainMenu1->Items()->Add(file);

  Button1->OnClick = [this](TObject* Sender) {
    ++Clicks;
    Label1->SetCaption(QStringLiteral("clicked %1 by %2").arg(Clicks).arg(Sender->objectName()));
    SetTipMode(tipOpen);
  };
  Edit1->OnChange = [this](TObject*) { Label1->SetCaption(Edit1->Text()); };
  AfterConstruction();
}

VORNA_EXPORT TForm* vnLoad(const QString& AParams, void*, TApplication* AApplication, TScreen*)
{
  auto* form = new TForm1(nullptr);
  form->SetHint(AParams);
  // Goes through the enum's meta-type inside the module (it must not stay in Qt's registry).
  form->setProperty("WindowState", QVariant::fromValue(wsMaximized));
  AApplication->AddDebugMsg(QStringLiteral("loaded ") + form->metaObject()->className());
  return form;
}
