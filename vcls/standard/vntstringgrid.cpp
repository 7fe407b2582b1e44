// TStringGrid: a table that shows a window of the grid: the fixed rows and columns, then
// kWindowRows x kWindowCols cells from TopRow and LeftCol on. Every cell of the window is one
// state entry, so an update carries only the cells whose text changed, and a grid of any size
// costs the same per event. A pager moves the window ("ontopleft" with "top,left"); a click on a
// cell posts "onselectcell" with "col,row" (SelectCell asks OnSelectCell); a double click edits
// the cell in place unless ReadOnly, and Enter or leaving the field posts "onsetedittext" with
// "col,row,text" (the cell is stored, then OnSetEditText runs). A position outside the grid, on a
// fixed cell, or past the ends changes nothing and sends the grid's state again.
#include "vnVclsKit.h"
#include "vorna/vnPageRequests.h"
#include "vorna/vnRenderer.h"

#include <cstdio>

namespace {

// Both counts include the fixed part: with one fixed row, 19 scrolling rows are left for a page.
// They go into the state keys, the template loops and the paging arithmetic alike, so server and
// page have to be built from the same two values.
constexpr int kWindowRows = 20;
constexpr int kWindowCols = 10;

// Throws for null as well, since qobject_cast gives null for it; the callers use the result
// without a check of their own.
TStringGrid* grid(TComponent* ACtrl)
{
    auto* control = qobject_cast<TStringGrid*>(ACtrl);
    if (!control)
        throw std::invalid_argument("vntstringgrid: not a TStringGrid");
    return control;
}

// Fixed rows and columns in the window: all but one window row (column) at most.
int fixedRows(const TStringGrid* AGrid)
{
    // The cap keeps the page size, 20 minus this value, at 1 or more; the pager divides by it. A
    // grid with 25 fixed rows counts 19 here.
    return qMin(AGrid->FixedRows(), kWindowRows - 1);
}

int fixedCols(const TStringGrid* AGrid)
{
    // At most 9 of the 10 window columns are fixed, for the same reason as with the rows.
    return qMin(AGrid->FixedCols(), kWindowCols - 1);
}

// The grid row (column) that window row (column) AIndex shows; the page's methods map the same way.
int gridRow(const TStringGrid* AGrid, int AIndex)
{
    const int fixed = fixedRows(AGrid);
    // With one fixed row and TopRow 20, window row 0 shows grid row 0, row 1 shows 20 and row 5
    // shows 24. The result can lie past the last row, so whoever uses it has to allow for that.
    return AIndex < fixed ? AIndex : AGrid->TopRow() + AIndex - fixed;
}

int gridCol(const TStringGrid* AGrid, int AIndex)
{
    const int fixed = fixedCols(AGrid);
    // With two fixed columns and LeftCol 6, window column 3 shows grid column 6 + 3 - 2 = 7.
    return AIndex < fixed ? AIndex : AGrid->LeftCol() + AIndex - fixed;
}

// The first data and both kinds of update run through this one template, so they cannot differ in
// their keys. A key added or renamed here has to be followed in the template and methods that read
// it.
template <class TWriter>
void describe(const TStringGrid* AGrid, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clWindow;
    options.Extra = "display:flex;flex-direction:column;border:1px solid #dcdfe6;";
    AOut.Control(AGrid, options);
    AOut.Int("rc", AGrid->RowCount());
    AOut.Int("cc", AGrid->ColCount());
    // The capped counts are sent, not FixedRows and FixedCols themselves, because the page maps
    // window positions with them and has to reach the same cells as gridRow and gridCol.
    AOut.Int("fr", fixedRows(AGrid));
    AOut.Int("fc", fixedCols(AGrid));
    AOut.Int("top", AGrid->TopRow());
    AOut.Int("left", AGrid->LeftCol());
    // Selection in grid coordinates; the page puts its window position through __gr and __gc
    // before it compares, so the mark moves with the window.
    AOut.Int("col", AGrid->Col());
    AOut.Int("row", AGrid->Row());
    AOut.Bool("ro", AGrid->ReadOnly());
    // A height of zero or less goes out as 1, so the row style never gets an empty or negative
    // height.
    AOut.Int("rh", qMax(1, AGrid->DefaultRowHeight()));
    std::string key;
    vnAppendFullName(key, AGrid);
    key.append("__cw");
    std::string widths = "[";
    for (int c = 0; c < kWindowCols; ++c) {
        const int col = gridCol(AGrid, c);
        if (c > 0)
            widths.push_back(',');
        // The array has an entry for each window column, even in a narrower grid. The test against
        // ColCount comes first, so ColWidths is not asked about a column past the end; such a
        // column gets 0, and so does a negative width.
        widths += std::to_string(col < AGrid->ColCount() ? qMax(0, AGrid->ColWidths(col)) : 0);
    }
    widths.push_back(']');
    AOut.Entry(key, widths);
    // The longest suffix is "c19_9", five characters and the terminator, so larger window
    // constants still have some room here.
    char suffix[16];
    // All 200 cells are written even when the grid is smaller, so __cell finds a key for every
    // window position; the template's v-if tests hide rows and columns past the ends.
    for (int r = 0; r < kWindowRows; ++r) {
        const int row = gridRow(AGrid, r);
        for (int c = 0; c < kWindowCols; ++c) {
            std::snprintf(suffix, sizeof(suffix), "c%d_%d", r, c);
            AOut.Text(suffix, AGrid->Cells(gridCol(AGrid, c), row));
        }
    }
}

// Reads "a,b" (AParts 2) or "a,b,text" (AParts 3: the text is everything after the second comma).
bool readPosition(const QString& AValue, int& AFirst, int& ASecond, QString* AText)
{
    // On false the output values must not be used: AText, for one, is filled before the numbers
    // are read.
    const qsizetype comma = AValue.indexOf(QLatin1Char(','));
    if (comma < 0)
        return false;
    qsizetype end = AValue.size();
    if (AText) {
        // For "2,5,a,b" the first comma is at 1 and the second at 3: the numbers are 2 and 5 and
        // the text is "a,b", its own comma kept. A value with only one comma fails here.
        end = AValue.indexOf(QLatin1Char(','), comma + 1);
        if (end < 0)
            return false;
        *AText = AValue.mid(end + 1);
    }
    // Without AText the end is the length of the value, so everything after the first comma has to
    // read as one number.
    return vnReadInt(AValue.left(comma), AFirst) && vnReadInt(AValue.mid(comma + 1, end - comma - 1), ASecond);
}

QString quoted(const QString& AValue)
{
    // Cut to 40 characters, so a long posted text does not swell the refusal message.
    return QLatin1Char('"') + AValue.left(40) + QLatin1Char('"');
}

} // namespace

