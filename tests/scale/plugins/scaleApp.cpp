// The application of the several-servers tests: a per-instance click counter, and a button that
// pushes the counter down the instance's own event channel, so a test sees that every message
// reached the instance that built its page.
#include "vnVcl.h"
#include "vorna/vnApp.h"

class TForm1 : public TForm
{
    Q_OBJECT

public:
    explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner)
    {
        SetName(QStringLiteral("Form1"));
        SetCaption(QStringLiteral("Scale"));
        auto* button = vnCreate<TButton>(this, this, QStringLiteral("Button1"));
        button->SetCaption(QStringLiteral("Count"));
        Label1 = vnCreate<TLabel>(this, this, QStringLiteral("Label1"));
        Label1->SetCaption(QStringLiteral("Clicked0"));
        auto* push = vnCreate<TButton>(this, this, QStringLiteral("ButtonPush"));
        push->SetCaption(QStringLiteral("Push"));

        button->OnClick = [this](TObject*) { Label1->SetCaption(QStringLiteral("Clicked%1").arg(++FClicks)); };
        push->OnClick = [this](TObject*) {
            Application()->SendMsgToForm(quint64(Handle()),
                                         QStringLiteral("pushed %1 %2").arg(Handle()).arg(FClicks));
        };
        // A page whose instance is gone is rebuilt by its "onmouseup" message only when the
        // form answers it.
        OnMouseUp = [](TObject*, TMouseButton, TShiftState, int, int) {};
    }

private:
    TLabel* Label1;
    int FClicks = 0;
};

VORNA_EXPORT TForm* vnLoad(const QString&, void*, TApplication*, TScreen*)
{
    return new TForm1(nullptr);
}

#include "scaleApp.moc"
