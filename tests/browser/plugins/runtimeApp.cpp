// The application of the page runtime tests: it shows what reached the form (screen facts, the
// mounted message, uploads) in labels, and pushes script down the event channel on a click.
#include "vnBase.h"
#include "vnVcl.h"
#include "vorna/vnApp.h"

namespace {

// Reads the array stored under AKey in the control's hint document, as texts in their order there.
// A missing key or a value that is not an array gives an empty list, so callers can take its size
// or join it without a check.
QStringList hintTexts(const TControl* AControl, std::string_view AKey)
{
    QStringList texts;
    const TJson doc = vnHintDoc(AControl);
    if (const TJson* list = vnJsonFind(doc, AKey); list && list->is_array()) {
        for (const TJson& item : *list)
            texts << vnJsonValueText(item);
    }
    return texts;
}

} // namespace

// Page messages arrive here as ordinary form events: mouse up carries the screen facts, mouse down
// the mounted message, start and end dock frame an upload. Each one leaves its trace in a label.
// FFacts links the first two, so the order in which they arrived can be read from LabelMounted.
class TForm1 : public TForm
{
    Q_OBJECT

public:
    explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner)
    {
        SetName(QStringLiteral("Form1"));
        SetCaption(QStringLiteral("Runtime"));
        SetBounds(0, 0, 640, 400);
        SetHint(QStringLiteral(R"({"sse":"1"})"));
        LabelFacts = label(QStringLiteral("LabelFacts"), 10);
        LabelMounted = label(QStringLiteral("LabelMounted"), 40);
        LabelUpload = label(QStringLiteral("LabelUpload"), 70);
        ButtonPush = vnCreate<TButton>(this, this, QStringLiteral("ButtonPush"));
        ButtonPush->SetBounds(10, 100, 120, 30);
        ButtonPush->SetCaption(QStringLiteral("Push"));

        // First message and every resize: the facts the page reported, as the form reads them.
        OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int X, int Y) {
            // Counted before it is shown, so the first message reads "facts:1". The inner size
            // comes from the hint, while the screen size arrives as the event's X and Y.
            ++FFacts;
            LabelFacts->SetCaption(QStringLiteral("facts:%1 os:%2 inner:%3x%4 screen:%5x%6")
                                       .arg(FFacts)
                                       .arg(vnHintValue(this, "os"), vnHintValue(this, "innerwidth"),
                                            vnHintValue(this, "innerheight"))
                                       .arg(X)
                                       .arg(Y));
        };
        OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
            LabelMounted->SetCaption(FFacts > 0 ? QStringLiteral("mounted after facts")
                                                : QStringLiteral("mounted before facts"));
        };
        OnStartDock = [this](TObject*, TDragDockObject*&) { LabelUpload->SetCaption(QStringLiteral("uploading")); };
        // The count and the names come from two separate hint lists. Two uploads from a.txt and
        // b.txt would read "stored 2: a.txt,b.txt".
        OnEndDock = [this](TObject*, TObject*, int, int) {
            LabelUpload->SetCaption(QStringLiteral("stored %1: %2")
                                        .arg(hintTexts(this, "__uploadfiles").size())
                                        .arg(hintTexts(this, "__uploadsources").join(QLatin1Char(','))));
            // The script is appended, so text already waiting in HelpFile is kept.
            SetHelpFile(HelpFile() + QStringLiteral("console.log(\"upload over\");"));
        };
        // The pushed script tells what `this` is while it runs.
        ButtonPush->OnClick = [this](TObject*) {
            // The form's handle names the receiver. The script ends in a non-ASCII character, so a
            // test can also see whether such text survives vnEscape and the channel.
            Application()->SendMsgToForm(
                quint64(Handle()),
                vnEscape(QStringLiteral("window.vnpushed = (this === window ? 'window' : 'other') + ' 推';")));
        };
    }

    TLabel* LabelFacts;
    TLabel* LabelMounted;
    TLabel* LabelUpload;
    TButton* ButtonPush;

private:
    // Labels share left edge, width and a height of 20; with tops 30 apart they leave a gap and do
    // not cover each other.
    TLabel* label(const QString& AName, int ATop)
    {
        auto* l = vnCreate<TLabel>(this, this, AName);
        l->SetBounds(10, ATop, 600, 20);
        return l;
    }

    // Counts per form: a newly loaded form starts at 0 and says "mounted before facts" until its
    // first mouse up.
    int FFacts = 0;
};

VORNA_EXPORT TForm* vnLoad(const QString&, void*, TApplication*, TScreen*)
{
    return new TForm1(nullptr);
}

#include "runtimeApp.moc"
