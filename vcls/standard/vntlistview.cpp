// TListView: an Element UI el-table of kWindowRows rows from TopIndex on, under the Columns'
// captions, with a pager below when there are more items. Every row of the window is one state
// entry (the item's caption and sub-items), so an answer carries only the rows that changed and a
// list of any length costs the same per event.
//   onclick / ondblclick  a row (its item index): SelectItem (OnSelectItem), then OnClick / OnDblClick;
//   ontop                 the pager: the index of the new first row;
//   oncolumnclick         a header (its column index), posted when OnColumnClick is assigned.
// An index outside the items (or columns) changes nothing and sends the state again.
#include "vnVclsExports.h"

#include <cstdio>

namespace {

// Shows a long list through a fixed window of rows, so the state has the same number of row
// entries whatever the item count. describe writes the columns, counters and one entry per window
// slot; the page methods from methodsLines turn the slots back into table rows with absolute item
// indexes and post those indexes. applyEvent validates what comes back and moves the window,
// reports a column or selects an item. This constant ties the three together: slot count, page
// size and the index computed for a page must agree.
constexpr int kWindowRows = 20;
// Pixels taken from the table's height while the pager shows.
constexpr int kPagerHeight = 32;

TListView* control(TComponent* ACtrl)
{
    auto* view = qobject_cast<TListView*>(ACtrl);
    if (!view)
        throw std::invalid_argument("vntlistview: not a TListView");
    return view;
}

template <class TWriter>
void describe(const TListView* AView, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clWindow;
    options.Extra = "border:1px solid #dcdfe6;";
    AOut.Control(AView, options);
    const TListColumns& columns = AView->Columns();
    // Builds a JavaScript array literal, with unquoted keys, such as [{t:"Name",w:120,a:...}];
    // captions go through vnAppendQuoted. No columns gives [].
    std::string cols = "[";
    for (int c = 0; c < columns.Count(); ++c) {
        if (c > 0)
            cols.push_back(',');
        cols += "{t:";
        vnAppendQuoted(cols, columns[c]->Caption());
        cols += ",w:" + std::to_string(columns[c]->Width()) + ",a:\"" + vnAlignmentName(columns[c]->Alignment()) + "\"}";
    }
    cols.push_back(']');
    AOut.Entry(vnStateKey(AView, "cols"), cols);
    const int count = AView->Items().Count();
    AOut.Int("n", count);
    AOut.Int("top", AView->TopIndex());
    AOut.Int("idx", AView->ItemIndex());
    AOut.Bool("hdr", AView->ShowColumnHeaders());
    // The 2 is the top and bottom border, and the pager is deducted under the same condition that
    // shows it in headLines. Height 200 gives 198 with 20 items and 166 with 21; the result never
    // drops below 40.
    AOut.Int("th", qMax(40, AView->Height() - 2 - (count > kWindowRows ? kPagerHeight : 0)));
    // At least one cell, so the caption is still sent when there are no columns.
    const int cells = qMax(1, columns.Count());
    char suffix[8];
    std::string row;
    for (int r = 0; r < kWindowRows; ++r) {
        std::snprintf(suffix, sizeof(suffix), "r%d", r);
        const TListItem* item = AView->Items().Item(AView->TopIndex() + r);
        // Slots past the last item are written as null rather than skipped, otherwise they would
        // keep rows from the previous window. With 45 items and TopIndex 40, r0 to r4 hold items
        // and r5 to r19 are null.
        if (!item) {
            AOut.Entry(vnStateKey(AView, suffix), "null");
            continue;
        }
        row = "[";
        vnAppendQuoted(row, item->Caption());
        // Cell 0 is the caption, so column c takes sub-item c - 1: three columns give the caption
        // and sub-items 0 and 1.
        for (int c = 1; c < cells; ++c) {
            row.push_back(',');
            vnAppendQuoted(row, item->SubItems().value(c - 1));
        }
        row.push_back(']');
        AOut.Entry(vnStateKey(AView, suffix), row);
    }
}

const TVNKeptLines& keptExtra()
{
    // The separate hover rule keeps the selected row's colour, which the table's own hover
    // background would otherwise replace.
    static const TVNKeptLines lines(QStringList{
        vnBaseStyleLine(),
        QStringLiteral("<style>.vnlistview{display:flex;flex-direction:column;}.vnlistview .el-table{font:inherit;}"
                       ".vnlistview .el-table td,.vnlistview .el-table th{padding:2px 0;}.vnlistview .el-table "
                       "tr.vnlistviewsel td{background-color:#409eff;color:#ffffff;}.vnlistview .el-table tr.vnlistviewsel:hover "
                       "td{background-color:#409eff;}.vnlistviewpager{border-top:1px solid #ebeef5;}</style>")});
    return lines;
}

QStringList headLines(TListView* AView)
{
    const QString n = vnFullName(AView);
    // Row clicks are always bound since they also select; double clicks and header clicks only
    // when a handler is assigned.
    QString events = QLatin1String(" @row-click=\"") + n + QLatin1String("__click\"");
    if (AView->OnDblClick)
        events += QLatin1String(" @row-dblclick=\"") + n + QLatin1String("__dblclick\"");
    if (AView->OnColumnClick)
        events += QLatin1String(" @header-click=\"") + n + QLatin1String("__column\"");
    const QString rows = QString::number(kWindowRows);
    // The row key is the absolute item index, so paging gives rows new keys. The pager's page is
    // derived from __top: 40 / 20 + 1 is page 3, and a top of 45 still rounds down to page 3.
    return {QLatin1String("<div") + vnCommonAttrs(AView, QStringLiteral("vnlistview")) + QLatin1Char('>'),
            QLatin1String("<el-table :data=\"") + n + QLatin1String("__rows()\" :height=\"") + n
                + QLatin1String("__th\" size=\"mini\" border :show-header=\"") + n + QLatin1String("__hdr\" :row-class-name=\"") + n
                + QLatin1String("__rowcls\" row-key=\"i\"") + events + QLatin1Char('>'),
            QLatin1String("<el-table-column v-for=\"(col, ci) in ") + n
                + QLatin1String("__cols\" :key=\"ci\" :label=\"col.t\" :width=\"col.w\" :align=\"col.a\" :header-align=\"col.a\" "
                                "show-overflow-tooltip><template v-slot=\"scope\">{{scope.row.c[ci]}}</template></el-table-column>"),
            QStringLiteral("</el-table>"),
            QLatin1String("<el-pagination v-if=\"") + n + QLatin1String("__n > ") + rows
                + QLatin1String("\" class=\"vnlistviewpager\" small layout=\"prev, pager, next\" :pager-count=\"5\" :page-size=\"") + rows
                + QLatin1String("\" :total=\"") + n + QLatin1String("__n\" :current-page=\"Math.floor(") + n + QLatin1String("__top / ")
                + rows + QLatin1String(") + 1\" :disabled=\"!") + n + QLatin1String("__ena\" @current-change=\"") + n
                + QLatin1String("__page\"></el-pagination>"),
            QStringLiteral("</div>")};
}

QStringList methodsLines(TListView* AView)
{
    const QString n = vnFullName(AView);
    const QString t = QLatin1String("this.") + n;
    // An open call that each method completes with its value, event name, handle and closing
    // bracket.
    const QString post = QLatin1String("this.vnevent(null,'") + n + QLatin1String("',");
    const QString handle = vnEventHandle(AView);
    const QString rows = QString::number(kWindowRows);
    // __rows skips null slots and adds __top to the slot number, so slot 2 with a top of 40
    // becomes item 42. __click sets __idx before posting, which lets __rowcls highlight the row
    // without waiting for the answer. __column searches by caption when the column object has no
    // $index, and posts nothing if that fails. __page posts the first index of a page: page 3
    // gives (3 - 1) * 20 = 40.
    return {n + QLatin1String("__rows() {let rows = [];for (let i = 0; i < ") + rows + QLatin1String("; i++) {let r = this['") + n
                + QLatin1String("__r' + i];if (r) {rows.push({i: ") + t + QLatin1String("__top + i, c: r});}}return rows;},"),
            n + QLatin1String("__rowcls(s) {return s.row.i === ") + t + QLatin1String("__idx ? 'vnlistviewsel' : '';},"),
            n + QLatin1String("__click(row) {if (!") + t + QLatin1String("__ena) {return;}") + t + QLatin1String("__idx = row.i;") + post
                + QLatin1String("JSON.stringify(String(row.i)),'onclick',") + handle + QLatin1String(");},"),
            n + QLatin1String("__dblclick(row) {if (!") + t + QLatin1String("__ena) {return;}") + post
                + QLatin1String("JSON.stringify(String(row.i)),'ondblclick',") + handle + QLatin1String(");},"),
            n + QLatin1String("__column(col) {let ci = col.$index !== undefined ? col.$index : -1;if (ci < 0) {ci = ") + t
                + QLatin1String("__cols.findIndex(function (c) {return c.t === col.label;});}if (!") + t
                + QLatin1String("__ena || ci < 0) {return;}") + post + QLatin1String("JSON.stringify(String(ci)),'oncolumnclick',") + handle
                + QLatin1String(");},"),
            n + QLatin1String("__page(p) {") + post + QLatin1String("JSON.stringify(String((p - 1) * ") + rows + QLatin1String(")),'ontop',") + handle
                + QLatin1String(");},")};
}

void applyEvent(TListView* AView, const TVNEventMessage& AMessage)
{
    const QString& e = AMessage.Event;
    const bool click = e == QLatin1String("onclick");
    const bool dblclick = e == QLatin1String("ondblclick");
    const bool top = e == QLatin1String("ontop");
    const bool column = e == QLatin1String("oncolumnclick");
    // Events without an index leave here, before the value is parsed as a number.
    if (!click && !dblclick && !top && !column) {
        vnCommonEvent(AView, AMessage);
        return;
    }
    int index = -1;
    const int count = column ? AView->Columns().Count() : AView->Items().Count();
    // Index 0 is accepted for the pager even with no items, since the top of an empty list is
    // still 0. Otherwise 45 items allow 0 to 44, and a header click is measured against the
    // columns instead.
    const bool inRange = vnReadInt(AMessage.Value, index) && index >= 0 && (index < count || (top && index == 0));
    if (!inRange) {
        // Only the first 40 characters of the received value go into the message.
        vnRefuseEvent(AView, QLatin1String(column ? "no column \"" : "no item \"") + AMessage.Value.left(40) + QLatin1Char('"'));
        return;
    }
    if (top) {
        AView->SetTopIndex(index);
        return;
    }
    if (column) {
        AView->ColumnClick(AView->Columns()[index]);
        return;
    }
    // Selection comes first, so the click handlers run with the new item already selected; paging
    // and header clicks have returned by now and leave the selection alone.
    AView->SelectItem(index);
    if (dblclick)
        AView->DblClick();
    else
        AView->Click();
}

} // namespace

// Placed after the namespace so the functions above, which are local to this file, are already
// declared where the exports are generated.
VN_RENDERER_EXPORTS(TListView)
