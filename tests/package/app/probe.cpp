// Uses both libraries of the package: a form of the class library and the JSON helpers, and the
// header-only page requests.
#include <vnJson.h>
#include <vnVcl.h>
#include <vorna/vnApp.h>
#include <vorna/vnPageRequests.h>

class TForm1 : public TForm
{
  Q_OBJECT

public:
  explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner)
  {
    SetName("Form1");
    Button1 = vnCreate<TButton>(this, this, "Button1");
    Button1->OnClick = [this](TObject*) {
      SetCaption("clicked");
      vnQueueScript(this, "this.clicked = true;");
    };
  }
  TButton* Button1;
};

VORNA_EXPORT TForm* vnLoad(const QString& AParams, void*, TApplication*, TScreen*)
{
  auto* form = new TForm1(nullptr);
  form->SetHint(vnJsonToText(vnTextToJson(AParams)));
  return form;
}

#include "probe.moc"
