/*
 * Implements a tree of nodes in which the parent links, the child lists, the top-level list and
 * the id hash have to agree. New nodes pass through create, which fills all of these, and removals
 * pass through TTreeNodes::Delete, which undoes them and clears the view's selection if it pointed
 * at a freed node. Navigation derives positions from the sibling lists on demand instead of
 * storing them. The view's Can... methods ask a handler for permission, and their counterparts
 * report afterwards; neither kind touches the tree itself.
 */
#include "vnTreeView.h"

namespace {

// The node, and with ARecurse every node below it, through a work list.
void setExpandedBelow(TTreeNode* ANode, bool AExpanded, bool ARecurse)
{
  QList<TTreeNode*> work{ANode};
  while (!work.isEmpty()) {
    TTreeNode* node = work.takeLast();
    node->SetExpanded(AExpanded);
    if (ARecurse) {
      for (int i = 0; i < node->Count(); ++i)
        work.append(node->Item(i));
    }
  }
}

} // namespace

// --- TTreeNode ---

TTreeView* TTreeNode::TreeView() const
{
  return FOwner->Owner();
}

QList<TTreeNode*>& TTreeNode::Siblings() const
{
  // A top-level node has no parent, so its siblings are the owner's root list. The reference is to
  // the live list, which lets Delete unlink through it.
  return FParent ? FParent->FChildren : FOwner->FRoots;
}

int TTreeNode::Index() const
{
  return int(Siblings().indexOf(const_cast<TTreeNode*>(this)));
}

int TTreeNode::Level() const
{
  int level = 0;
  for (const TTreeNode* p = FParent; p; p = p->FParent)
    ++level;
  return level;
}

TTreeNode* TTreeNode::GetNextSibling() const
{
  const QList<TTreeNode*>& siblings = Siblings();
  // For the last sibling the index is one past the end, where value() gives nullptr.
  return siblings.value(siblings.indexOf(const_cast<TTreeNode*>(this)) + 1);
}

TTreeNode* TTreeNode::GetPrevSibling() const
{
  const QList<TTreeNode*>& siblings = Siblings();
  const qsizetype at = siblings.indexOf(const_cast<TTreeNode*>(this));
  return at > 0 ? siblings.value(at - 1) : nullptr;
}

TTreeNode* TTreeNode::GetNext() const
{
  if (!FChildren.isEmpty())
    return FChildren.first();
  // Without children, climb until some ancestor has a next sibling. With roots A (children B, C)
  // and D, GetNext of C finds no sibling, moves to A and returns D.
  for (const TTreeNode* n = this; n; n = n->FParent) {
    if (TTreeNode* next = n->GetNextSibling())
      return next;
  }
  return nullptr;
}

void TTreeNode::Expand(bool ARecurse)
{
  setExpandedBelow(this, true, ARecurse);
}

void TTreeNode::Collapse(bool ARecurse)
{
  setExpandedBelow(this, false, ARecurse);
}

bool TTreeNode::IsVisible() const
{
  for (const TTreeNode* p = FParent; p; p = p->FParent) {
    if (!p->FExpanded)
      return false;
  }
  return true;
}

void TTreeNode::MakeVisible()
{
  // The node's own flag stays as it was; only its ancestors decide whether it shows.
  for (TTreeNode* p = FParent; p; p = p->FParent)
    p->FExpanded = true;
}

bool TTreeNode::Selected() const
{
  return TreeView() && TreeView()->Selected() == this;
}

void TTreeNode::SetSelected(bool v)
{
  if (!TreeView())
    return;
  // Deselecting a node that is not selected leaves the selection of another node alone.
  if (v)
    TreeView()->SetSelected(this);
  else if (Selected())
    TreeView()->SetSelected(nullptr);
}

void TTreeNode::Delete()
{
  FOwner->Delete(this);
}

void TTreeNode::DeleteChildren()
{
  // Delete unlinks the node from FChildren, so the list shrinks on each pass and the loop ends.
  while (!FChildren.isEmpty())
    FOwner->Delete(FChildren.last());
}

// --- TTreeNodes ---

TTreeNodes::~TTreeNodes()
{
  Clear();
}

TTreeNode* TTreeNodes::create(TTreeNode* AParent, int AIndex, const QString& AText)
{
  // The increment comes first, so ids start at 1 and 0 never names a node.
  auto* node = new TTreeNode(this, ++FLastId);
  node->FParent = AParent;
  node->FText = AText;
  QList<TTreeNode*>& list = AParent ? AParent->FChildren : FRoots;
  list.insert(qBound(0, AIndex, int(list.size())), node);
  FById.insert(node->FItemId, node);
  return node;
}

