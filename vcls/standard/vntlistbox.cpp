// TListBox: a scrolling list of the items with the ItemIndex item highlighted. Picking an item
// posts "onclick" with its index; a double click posts "ondblclick" when the list has that handler.
#include "vnVclsKit.h"
#include "vorna/vnRenderer.h"

namespace {

// Renders a list as a scrolling div with one child per item, repeated in the browser from the
// items state. A click runs the page method built by methodsLines, which moves the highlight
// locally and posts the index; vnGetEvent checks that index, selects the item and only then fires
// the control's handler. describe supplies the items and the selected index for both initial data
// and updates, so the markup never contains item text itself.
TListBox* listBox(TComponent* ACtrl)
{
    auto* control = qobject_cast<TListBox*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntlistbox: not a TListBox");
    return control;
}

template <class TWriter>
void describe(const TListBox* ABox, TWriter& AOut)
{
    TVNStyleOptions options;
    options.Extra = "overflow-y:auto;border:1px solid #dcdfe6;border-radius:2px;";
    AOut.Control(ABox, options);
    AOut.TextArray("items", ABox->Items());
    // An ItemIndex of -1 matches no row index, so nothing is highlighted.
    AOut.Int("idx", ABox->ItemIndex());
}

} // namespace

namespace {
// The vnlistboxsel class defined here is the one headLines switches on for the selected row.
const TVNKeptLines& keptExtra()
{
    // The same for every control of the class: built once.
    static const TVNKeptLines lines(QStringList{vnBaseStyleLine(),
                                                  QStringLiteral("<style>.vnlistboxitem{padding:0 4px;white-space:pre;overflow:hidden;"
                                                                 "cursor:default;user-select:none;}.vnlistboxsel{background-color:#409eff;"
                                                                 "color:#ffffff;}</style>")});
    return lines;
}
} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    return keptExtra().Json();
}

static QStringList headLines(TComponent* ACtrl)
{
    TListBox* control = listBox(ACtrl);
    const QString name = vnFullName(control);
    // Kept to at least one pixel, so an ItemHeight of 0 gives 1px rows instead of collapsed ones.
    // The height goes into the markup, not into the state, so the updates from describe don't
    // carry it.
    const QString height = QString::number(qMax(1, control->ItemHeight())) + QLatin1String("px");
    // Using the height as line-height too centres the text vertically in its row.
    QString item = QLatin1String("<div v-for=\"(item, index) in ") + name
                   + QLatin1String("__items\" :key=\"index\" class=\"vnlistboxitem\" :class=\"{vnlistboxsel: index == ")
                   + name + QLatin1String("__idx}\" style=\"height:") + height + QLatin1String(";line-height:") + height
                   + QLatin1String(";\" @click=\"") + name + QLatin1String("__pick(index, $event)\"");
    // The third argument names the event; a plain click leaves it out and __pick falls back to
    // onclick. Browsers send two clicks before a dblclick, so those picks are posted first.
    if (control->OnDblClick)
        item += QLatin1String(" @dblclick=\"") + name + QLatin1String("__pick(index, $event, 'ondblclick')\"");
    item += QLatin1String(">{{item}}</div>");
    // The closing div is part of the head lines, so there is no separate tail.
    return QStringList({QLatin1String("<div") + vnCommonAttrs(control, QStringLiteral("vnlistbox")) + QLatin1Char('>'),
                        item, QStringLiteral("</div>")});
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    return vnLinesText(headLines(ACtrl));
}

static void appendData(TComponent* ACtrl, std::vector<std::string>& lines)
{
    const TListBox* control = listBox(ACtrl);
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    std::vector<std::string> lines;
    appendData(ACtrl, lines);
    return vnLinesText(lines);
}

// Builds the __pick method as a member of the page's methods object, hence the trailing comma.
// __idx must be assigned before the post, because the posted value is read back from it: clicking
// the third row sets __idx to 2 and then posts 2. A disabled list returns before either step.
static QStringList methodsLines(TComponent* ACtrl)
{
    TListBox* control = listBox(ACtrl);
    const QString name = vnFullName(control);
    // Selects the item at once and tells the server; the answer brings its state back.
    return QStringList({name + QLatin1String("__pick(index, e, what) {if (!this.") + name
                        + QLatin1String("__ena) {return;}this.") + name + QLatin1String("__idx = index;this.")
                        + vnEventCallExpr(control, QLatin1String("this.") + name + QLatin1String("__idx"),
                                          QStringLiteral("what || 'onclick'"), QStringLiteral("e"))
                        + QLatin1String(";},")});
}

VORNA_EXPORT QString vnGetMethods(TComponent* ACtrl)
{
    return vnLinesText(methodsLines(ACtrl));
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TListBox* control = listBox(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

// describe reads the control's own state and its font in force, nothing else; the item list it
// reads by reference is stamped through SettleStamp.
VORNA_EXPORT bool vnStatementsFollowStamps()
{
    return true;
}

VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TListBox* control = listBox(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TListBox* control = listBox(ACtrl);
    // Tested first, so a disabled list neither changes its selection nor fires a handler.
    if (!control->Enabled())
        return QString();
    const TVNEventMessage message = vnReadEvent(AData);
    // onchange is handled exactly like onclick: it selects the item and calls Click.
    if (message.Event == QLatin1String("onclick") || message.Event == QLatin1String("onchange")
        || message.Event == QLatin1String("ondblclick")) {
        bool ok = false;
        const int index = message.Value.trimmed().toInt(&ok);
        // The page may have been drawn from an older item list, so the index is checked against
        // the current one. With 3 items, 0 to 2 pass; 3, -1 and text that is not a number are
        // dropped with the selection untouched.
        if (!ok || index < 0 || index >= control->Items().size())
            return QString();  // not an item: nothing was picked
        // Selected before the handler runs, so code in OnClick or OnDblClick sees the new
        // ItemIndex.
        control->SetItemIndex(index);
        if (message.Event == QLatin1String("ondblclick"))
            control->DblClick();
        else
            control->Click();
        return QString();
    }
    vnCommonEvent(control, message);
    return QString();
}

VORNA_EXPORT bool vnAppendLines(TComponent* ACtrl, TVNLinesPart APart, std::vector<std::string>& ALines)
{
    switch (APart) {
    case TVNLinesPart::Extra:
        keptExtra().AppendTo(ALines);
        return true;
    case TVNLinesPart::Head:
        vnAppendUtf8Lines(ALines, headLines(ACtrl));
        return true;
    case TVNLinesPart::Data:
        appendData(ACtrl, ALines);
        return true;
    // Unlike the head and data, this part exists because the rows call __pick; without it their
    // clicks would have no method to run.
    case TVNLinesPart::Methods:
        vnAppendUtf8Lines(ALines, methodsLines(ACtrl));
        return true;
    default:
        return false;
    }
}
