// The application of the browser smoke test: a button that changes a label, and a form whose
// OnMouseUp reports the device kind and canvas id the page sent.
#include "vnBase.h"
#include "vnVcl.h"
#include "vorna/vnApp.h"

// Two independent round trips share this form. A click on Button1 raises FClicks and rewrites
// Label1, which proves the way from page to handler and back; the form's own mouse up writes what
// the page sent into LabelDevice, which has no caption set until then.
class TForm1 : public TForm
{
    Q_OBJECT

public:
    explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner)
    {
        SetName(QStringLiteral("Form1"));
        SetCaption(QStringLiteral("Browser Smoke"));
        SetBounds(0, 0, 480, 320);
        Button1 = vnCreate<TButton>(this, this, QStringLiteral("Button1"));
        Button1->SetBounds(24, 24, 120, 32);
        Button1->SetCaption(QStringLiteral("Press"));
        Label1 = vnCreate<TLabel>(this, this, QStringLiteral("Label1"));
        Label1->SetBounds(24, 80, 300, 20);
        // A text that no click produces, so a test can tell the untouched state from the first
        // click.
        Label1->SetCaption(QStringLiteral("Ready"));
        LabelDevice = vnCreate<TLabel>(this, this, QStringLiteral("LabelDevice"));
        LabelDevice->SetBounds(24, 110, 300, 20);

        // Incremented before use: the first click shows "Clicked 1", and a click handled twice
        // would show as a skipped number.
        Button1->OnClick = [this](TObject*) { Label1->SetCaption(QStringLiteral("Clicked %1").arg(++FClicks)); };
        OnMouseUp = [this](TObject*, TMouseButton, TShiftState shift, int, int) {
            // The shift set is printed as its integer value, the canvas id as read from the form's
            // hint.
            LabelDevice->SetCaption(QStringLiteral("shift:%1 canvas:%2")
                                        .arg(shift.ToInt())
                                        .arg(vnHintValue(this, "canvasid")));
        };
    }

    TButton* Button1;
    TLabel* Label1;
    TLabel* LabelDevice;

private:
    int FClicks = 0;
};

VORNA_EXPORT TForm* vnLoad(const QString&, void*, TApplication*, TScreen*)
{
    return new TForm1(nullptr);
}

#include "smokeApp.moc"