VORNA_EXPORT QString vnGetExtra(TComponent*)
{
    // Built at the first call and shared by all grids, so nothing that depends on a single control
    // may go in here.
    static const QString lines = vnLinesText(QStringList{
        vnBaseStyleLine(),
        QStringLiteral("<style>.vngridbody{flex:1;overflow:auto;}.vngridtable{border-collapse:collapse;table-layout:fixed;}"
                       ".vngridtable td{position:relative;border:1px solid #ebeef5;padding:0 4px;white-space:nowrap;"
                       "overflow:hidden;text-overflow:ellipsis;cursor:default;user-select:none;box-sizing:border-box;}"
                       ".vngridtable td.vngridfixed{background-color:#f5f7fa;font-weight:bold;}.vngridtable td.vngridsel{"
                       "background-color:#409eff;color:#ffffff;}.vngridedit{position:absolute;left:0;top:0;width:100%;"
                       "height:100%;box-sizing:border-box;border:1px solid #409eff;font:inherit;padding:0 3px;outline:none;}"
                       ".vngridpager{display:flex;justify-content:space-between;border-top:1px solid #ebeef5;}</style>")});
    return lines;
}

VORNA_EXPORT QString vnGetHead(TComponent* ACtrl)
{
    TStringGrid* control = grid(ACtrl);
    const QString n = vnFullName(control);
    const QString rows = QString::number(kWindowRows);
    const QString cols = QString::number(kWindowCols);
    // Page expressions, not numbers: the browser works them out from the current __fr and __fc, so
    // the page size follows a change of the fixed part. The brackets are needed because the text
    // is put after a division sign.
    const QString rowPage = QLatin1Char('(') + rows + QLatin1String(" - ") + n + QLatin1String("__fr)");
    const QString colPage = QLatin1Char('(') + cols + QLatin1String(" - ") + n + QLatin1String("__fc)");
    // The loops count from 1, hence r - 1 and c - 1 in the calls. The current page is worked out
    // from the top row: with one fixed row and top 20 it is floor(19 / 19) + 1 = 2, and top 25
    // still gives 2. The pager strip appears when rows or columns overflow, and the column pager
    // inside it has a test of its own.
    return vnLinesText({
        QLatin1String("<div") + vnCommonAttrs(control, QStringLiteral("vnstringgrid")) + QLatin1Char('>'),
        QLatin1String("<div class=\"vngridbody\"><table class=\"vngridtable\"><tbody>"),
        QLatin1String("<template v-for=\"r in ") + rows + QLatin1String("\"><tr v-if=\"") + n + QLatin1String("__gr(r - 1) < ") + n
            + QLatin1String("__rc\" :key=\"r\" :style=\"{height: ") + n + QLatin1String("__rh + 'px'}\">"),
        QLatin1String("<template v-for=\"c in ") + cols + QLatin1String("\"><td v-if=\"") + n + QLatin1String("__gc(c - 1) < ") + n
            + QLatin1String("__cc\" :key=\"c\" :class=\"") + n + QLatin1String("__cls(r - 1, c - 1)\" :style=\"{width: ") + n
            + QLatin1String("__cw[c - 1] + 'px', minWidth: ") + n + QLatin1String("__cw[c - 1] + 'px', maxWidth: ") + n
            + QLatin1String("__cw[c - 1] + 'px'}\" @click=\"") + n + QLatin1String("__select(r - 1, c - 1)\" @dblclick=\"") + n
            + QLatin1String("__edit(r - 1, c - 1, $event)\">{{") + n + QLatin1String("__cell(r - 1, c - 1)}}</td></template>"),
        QStringLiteral("</tr></template>"),
        QStringLiteral("</tbody></table></div>"),
        QLatin1String("<div class=\"vngridpager\" v-if=\"") + n + QLatin1String("__rc - ") + n + QLatin1String("__fr > ") + rowPage
            + QLatin1String(" || ") + n + QLatin1String("__cc - ") + n + QLatin1String("__fc > ") + colPage + QLatin1String("\">"),
        QLatin1String("<el-pagination small layout=\"prev, pager, next\" :pager-count=\"5\" :page-size=\"") + rowPage
            + QLatin1String("\" :total=\"Math.max(0, ") + n + QLatin1String("__rc - ") + n
            + QLatin1String("__fr)\" :current-page=\"Math.floor((") + n + QLatin1String("__top - ") + n + QLatin1String("__fr) / ")
            + rowPage + QLatin1String(") + 1\" :disabled=\"!") + n + QLatin1String("__ena\" @current-change=\"") + n
            + QLatin1String("__page\"></el-pagination>"),
        QLatin1String("<el-pagination v-if=\"") + n + QLatin1String("__cc - ") + n + QLatin1String("__fc > ") + colPage
            + QLatin1String("\" small layout=\"prev, next\" :page-size=\"") + colPage + QLatin1String("\" :total=\"") + n
            + QLatin1String("__cc - ") + n + QLatin1String("__fc\" :current-page=\"Math.floor((") + n + QLatin1String("__left - ")
            + n + QLatin1String("__fc) / ") + colPage + QLatin1String(") + 1\" :disabled=\"!") + n
            + QLatin1String("__ena\" @current-change=\"") + n + QLatin1String("__pagecols\"></el-pagination>"),
        QStringLiteral("</div>"),
        QStringLiteral("</div>"),
    });
}

