// The Live tab: a clock this module pushes down the page's event channel once a second, an
// upload into the server's upload folder, and the ways to the other demos and the direct API.
#include "galleryForm.h"

#include "vorna/vnApp.h"
#include "vorna/vnPageRequests.h"

#include <QTime>

namespace {

// A client's file name as shown in a label: the last path part, at most 60 characters.
QString shownFileName(const QString& ASource)
{
    QString name = ASource.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    if (name.size() > 60)
        name = name.left(57) + QStringLiteral("...");
    return name;
}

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

void TForm1::buildLiveTab()
{
    TTabSheet* tab = addTab(QStringLiteral("TabLive"), QStringLiteral("Live"));

    addLabel(tab, QStringLiteral("LabelClockIntro"), 16, 14,
             QStringLiteral("The clock is pushed by the server once a second, without a click from this page."));
    ButtonClock = vnCreate<TButton>(this, tab, QStringLiteral("ButtonClock"));
    ButtonClock->SetBounds(16, 44, 160, 32);
    ButtonClock->SetCaption(QStringLiteral("Start the clock"));
    LabelClock = addLabel(tab, QStringLiteral("LabelClock"), 200, 50, QStringLiteral("The clock is stopped"));
    LabelClock->Font().Size = 12;
    LabelClock->Font().Style << fsBold;
    FClock = new QTimer(this);
    FClock->setInterval(1000);
    QObject::connect(FClock, &QTimer::timeout, this, [this] { tickClock(); });
    ButtonClock->OnClick = [this](TObject*) {
        if (FClock->isActive()) {
            FClock->stop();
            ButtonClock->SetCaption(QStringLiteral("Start the clock"));
            LabelClock->SetCaption(QStringLiteral("The clock is stopped"));
            Report(QStringLiteral("Clock stopped"));
        } else {
            FClock->start();
            ButtonClock->SetCaption(QStringLiteral("Stop the clock"));
            Report(QStringLiteral("Clock started: the server pushes the time every second"));
        }
    };

    addLabel(tab, QStringLiteral("LabelUploadIntro"), 16, 104,
             QStringLiteral("Files go to the server's upload folder; the form is told their names."));
    ButtonUpload = vnCreate<TButton>(this, tab, QStringLiteral("ButtonUpload"));
    ButtonUpload->SetBounds(16, 134, 160, 32);
    ButtonUpload->SetCaption(QStringLiteral("Upload a file"));
    ButtonUpload->OnClick = [this](TObject*) { vnQueueScript(this, QStringLiteral("this.vnInputClick('vorna__inp');")); };
    LabelUpload = addLabel(tab, QStringLiteral("LabelUpload"), 200, 140, QStringLiteral("Nothing uploaded yet"));
    OnStartDock = [this](TObject*, TDragDockObject*&) { LabelUpload->SetCaption(QStringLiteral("Uploading ...")); };
    OnEndDock = [this](TObject*, TObject*, int, int) { showUpload(); };

    addLabel(tab, QStringLiteral("LabelMore"), 16, 196, QStringLiteral("More"));
    LabelOrders = addLink(tab, QStringLiteral("LabelOrders"), 16, 224,
                          QStringLiteral("/orders  -  the orders demo: a list kept in the database"));
    LabelOrders->OnClick = [this](TObject*) { vnQueueScript(this, QStringLiteral("this.ToWebsite('/orders','');")); };
    LabelApi = addLink(tab, QStringLiteral("LabelApi"), 16, 252,
                       QStringLiteral("/galleryapi.dll  -  a direct-API endpoint that answers JSON (opens a new window)"));
    LabelApi->OnClick = [this](TObject*) {
        vnQueueScript(this, QStringLiteral("this.ToWebsite('/galleryapi.dll?json=1&count=1','_blank');"));
    };
}

void TForm1::tickClock()
{
    const QString now = QStringLiteral("Server time: ") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    // The form keeps the caption too, and since it changed outside an event the next answer is
    // told to send the label again, so it agrees with what the page shows. A tick that reaches
    // the page after the answer that stopped the clock (two connections, no order between them)
    // finds the button no longer saying "Stop the clock" and leaves the label alone.
    LabelClock->SetCaption(now);
    vnResendState(LabelClock);
    const QString vm = QStringLiteral("window._this.");
    const QString script = QStringLiteral("if (") + vm + vnFullName(ButtonClock) + QStringLiteral("__cap === \"") +
                           ButtonClock->Caption() + QStringLiteral("\") {") + vm + vnFullName(LabelClock) +
                           QStringLiteral("__cap=\"") + now + QStringLiteral("\";}");
    Application()->SendMsgToForm(quint64(Handle()), vnEscape(script));
}

void TForm1::showUpload()
{
    const QStringList sources = hintTexts(this, "__uploadsources");
    QStringList names;
    for (const QString& source : sources.mid(0, 5))
        names << shownFileName(source);
    if (sources.size() > 5)
        names << QStringLiteral("...");
    const QString text = sources.isEmpty() ? QStringLiteral("Nothing was stored")
                                           : QStringLiteral("Stored %1 file%2: %3")
                                                 .arg(sources.size())
                                                 .arg(sources.size() == 1 ? "" : "s")
                                                 .arg(names.join(QStringLiteral(", ")));
    LabelUpload->SetCaption(text);
    Report(text);
}
