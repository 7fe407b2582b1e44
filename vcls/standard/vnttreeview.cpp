// TTreeView: an Element UI el-tree of the nodes that are in view (top-level nodes and the children
// of expanded nodes), each named by its ItemId. A collapsed node with children carries one empty
// stand-in child so that the page shows its expand arrow. At most kMaxSentNodes nodes are sent:
// past that, each list that was cut ends in a "… n more" row, so the answer stays bounded however
// large the part of the tree in view is. The whole tree is one state entry.
//
// Events carry a node's ItemId, looked up in the tree's hash; a number that names no node, or a
// node hidden under a collapsed one, changes nothing and sends the state again:
//   onchange     a click on a node: OnChanging may keep the old selection, else the node is
//                selected and OnChange runs (then OnClick);
//   onexpanding  OnExpanding may refuse, else the node is expanded and OnExpanded runs;
//   oncollapsing the same with OnCollapsing and OnCollapsed.
#include "vnVclsExports.h"

namespace {

constexpr int kMaxSentNodes = 1000;

TTreeView* control(TComponent* ACtrl)
{
    auto* tree = qobject_cast<TTreeView*>(ACtrl);
    if (!tree)
        throw std::invalid_argument("vnttreeview: not a TTreeView");
    return tree;
}

// The nodes in view as a nested array literal, and the ids of the expanded ones. A work list
// walks the tree, so its depth does not matter.
void nodesInView(const TTreeView* ATree, std::string& ANodes, std::string& AExpanded)
{
    struct TFrame
    {
        const TTreeNode* Parent;  // nullptr: the top level
        int Next;
    };
    const TTreeNodes& items = ATree->Items();
    std::vector<TFrame> stack{{nullptr, 0}};
    int sent = 0;
    ANodes = "[";
    AExpanded = "[";
    while (!stack.empty()) {
        TFrame& frame = stack.back();
        const int count = frame.Parent ? frame.Parent->Count() : int(items.TopLevel().size());
        if (frame.Next < count && sent >= kMaxSentNodes) {
            if (frame.Next > 0)
                ANodes.push_back(',');
            const std::string parent = frame.Parent ? std::to_string(frame.Parent->ItemId()) : std::string("0");
            ANodes += "{id:\"m" + parent + "\",t:\"\\u2026 " + std::to_string(count - frame.Next) + " more\",x:1}";
            frame.Next = count;
        }
        if (frame.Next >= count) {
            stack.pop_back();
            ANodes.push_back(']');
            if (!stack.empty())
                ANodes.push_back('}');
            continue;
        }
        const TTreeNode* node = frame.Parent ? frame.Parent->Item(frame.Next) : items.TopLevel().at(frame.Next);
        if (frame.Next++ > 0)
            ANodes.push_back(',');
        ++sent;
        const std::string id = std::to_string(node->ItemId());
        ANodes += "{id:" + id + ",t:";
        vnAppendQuoted(ANodes, node->Text());
        if (!node->HasChildren()) {
            ANodes.push_back('}');
            continue;
        }
        if (!node->Expanded()) {
            ANodes += ",c:[{id:\"p" + id + "\",t:\"\",x:1}]}";
            continue;
        }
        AExpanded.append(AExpanded.size() > 1 ? "," : "").append(id);
        ANodes += ",c:[";
        stack.push_back({node, 0});
    }
    AExpanded.push_back(']');
}

template <class TWriter>
void describe(const TTreeView* ATree, TWriter& AOut)
{
    TVNStyleOptions options;
    options.PlainColor = clWindow;
    options.Extra = "overflow:auto;border:1px solid #dcdfe6;";
    AOut.Control(ATree, options);
    std::string nodes;
    std::string expanded;
    nodesInView(ATree, nodes, expanded);
    AOut.Entry(vnStateKey(ATree, "nodes"), nodes);
    AOut.Entry(vnStateKey(ATree, "exp"), expanded);
    const TTreeNode* selected = ATree->Selected();
    AOut.Entry(vnStateKey(ATree, "sel"), selected ? std::to_string(selected->ItemId()) : std::string("0"));
}

const TVNKeptLines& keptExtra()
{
    static const TVNKeptLines lines(QStringList{
        vnBaseStyleLine(),
        QStringLiteral("<style>.vntreeview .el-tree{background:transparent;font:inherit;color:inherit;}"
                       ".vntreeview .vntreesel{background-color:#409eff;color:#ffffff;padding:0 3px;border-radius:2px;}"
                       ".vntreeview .vntreemore{color:#909399;font-style:italic;}</style>")});
    return lines;
}

QStringList headLines(TTreeView* ATree)
{
    const QString n = vnFullName(ATree);
    return {QLatin1String("<div") + vnCommonAttrs(ATree, QStringLiteral("vntreeview")) + QLatin1Char('>'),
            QLatin1String("<el-tree :data=\"") + n + QLatin1String("__nodes\" node-key=\"id\" :props=\"{label: 't', children: 'c'}\" "
                                                                ":default-expanded-keys=\"")
                + n + QLatin1String("__exp\" :expand-on-click-node=\"false\" :indent=\"16\" @node-click=\"") + n
                + QLatin1String("__click\" @node-expand=\"") + n + QLatin1String("__toggle($event, 'onexpanding')\" @node-collapse=\"") + n
                + QLatin1String("__toggle($event, 'oncollapsing')\">"),
            QLatin1String("<template v-slot=\"{data}\"><span :class=\"{vntreesel: data.id === ") + n
                + QLatin1String("__sel, vntreemore: data.x}\">{{data.t}}</span></template>"),
            QStringLiteral("</el-tree>"), QStringLiteral("</div>")};
}

QStringList methodsLines(TTreeView* ATree)
{
    const QString n = vnFullName(ATree);
    const QString t = QLatin1String("this.") + n;
    const QString handle = vnEventHandle(ATree);
    return {n + QLatin1String("__click(data) {if (data.x || !") + t + QLatin1String("__ena) {return;}this.vnevent(null,'") + n
                + QLatin1String("',JSON.stringify(String(data.id)),'onchange',") + handle + QLatin1String(");},"),
            n + QLatin1String("__toggle(data, what) {if (data.x || !") + t + QLatin1String("__ena) {return;}this.vnevent(null,'") + n
                + QLatin1String("',JSON.stringify(String(data.id)),what,") + handle + QLatin1String(");},")};
}

void applyEvent(TTreeView* ATree, const TVNEventMessage& AMessage)
{
    const QString& e = AMessage.Event;
    const bool select = e == QLatin1String("onchange");
    const bool expand = e == QLatin1String("onexpanding");
    const bool collapse = e == QLatin1String("oncollapsing");
    if (!select && !expand && !collapse) {
        vnCommonEvent(ATree, AMessage);
        return;
    }
    bool ok = false;
    const qint64 id = AMessage.Value.trimmed().toLongLong(&ok, 10);
    TTreeNode* node = ok ? ATree->Items().GetNode(id) : nullptr;
    if (!node) {
        vnRefuseEvent(ATree, QLatin1String("no node \"") + AMessage.Value.left(40) + QLatin1Char('"'));
        return;
    }
    if (!node->IsVisible()) {
        vnRefuseEvent(ATree, QStringLiteral("node %1 is not in view").arg(id));
        return;
    }
    if (select) {
        if (node != ATree->Selected()) {
            if (!ATree->CanChange(node)) {
                vnResendState(ATree);
                return;
            }
            ATree->SetSelected(node);
            ATree->Change(node);
        }
        ATree->Click();
        return;
    }
    if (!node->HasChildren() || node->Expanded() == expand) {
        vnResendState(ATree);  // the page shows what it asked for already, or there is nothing to open
        return;
    }
    if (expand ? !ATree->CanExpand(node) : !ATree->CanCollapse(node)) {
        vnResendState(ATree);
        return;
    }
    node->SetExpanded(expand);
    if (expand)
        ATree->Expand(node);
    else
        ATree->Collapse(node);
}

} // namespace

VN_RENDERER_EXPORTS(TTreeView)