bool TTreeNodes::Contains(const TTreeNode* ANode) const
{
  // Each tree counts its ids from 1, so a node of another tree may have the same id; comparing the
  // pointers tells them apart. ANode is dereferenced, so it must be nullptr or a live node.
  return ANode && FById.value(ANode->FItemId) == ANode;
}

TTreeNode* TTreeNodes::Add(TTreeNode* ASibling, const QString& AText)
{
  // A sibling from another tree counts as nullptr, and the new node goes to the top level.
  TTreeNode* parent = Contains(ASibling) ? ASibling->FParent : nullptr;
  return create(parent, parent ? parent->Count() : int(FRoots.size()), AText);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* ASibling, const QString& AText)
{
  return create(Contains(ASibling) ? ASibling->FParent : nullptr, 0, AText);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* AParent, const QString& AText)
{
  TTreeNode* parent = Contains(AParent) ? AParent : nullptr;
  return create(parent, parent ? parent->Count() : int(FRoots.size()), AText);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* AParent, const QString& AText)
{
  return create(Contains(AParent) ? AParent : nullptr, 0, AText);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* ASibling, const QString& AText)
{
  if (!Contains(ASibling))
    return create(nullptr, int(FRoots.size()), AText);
  // Taking the sibling's index pushes it back one place: a sibling at 2 moves to 3.
  return create(ASibling->FParent, ASibling->Index(), AText);
}

void TTreeNodes::Delete(TTreeNode* ANode)
{
  if (!Contains(ANode))
    return;
  // Only the subtree's top node needs unlinking, as the lists holding its descendants are freed
  // with their parents.
  ANode->Siblings().removeOne(ANode);
  // The subtree goes with a work list: no recursion, whatever the depth.
  QList<TTreeNode*> work{ANode};
  while (!work.isEmpty()) {
    TTreeNode* node = work.takeLast();
    // The children are queued before the node, and with it its FChildren, is deleted.
    work.append(node->FChildren);
    FById.remove(node->FItemId);
    if (FOwner && FOwner->FSelected == node)
      FOwner->FSelected = nullptr;
    delete node;
  }
}

void TTreeNodes::Clear()
{
  while (!FRoots.isEmpty())
    Delete(FRoots.last());
}

TTreeNode* TTreeNodes::Item(int AIndex) const
{
  if (AIndex < 0 || AIndex >= Count())
    return nullptr;
  TTreeNode* node = GetFirstNode();
  for (int i = 0; node && i < AIndex; ++i)
    node = node->GetNext();
  return node;
}

// --- TTreeView ---

TTreeView::TTreeView(TComponent* AOwner) : TWinControl(AOwner), FItems(this)
{
  SetColor(clWindow);
  SetTabStop(true);
}

TTreeView::~TTreeView()
{
  // Clearing here, while the view's members still exist, matters because Delete accesses
  // FSelected, which is destroyed before FItems.
  FItems.Clear();
}

void TTreeView::SetSelected(TTreeNode* ANode)
{
  Changed();
  // A node from another tree clears the selection.
  FSelected = FItems.Contains(ANode) ? ANode : nullptr;
}

void TTreeView::FullExpand()
{
  // GetNext ignores the expanded flags, so changing them during the walk skips no node.
  for (TTreeNode* n = FItems.GetFirstNode(); n; n = n->GetNext())
    n->SetExpanded(true);
}

void TTreeView::FullCollapse()
{
  for (TTreeNode* n = FItems.GetFirstNode(); n; n = n->GetNext())
    n->SetExpanded(false);
}

bool TTreeView::CanChange(TTreeNode* ANode)
{
  // Without a handler the change is allowed; a handler refuses by setting the referenced flag to
  // false.
  bool allow = true;
  if (OnChanging)
    OnChanging(this, ANode, allow);
  return allow;
}

void TTreeView::Change(TTreeNode* ANode)
{
  if (OnChange)
    OnChange(this, ANode);
}

bool TTreeView::CanExpand(TTreeNode* ANode)
{
  bool allow = true;
  if (OnExpanding)
    OnExpanding(this, ANode, allow);
  return allow;
}

void TTreeView::Expand(TTreeNode* ANode)
{
  if (OnExpanded)
    OnExpanded(this, ANode);
}

bool TTreeView::CanCollapse(TTreeNode* ANode)
{
  bool allow = true;
  if (OnCollapsing)
    OnCollapsing(this, ANode, allow);
  return allow;
}

void TTreeView::Collapse(TTreeNode* ANode)
{
  if (OnCollapsed)
    OnCollapsed(this, ANode);
}
