// The application module of the end-to-end tests. VN_E2E_VARIANT names the build, so that
// hot-update copies show which code an instance runs (LabelVersion).
#include "vnVcl.h"
#include "vorna/vnApp.h"

#include <QElapsedTimer>
#include <QThread>

#ifndef VN_E2E_VARIANT
#define VN_E2E_VARIANT "base"
#endif

class TForm1 : public TForm
{
    Q_OBJECT

public:
    explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner)
    {
        SetName(QStringLiteral("Form1"));
        SetCaption(QStringLiteral("E2E"));
        Button1 = vnCreate<TButton>(this, this, QStringLiteral("Button1"));
        Button1->SetCaption(QStringLiteral("Press"));
        Label1 = vnCreate<TLabel>(this, this, QStringLiteral("Label1"));
        Label1->SetCaption(QStringLiteral("Start"));
        auto* version = vnCreate<TLabel>(this, this, QStringLiteral("LabelVersion"));
        version->SetCaption(QStringLiteral("version" VN_E2E_VARIANT));
        Edit1 = vnCreate<TEdit>(this, this, QStringLiteral("Edit1"));
        auto* pump = vnCreate<TButton>(this, this, QStringLiteral("ButtonPump"));

        Button1->OnClick = [this](TObject*) { Label1->SetCaption(QStringLiteral("Clicked%1").arg(++FClicks)); };
        Edit1->OnChange = [this](TObject*) { Label1->SetCaption(QStringLiteral("Edit") + Edit1->Text()); };
        // A handler that lets the event loop run for a while, as a modal dialog would.
        pump->OnClick = [this](TObject*) {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < 300) {
                Application()->ProcessMessages();
                QThread::msleep(2);
            }
            Label1->SetCaption(QStringLiteral("Pumped"));
        };
        OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
            Label1->SetCaption(QStringLiteral("Mounted"));
        };
    }

    TButton* Button1;
    TLabel* Label1;
    TEdit* Edit1;

private:
    int FClicks = 0;
};

VORNA_EXPORT TForm* vnLoad(const QString&, void*, TApplication*, TScreen*)
{
    return new TForm1(nullptr);
}

#include "e2eApp.moc"
