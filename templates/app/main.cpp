// The main form of the application: a label and a button whose handler changes the label.
// Every browser that opens the application gets its own TForm1 inside the server; a click in
// the page runs Button1Click here, and the page shows the label's new caption.
#include <vnBase.h>
#include <vnVcl.h>
#include <vorna/vnApp.h>

class TForm1 : public TForm
{
  Q_OBJECT

public:
  explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner)
  {
    SetName("Form1");        // the main form is always Form1 of class TForm1
    SetCaption("Hello");     // the page's title
    SetBounds(0, 0, 480, 200);

    Label1 = vnCreate<TLabel>(this, this, "Label1");
    Label1->SetBounds(24, 24, 400, 24);
    Label1->SetCaption("Nobody has pressed the button yet.");

    Button1 = vnCreate<TButton>(this, this, "Button1");
    Button1->SetBounds(24, 64, 120, 32);
    Button1->SetCaption("Press me");
    Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };

    AfterConstruction();     // fires OnCreate, as a designed form would
  }

  TLabel* Label1;
  TButton* Button1;

private:
  int FPresses = 0;          // lives as long as this browser's instance

  void Button1Click(TObject*)
  {
    ++FPresses;
    Label1->SetCaption(QString("You pressed the button %1 time%2.")
                           .arg(FPresses)
                           .arg(FPresses == 1 ? "" : "s"));
    vnDebugMsg("hello: the button was pressed");   // the server's debug log
  }
};

// The server calls vnLoad once for every new browser client and keeps the form it returns.
// AParams is the server's database-handle document as JSON text, AConnection a database
// handle of the first account (or nullptr); this form needs neither.
VORNA_EXPORT TForm* vnLoad(const QString& AParams, void* AConnection, TApplication*, TScreen*)
{
  Q_UNUSED(AParams);
  Q_UNUSED(AConnection);
  return new TForm1(nullptr);
}

#include "main.moc"   // TForm1 is declared in this file, so its meta-object code is made here
