// The application module of the engine tests: a main form whose handlers change controls, pump
// the event loop, throw, ask for full re-renders and queue script, and whose form events write
// what they were given into LabelLog.
#include "vnBase.h"
#include "vnVcl.h"
#include "vorna/vnApp.h"
#include "vorna/vnPageRequests.h"

#include <stdexcept>

// A form of the module that nobody owns (a dialog an application forgot): its code is the
// module's, so the module must stay loaded while it lives.
class TForm2 : public TForm
{
    Q_OBJECT

public:
    explicit TForm2(TComponent* AOwner = nullptr) : TForm(AOwner) { SetName(QStringLiteral("Orphan")); }
};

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
        auto* orphan = vnCreate<TButton>(this, this, QStringLiteral("ButtonOrphan"));
        orphan->OnClick = [](TObject*) { new TForm2(nullptr); };

        Button1->OnClick = [this](TObject*) { Label1->SetCaption(QStringLiteral("Clicked %1").arg(++FClicks)); };
        Edit1->OnChange = [this](TObject*) { Label1->SetCaption(QStringLiteral("Edit ") + Edit1->Text()); };
        pump->OnClick = [this](TObject*) {
            for (int i = 0; i < 20; ++i)
                Application()->ProcessMessages();
            Label1->SetCaption(QStringLiteral("Pumped"));
        };
        fail->OnClick = [](TObject*) { throw std::runtime_error("handler failed"); };
        dock->OnClick = [this](TObject*) { vnRequestFullRender(this); Label1->SetCaption(QStringLiteral("Docked")); };
        font->OnClick = [this](TObject*) { SetParentFont(true); };
        script->OnClick = [this](TObject*) { vnQueueScript(this, QStringLiteral("alert('hi');")); };

        OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
            PumpWhenAsked();
            Label1->SetCaption(QStringLiteral("Mounted %1").arg(++FMounted));
        };
        OnMouseUp = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
            PumpWhenAsked();
            LabelLog->SetCaption(QStringLiteral("up:%1,%2,%3,%4").arg(int(b)).arg(s.ToInt()).arg(x).arg(y));
        };
        OnUnDock = [this](TObject*, TControl*, TWinControl*, bool&) {
            PumpWhenAsked();
            LabelLog->SetCaption(QStringLiteral("popstate"));
        };
        OnStartDock = [this](TObject*, TDragDockObject*&) {
            PumpWhenAsked();
            LabelLog->SetCaption(QStringLiteral("interaction:") + vnHintValue(this, "interactionmethod")
                                 + QLatin1Char('=') + vnHintValue(this, "interactionvalue"));
        };
        OnHelp = [this](quint16, qint64 data, bool&) {
            PumpWhenAsked();
            LabelLog->SetCaption(QStringLiteral("scroll:%1").arg(data));
            return true;
        };
    }

    TButton* Button1;
    TLabel* Label1;
    TEdit* Edit1;
    TLabel* LabelLog;

private:
    // The form handlers let the event loop run (as a modal dialog would) when the hint has
    // "pump":"1" or the query text asks for it.
    void PumpWhenAsked()
    {
        if (vnHintValue(this, "pump") == QLatin1String("1") || vnHintValue(this, "params").contains(QLatin1String("pump")))
            for (int i = 0; i < 5; ++i)
                Application()->ProcessMessages();
    }

    int FClicks = 0;
    int FMounted = 0;
};

VORNA_EXPORT TForm* vnLoad(const QString& AParams, void* AConnection, TApplication*, TScreen*)
{
    if (AParams.contains(QLatin1String("throwload")))
        throw std::runtime_error("vnLoad failed");
    // "nullfirst": the first call of a creation gives no form, the repeated one does.
    static bool gaveNull = false;
    if (AParams.contains(QLatin1String("nullfirst"))) {
        gaveNull = !gaveNull;
        if (gaveNull)
            return nullptr;
    }
    auto* form = new TForm1(nullptr);
    form->SetTag(AConnection ? 1 : 0);
    return form;
}

#include "engineApp.moc"