VORNA_EXPORT QString vnGetData(TComponent* ACtrl)
{
    const TStringGrid* control = grid(ACtrl);
    std::vector<std::string> lines;
    TVNStateWriter out(control, lines, TVNStateWriter::TShape::DataEntries);
    describe(control, out);
    return vnLinesText(lines);
}

// __edit works out column, row and old text when the editor opens, so the post names that cell
// even if the window moves before the field is left. Enter posts, and taking the input away can
// raise blur as well; the done flag is set before the removal, so finish acts only once. Escape
// and an unchanged text post nothing.
VORNA_EXPORT QString vnGetMethods(TComponent* ACtrl)
{
    TStringGrid* control = grid(ACtrl);
    const QString n = vnFullName(control);
    const QString t = QLatin1String("this.") + n;
    // Leaves two brackets open, those of vnevent and JSON.stringify; each method that uses it adds
    // the value, closes the inner one, then gives event name and handle and closes the outer one.
    const QString post = QLatin1String("this.vnevent(null,'") + n + QLatin1String("',JSON.stringify(");
    const QString handle = vnEventHandle(control);
    const QString rows = QString::number(kWindowRows);
    const QString cols = QString::number(kWindowCols);
    // __page turns a page number back into a top row: with one fixed row, page 2 posts 1 + 1 * (20
    // - 1) = 20, which the pager shows as page 2 again. The other coordinate is sent along
    // unchanged, as the server takes both at once.
    return vnLinesText({
        n + QLatin1String("__gr(r) {return r < ") + t + QLatin1String("__fr ? r : ") + t + QLatin1String("__top + r - ") + t
            + QLatin1String("__fr;},"),
        n + QLatin1String("__gc(c) {return c < ") + t + QLatin1String("__fc ? c : ") + t + QLatin1String("__left + c - ") + t
            + QLatin1String("__fc;},"),
        n + QLatin1String("__cell(r, c) {return this['") + n + QLatin1String("__c' + r + '_' + c];},"),
        n + QLatin1String("__cls(r, c) {let fixed = r < ") + t + QLatin1String("__fr || c < ") + t
            + QLatin1String("__fc;return {vngridfixed: fixed, vngridsel: !fixed && ") + t + QLatin1String("__gr(r) == ") + t
            + QLatin1String("__row && ") + t + QLatin1String("__gc(c) == ") + t + QLatin1String("__col};},"),
        n + QLatin1String("__select(r, c) {if (!") + t + QLatin1String("__ena || r < ") + t + QLatin1String("__fr || c < ") + t
            + QLatin1String("__fc) {return;}") + post + t + QLatin1String("__gc(c) + ',' + ") + t
            + QLatin1String("__gr(r)),'onselectcell',") + handle + QLatin1String(");},"),
        n + QLatin1String("__page(p) {") + post + QLatin1String("(") + t + QLatin1String("__fr + (p - 1) * (") + rows
            + QLatin1String(" - ") + t + QLatin1String("__fr)) + ',' + ") + t + QLatin1String("__left),'ontopleft',") + handle
            + QLatin1String(");},"),
        n + QLatin1String("__pagecols(p) {") + post + t + QLatin1String("__top + ',' + (") + t + QLatin1String("__fc + (p - 1) * (")
            + cols + QLatin1String(" - ") + t + QLatin1String("__fc))),'ontopleft',") + handle + QLatin1String(");},"),
        n + QLatin1String("__edit(r, c, e) {if (!") + t + QLatin1String("__ena || ") + t + QLatin1String("__ro || r < ") + t
            + QLatin1String("__fr || c < ") + t
            + QLatin1String("__fc) {return;}let me = this;let cell = e.currentTarget;let old = this.") + n
            + QLatin1String("__cell(r, c);let col = this.") + n + QLatin1String("__gc(c);let row = this.") + n
            + QLatin1String("__gr(r);let input = document.createElement('input');input.className = 'vngridedit';"
                            "input.value = old;let done = false;let finish = function (keep) {if (done) {return;}done = true;"
                            "let text = input.value;input.remove();if (keep && text !== old) {me.vnevent(null,'")
            + n + QLatin1String("',JSON.stringify(col + ',' + row + ',' + text),'onsetedittext',") + handle
            + QLatin1String(");}};input.addEventListener('keydown', function (k) {if (k.key === 'Enter') {finish(true);}"
                            " else if (k.key === 'Escape') {finish(false);}});input.addEventListener('blur', function () "
                            "{finish(true);});cell.appendChild(input);input.focus();input.select();},"),
    });
}

