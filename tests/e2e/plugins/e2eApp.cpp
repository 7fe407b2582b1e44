// The application module of the end-to-end tests. VN_E2E_VARIANT names the build, so that
// hot-update copies show which code an instance runs (LabelVersion).
#include "vnHint.h"
#include "vnVcl.h"
#include "vorna/vnApp.h"
#include "vorna/vnPageRequests.h"
#include "vorna/vnSnapshot.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <stdexcept>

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
        // What a restart must not lose: a list's selected item (ButtonPick) and the click count,
        // an application member of the snapshot; ButtonShow tells them with the edit's text.
        auto* list = vnCreate<TListBox>(this, this, QStringLiteral("ListBox1"));
        list->SetItems({QStringLiteral("north"), QStringLiteral("south"), QStringLiteral("west")});
        auto* pick = vnCreate<TButton>(this, this, QStringLiteral("ButtonPick"));
        pick->OnClick = [list](TObject*) { list->SetItemIndex(2); };
        auto* show = vnCreate<TButton>(this, this, QStringLiteral("ButtonShow"));
        show->OnClick = [this, list](TObject*) {
            Label1->SetCaption(QStringLiteral("item%1-%2-clicks%3").arg(list->ItemIndex()).arg(Edit1->Text()).arg(FClicks));
        };
        vnSnapshotMember(this, QStringLiteral("clicks"), [this] { return QVariant(FClicks); },
                         [this](const QVariant& AValue) { FClicks = AValue.toInt(); });
        OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
            Label1->SetCaption(QStringLiteral("Mounted"));
        };

        // A disabled button, and an enabled one inside a disabled panel: their events must not run.
        auto* off = vnCreate<TButton>(this, this, QStringLiteral("ButtonOff"));
        off->SetCaption(QStringLiteral("Off"));
        off->SetEnabled(false);
        off->OnClick = [this](TObject*) { Label1->SetCaption(QStringLiteral("OffClicked")); };
        auto* panel = vnCreate<TPanel>(this, this, QStringLiteral("PanelOff"));
        panel->SetEnabled(false);
        auto* inner = vnCreate<TButton>(this, panel, QStringLiteral("ButtonInOff"));
        inner->SetCaption(QStringLiteral("Inner"));
        inner->OnClick = [this](TObject*) { Label1->SetCaption(QStringLiteral("InnerClicked")); };
        // A handler that leaves an exception to a timer slot, which runs after the answer. The
        // slot first adds a line to slot_ran.txt in the program folder, so a test sees it ran.
        auto* thrower = vnCreate<TButton>(this, this, QStringLiteral("ButtonThrow"));
        thrower->OnClick = [this](TObject*) {
            QTimer::singleShot(0, this, [] {
                QFile ran(QStringLiteral("slot_ran.txt"));
                if (ran.open(QIODevice::WriteOnly | QIODevice::Append))
                    ran.write("ran\n");
                ran.close();
                throw std::runtime_error("e2e slot failed");
            });
            Label1->SetCaption(QStringLiteral("Thrown"));
        };
        // Shows how much the instance keeps in its hint document.
        auto* hint = vnCreate<TButton>(this, this, QStringLiteral("ButtonHint"));
        hint->OnClick = [this](TObject*) { Label1->SetCaption(QStringLiteral("hint%1").arg(Hint().size())); };
        // A handler that holds the event loop for half a minute, as a stuck module would.
        auto* stall = vnCreate<TButton>(this, this, QStringLiteral("ButtonStall"));
        stall->OnClick = [](TObject*) { QThread::msleep(30000); };
        // A handler that asks for a full re-render of the page.
        auto* rerender = vnCreate<TButton>(this, this, QStringLiteral("ButtonRerender"));
        rerender->OnClick = [this](TObject*) { vnRequestFullRender(this); };
        // An application that shows a query parameter as its title (?caption=...).
        OnShow = [this](TObject*) {
            const QString params = vnHintValue(this, "params");
            if (params.startsWith(QLatin1String("caption=")))
                SetCaption(params.mid(8));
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
