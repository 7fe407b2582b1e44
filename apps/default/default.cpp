// The landing page of a fresh server: what Vorna is, and the way to the demos. It is itself a
// Vorna application, so the page it shows is built the same way as any other.
#include "vnBase.h"
#include "vnVcl.h"
#include "vorna/vnApp.h"
#include "vorna/vnPageRequests.h"

// Texts that stay as they are live in local variables of the constructor; the links and the button
// are kept as members. The clickable controls all leave through open(), which does no more than
// queue a script.
class TForm1 : public TForm
{
    Q_OBJECT

public:
    // Lays the page out from top to bottom at fixed positions. A new line between two others means
    // moving the ones below it by hand.
    explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner)
    {
        SetName(QStringLiteral("Form1"));
        SetCaption(QStringLiteral("Vorna Server"));
        SetBounds(0, 0, 720, 520);
        SetColor(clWhite);
        VertScrollBar().Visible = false;

        // The helper gives a label its place and text; font settings follow on the returned
        // pointer. The pointer is not kept, since no handler changes this text later.
        auto* title = text(QStringLiteral("LabelTitle"), 32, 28, 640, QStringLiteral("Vorna Server is running"));
        title->Font().Size = 20;
        title->Font().Style << fsBold;
        title->Font().Color = vnRGB(0x30, 0x31, 0x33);

        auto* hello = text(QStringLiteral("LabelHello"), 32, 76, 640, QStringLiteral("你好，欢迎使用 Vorna。"));
        hello->Font().Size = 12;
        hello->Font().Color = clNavy;

        auto* about = text(QStringLiteral("LabelAbout"), 32, 112, 640,
                           QStringLiteral("Vorna serves desktop-style applications to web browsers. An application is a "
                                          "set of forms built from ordinary controls (buttons, edits, lists, panels ...) "
                                          "and compiled into a module in the apps folder. Every browser gets its own live "
                                          "form on the server; what the user does in the page travels back as a small "
                                          "message, the form's own event handler runs, and only what changed is sent "
                                          "back to the page."));
        about->SetWordWrap(true);
        // The text wraps over several lines in a box of fixed size. Automatic sizing is switched
        // off before the height is set, so that it does not override the 110 pixels: starting at
        // 112 the box ends at 222, above the "Demos" heading at 240.
        about->SetAutoSize(false);
        about->SetHeight(110);
        about->Font().Size = 11;

        auto* demos = text(QStringLiteral("LabelDemos"), 32, 240, 640, QStringLiteral("Demos"));
        demos->Font().Size = 13;
        demos->Font().Style << fsBold;

        // The three demo links stand 28 pixels apart (276, 304, 332). A fourth at 360 would run
        // into the button at 374, so the button and the line below it would have to move.
        LabelControls = text(QStringLiteral("LabelControls"), 32, 276, 640,
                             QStringLiteral("/controls  -  every standard control at work"));
        LabelControls->Font().Size = 11;
        // A label has no link style of its own, so colour, underline and cursor together make it
        // look clickable. The other two links repeat these settings.
        LabelControls->Font().Color = vnRGB(0x40, 0x9E, 0xFF);
        LabelControls->Font().Style << fsUnderline;
        LabelControls->SetCursor(-21);  // hand
        // open() puts the path between single quotes in the script, here giving
        // this.ToWebsite('/controls',''); so a path must not contain a single quote. The leading
        // slash makes it count from the root of the site.
        LabelControls->OnClick = [this](TObject*) { open(QStringLiteral("/controls")); };

        LabelOrders = text(QStringLiteral("LabelOrders"), 32, 304, 640,
                           QStringLiteral("/orders  -  a list of orders kept in the database: find, add, edit, delete"));
        LabelOrders->Font().Size = 11;
        LabelOrders->Font().Color = vnRGB(0x40, 0x9E, 0xFF);
        LabelOrders->Font().Style << fsUnderline;
        LabelOrders->SetCursor(-21);  // hand
        LabelOrders->OnClick = [this](TObject*) { open(QStringLiteral("/orders")); };

        LabelGallery = text(QStringLiteral("LabelGallery"), 32, 332, 640,
                            QStringLiteral("/gallery  -  every control on a tab of its family, a pushed clock, an upload"));
        LabelGallery->Font().Size = 11;
        LabelGallery->Font().Color = vnRGB(0x40, 0x9E, 0xFF);
        LabelGallery->Font().Style << fsUnderline;
        LabelGallery->SetCursor(-21);  // hand
        LabelGallery->OnClick = [this](TObject*) { open(QStringLiteral("/gallery")); };

        ButtonControls = vnCreate<TButton>(this, this, QStringLiteral("ButtonControls"));
        ButtonControls->SetBounds(32, 374, 180, 34);
        ButtonControls->SetCaption(QStringLiteral("Open the controls demo"));
        // As the default button it also answers the Enter key, so the first demo can be opened
        // without the mouse.
        ButtonControls->SetDefault(true);
        // Goes to the same path as LabelControls; if that demo gets another path, both handlers
        // have to change.
        ButtonControls->OnClick = [this](TObject*) { open(QStringLiteral("/controls")); };

        auto* build = text(QStringLiteral("LabelBuild"), 32, 438, 640,
                           QStringLiteral("Put your own application modules into the apps folder and open /<name>."));
        build->Font().Color = clGray;

        // Runs after the last control is built, so it finds the form complete.
        AfterConstruction();
    }

    TLabel* LabelControls;
    TLabel* LabelOrders;
    TLabel* LabelGallery;
    TButton* ButtonControls;

private:
    // Creates a label on the form with the given width and a height of 20 pixels. The height is a
    // start value that suits one line of small text; a longer text needs its own height
    // afterwards, as LabelAbout gets.
    TLabel* text(const QString& AName, int ALeft, int ATop, int AWidth, const QString& ACaption)
    {
        auto* label = vnCreate<TLabel>(this, this, AName);
        label->SetBounds(ALeft, ATop, AWidth, 20);
        label->SetCaption(ACaption);
        return label;
    }

    // The page runs the queued script with the next update.
    void open(const QString& APath) { vnQueueScript(this, QStringLiteral("this.ToWebsite('") + APath + QStringLiteral("','');")); }
};

// Returns a fresh form for each call and ignores its arguments. No owner is passed, so the caller
// decides when the form goes.
VORNA_EXPORT TForm* vnLoad(const QString&, void*, TApplication*, TScreen*)
{
    return new TForm1(nullptr);
}

#include "default.moc"