VORNA_EXPORT QString vnGetAction(TComponent* ACtrl)
{
    const TStringGrid* control = grid(ACtrl);
    TVNStateText out(control);
    describe(control, out);
    return vnActionText(out.State());
}

// Adds to the statements the caller has already gathered, where vnGetAction returns a text of its
// own.
VORNA_EXPORT void vnAppendAction(TComponent* ACtrl, TVNStatements& AStatements)
{
    const TStringGrid* control = grid(ACtrl);
    TVNStateWriter out(control, AStatements);
    describe(control, out);
}

// Returns an empty text on every path. A disabled grid drops the event without a refusal, before
// the message is even read.
VORNA_EXPORT QString vnGetEvent(TComponent* ACtrl, const QString& AData)
{
    TStringGrid* control = grid(ACtrl);
    if (!control->Enabled())
        return QString();
    const TVNEventMessage message = vnReadEvent(AData);
    int first = 0;
    int second = 0;
    if (message.Event == QLatin1String("ontopleft")) {
        // The lower bound wins when there are no scrolling rows: with one row that is also fixed,
        // the range is 1..1 instead of the empty 1..0. With 50 rows and one fixed it is 1..49.
        const int lastRow = qMax(control->FixedRows(), control->RowCount() - 1);
        const int lastCol = qMax(control->FixedCols(), control->ColCount() - 1);
        // readPosition has to stand first, as the comparisons use the numbers it fills in.
        if (!readPosition(message.Value, first, second, nullptr) || first < control->FixedRows() || first > lastRow
            || second < control->FixedCols() || second > lastCol) {
            vnRefuseEvent(control, QLatin1String("no top row and left column ") + quoted(message.Value));
            return QString();
        }
        // A repeated position ends here, so TopLeftChanged is not called for a window that did not
        // move.
        if (first == control->TopRow() && second == control->LeftCol())
            return QString();
        // Both coordinates are set before the one call of TopLeftChanged, so code reached from
        // there sees the new pair and not half of it.
        control->SetTopRow(first);
        control->SetLeftCol(second);
        control->TopLeftChanged();
        return QString();
    }
    // These two events name the column first, while "ontopleft" names the row first: "3,7" is
    // column 3 and row 7 here, but top row 3 and left column 7 there.
    const bool edit = message.Event == QLatin1String("onsetedittext");
    if (edit || message.Event == QLatin1String("onselectcell")) {
        QString text;
        // Checked against the real FixedCols and FixedRows, not the capped counts. With five
        // columns, one of them fixed, columns 1..4 pass.
        if (!readPosition(message.Value, first, second, edit ? &text : nullptr) || first < control->FixedCols()
            || first >= control->ColCount() || second < control->FixedRows() || second >= control->RowCount()) {
            vnRefuseEvent(control, QLatin1String("no scrolling cell at ") + quoted(message.Value));
            return QString();
        }
        // Selecting is dealt with before the ReadOnly test, so cells of a read-only grid can still
        // be selected.
        if (!edit) {
            if (!control->SelectCell(first, second))
                vnResendState(control);  // OnSelectCell kept the selection where it was
            return QString();
        }
        // The page tests __ro before it opens the editor, but its copy may be out of date by the
        // time the text arrives.
        if (control->ReadOnly()) {
            vnRefuseEvent(control, QStringLiteral("the grid is read-only"));
            return QString();
        }
        control->SetCells(first, second, text);
        control->SetEditText(first, second, text);
        return QString();
    }
    vnCommonEvent(control, message);
    return QString();
}
