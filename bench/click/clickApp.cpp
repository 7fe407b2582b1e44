// The click benchmark's application: one form of 20 standard controls (10 labels, 5 buttons,
// 3 edits, a check box and a panel), laid out as a small data-entry form would be. A click on
// Button1 sets Label1 to "clicked N", N counting the clicks of this instance.
#include "vnVcl.h"
#include "vorna/vnApp.h"

class TForm1 : public TForm
{
    Q_OBJECT

public:
    explicit TForm1(TComponent* AOwner = nullptr)
        : TForm(AOwner)
    {
        SetName(QStringLiteral("Form1"));
        SetCaption(QStringLiteral("Click benchmark"));
        SetBounds(0, 0, 640, 420);

        Panel1 = vnCreate<TPanel>(this, this, QStringLiteral("Panel1"));
        Panel1->SetBounds(320, 16, 300, 200);
        Panel1->SetCaption(QString());

        // Labels 1-8 on the form, 9 and 10 inside the panel.
        for (int i = 1; i <= 10; ++i) {
            TWinControl* parent = i <= 8 ? static_cast<TWinControl*>(this) : Panel1;
            auto* label = vnCreate<TLabel>(this, parent, QStringLiteral("Label%1").arg(i));
            label->SetBounds(i <= 8 ? 16 : 12, i <= 8 ? 16 + (i - 1) * 28 : 16 + (i - 9) * 28, 260, 20);
            label->SetCaption(QStringLiteral("Label %1").arg(i));
            Labels[i - 1] = label;
        }
        for (int i = 1; i <= 5; ++i) {
            auto* button = vnCreate<TButton>(this, this, QStringLiteral("Button%1").arg(i));
            button->SetBounds(16 + (i - 1) * 120, 250, 110, 30);
            button->SetCaption(QStringLiteral("Button%1").arg(i));
            Buttons[i - 1] = button;
        }
        for (int i = 1; i <= 3; ++i) {
            auto* edit = vnCreate<TEdit>(
                this, i == 3 ? static_cast<TWinControl*>(Panel1) : this, QStringLiteral("Edit%1").arg(i));
            edit->SetBounds(i == 3 ? 12 : 16 + (i - 1) * 150, i == 3 ? 80 : 300, 140, 28);
            edit->SetText(QStringLiteral("Edit %1").arg(i));
            Edits[i - 1] = edit;
        }
        CheckBox1 = vnCreate<TCheckBox>(this, Panel1, QStringLiteral("CheckBox1"));
        CheckBox1->SetBounds(12, 120, 200, 24);
        CheckBox1->SetCaption(QStringLiteral("Remember me"));

        Buttons[0]->OnClick = [this](TObject*) { Labels[0]->SetCaption(QStringLiteral("clicked %1").arg(++FClicks)); };

        AfterConstruction();
    }

    TLabel* Labels[10] = {};
    TButton* Buttons[5] = {};
    TEdit* Edits[3] = {};
    TCheckBox* CheckBox1 = nullptr;
    TPanel* Panel1 = nullptr;

private:
    int FClicks = 0;
};

VORNA_EXPORT TForm* vnLoad(const QString&, void*, TApplication*, TScreen*)
{
    return new TForm1(nullptr);
}

#include "clickApp.moc"
