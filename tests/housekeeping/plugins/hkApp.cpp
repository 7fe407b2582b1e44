// The application module of the housekeeping tests and the instance benchmark: a small main form
// with a label, an edit and buttons, one of which pumps the event loop inside its handler.
#include "vnBase.h"
#include "vnVcl.h"
#include "vorna/vnApp.h"

class TForm1 : public TForm
{
    Q_OBJECT

public:
    explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner)
    {
        SetName(QStringLiteral("Form1"));
        SetCaption(QStringLiteral("Housekeeping Test"));
        Label1 = vnCreate<TLabel>(this, this, QStringLiteral("Label1"));
        Label1->SetCaption(QStringLiteral("Start"));
        Edit1 = vnCreate<TEdit>(this, this, QStringLiteral("Edit1"));
        auto* button = vnCreate<TButton>(this, this, QStringLiteral("Button1"));
        auto* pump = vnCreate<TButton>(this, this, QStringLiteral("ButtonPump"));
        button->OnClick = [this](TObject*) { Label1->SetCaption(QStringLiteral("Clicked %1").arg(++FClicks)); };
        pump->OnClick = [this](TObject*) {
            for (int i = 0; i < 20; ++i)
                Application()->ProcessMessages();
            Label1->SetCaption(QStringLiteral("Pumped"));
        };
    }

    TLabel* Label1;
    TEdit* Edit1;

private:
    int FClicks = 0;
};

VORNA_EXPORT TForm* vnLoad(const QString&, void*, TApplication*, TScreen*)
{
    return new TForm1(nullptr);
}

#include "hkApp.moc"
