// The application module of the engine tests: a main form whose handlers change controls, pump
// the event loop, throw, ask for full re-renders and queue script, and whose form events write
// what they were given into LabelLog.
#include "vnBase.h"
#include "vnVcl.h"
#include "vorna/vnApp.h"

#include <stdexcept>

class TForm1 : public TForm
{
    Q_OBJECT

public:
    explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner)
    {
        SetName(QStringLiteral("Form1"));
        SetCaption(QStringLiteral("Engine Test"));
        SetHint(QStringLiteral("{\"design\":\"yes\"}"));
        Button1 = vnCreate<TButton>(this, this, QStringLiteral("Button1"));
        Button1->SetCaption(QStringLiteral("Press"));
        Label1 = vnCreate<TLabel>(this, this, QStringLiteral("Label1"));
        Label1->SetCaption(QStringLiteral("Start"));
        Edit1 = vnCreate<TEdit>(this, this, QStringLiteral("Edit1"));
        LabelLog = vnCreate<TLabel>(this, this, QStringLiteral("LabelLog"));
        auto* pump = vnCreate<TButton>(this, this, QStringLiteral("ButtonPump"));
        auto* fail = vnCreate<TButton>(this, this, QStringLiteral("ButtonThrow"));
        auto* dock = vnCreate<TButton>(this, this, QStringLiteral("ButtonDock"));
        auto* font = vnCreate<TButton>(this, this, QStringLiteral("ButtonParentFont"));
        auto* script = vnCreate<TButton>(this, this, QStringLiteral("ButtonScript"));

        Button1->OnClick = [this](TObject*) { Label1->SetCaption(QStringLiteral("Clicked %1").arg(++FClicks)); };
        Edit1->OnChange = [this](TObject*) { Label1->SetCaption(QStringLiteral("Edit ") + Edit1->Text()); };
        pump->OnClick = [this](TObject*) {
            for (int i = 0; i < 20; ++i)
                Application()->ProcessMessages();
            Label1->SetCaption(QStringLiteral("Pumped"));
        };
        fail->OnClick = [](TObject*) { throw std::runtime_error("handler failed"); };
        dock->OnClick = [this](TObject*) { SetDockSite(true); Label1->SetCaption(QStringLiteral("Docked")); };
        font->OnClick = [this](TObject*) { SetParentFont(true); };
        script->OnClick = [this](TObject*) { SetHelpFile(HelpFile() + QStringLiteral("alert('hi');")); };

        OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
            Label1->SetCaption(QStringLiteral("Mounted %1").arg(++FMounted));
        };
        OnMouseUp = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
            LabelLog->SetCaption(QStringLiteral("up:%1,%2,%3,%4").arg(int(b)).arg(s.ToInt()).arg(x).arg(y));
        };
        OnUnDock = [this](TObject*, TControl*, TWinControl*, bool&) { LabelLog->SetCaption(QStringLiteral("popstate")); };
        OnStartDock = [this](TObject*, TDragDockObject*&) {
            LabelLog->SetCaption(QStringLiteral("interaction:") + vnHintValue(this, "interactionmethod")
                                 + QLatin1Char('=') + vnHintValue(this, "interactionvalue"));
        };
        OnHelp = [this](quint16, qint64 data, bool&) {
            LabelLog->SetCaption(QStringLiteral("scroll:%1").arg(data));
            return true;
        };
    }

    TButton* Button1;
    TLabel* Label1;
    TEdit* Edit1;
    TLabel* LabelLog;

private:
    int FClicks = 0;
    int FMounted = 0;
};

VORNA_EXPORT TForm* vnLoad(const QString& AParams, void* AConnection, TApplication*, TScreen*)
{
    static int calls = 0;
    ++calls;
    if (AParams.contains(QLatin1String("throwload")))
        throw std::runtime_error("vnLoad failed");
    if (AParams.contains(QLatin1String("nullfirst")) && calls % 2 == 1)
        return nullptr;
    auto* form = new TForm1(nullptr);
    form->SetTag(AConnection ? 1 : 0);
    return form;
}

#include "engineApp.moc"
