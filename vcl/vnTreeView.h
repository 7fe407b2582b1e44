// TTreeView with its nodes. TTreeNodes owns every node of one tree; each node has a number,
// ItemId, that is unique in its tree and never reused, and GetNode finds a node by that number
// through a hash (the page names nodes by it). Walks over the tree here use loops, not recursion,
// so a tree of any depth is safe.
//
// Setters fire nothing (Expanded, Selected, Text). The renderer asks and tells through
// CanChange/Change, CanExpand/Expand and CanCollapse/Collapse of TTreeView, which run OnChanging,
// OnChange, OnExpanding, OnExpanded, OnCollapsing and OnCollapsed.
#pragma once

#include "vnControls.h"

#include <QHash>
#include <QList>

class TTreeNodes;
class TTreeView;

class VORNA_VCL_EXPORT TTreeNode
{
public:
  QString Text() const { return FText; }
  void SetText(const QString& v) { FText = v; }
  // Unique in the tree, above 0, never reused.
  qint64 ItemId() const { return FItemId; }
  TTreeNodes* Owner() const { return FOwner; }
  TTreeView* TreeView() const;
  TTreeNode* Parent() const { return FParent; }

  int Count() const { return int(FChildren.size()); }
  TTreeNode* Item(int AIndex) const { return FChildren.value(AIndex); }
  bool HasChildren() const { return !FChildren.isEmpty(); }
  // Position among its siblings.
  int Index() const;
  // 0 for a top-level node.
  int Level() const;
  TTreeNode* GetFirstChild() const { return FChildren.value(0); }
  TTreeNode* GetLastChild() const { return FChildren.isEmpty() ? nullptr : FChildren.last(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The next node in the order the tree lists its nodes (depth first); nullptr after the last.
  TTreeNode* GetNext() const;

  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool v) { FExpanded = v; }
  void Expand(bool ARecurse);
  void Collapse(bool ARecurse);
  // True when every ancestor is expanded.
  bool IsVisible() const;
  // Expands every ancestor.
  void MakeVisible();

  bool Selected() const;
  void SetSelected(bool v);

  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int v) { FImageIndex = v; }
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int v) { FSelectedIndex = v; }
  void* Data() const { return FData; }
  void SetData(void* v) { FData = v; }

  // Removes the node (and its children) from the tree and frees them.
  void Delete();
  void DeleteChildren();

private:
  friend class TTreeNodes;
  TTreeNode(TTreeNodes* AOwner, qint64 AItemId) : FOwner(AOwner), FItemId(AItemId) {}
  ~TTreeNode() = default;
  QList<TTreeNode*>& Siblings() const;

  TTreeNodes* FOwner;
  qint64 FItemId;
  TTreeNode* FParent = nullptr;
  QList<TTreeNode*> FChildren;
  QString FText;
  bool FExpanded = false;
  int FImageIndex = -1;
  int FSelectedIndex = -1;
  void* FData = nullptr;
};

class VORNA_VCL_EXPORT TTreeNodes
{
public:
  explicit TTreeNodes(TTreeView* AOwner) : FOwner(AOwner) {}
  TTreeNodes(const TTreeNodes&) = delete;
  TTreeNodes& operator=(const TTreeNodes&) = delete;
  ~TTreeNodes();

  TTreeView* Owner() const { return FOwner; }
  // A new last sibling of ASibling (a new last top-level node when ASibling is nullptr).
  TTreeNode* Add(TTreeNode* ASibling, const QString& AText);
  // A new first sibling of ASibling (a new first top-level node when nullptr).
  TTreeNode* AddFirst(TTreeNode* ASibling, const QString& AText);
  // A new last (first) child of AParent (top level when nullptr).
  TTreeNode* AddChild(TTreeNode* AParent, const QString& AText);
  TTreeNode* AddChildFirst(TTreeNode* AParent, const QString& AText);
  // A new node just before ASibling (the last top-level node when nullptr).
  TTreeNode* Insert(TTreeNode* ASibling, const QString& AText);
  void Delete(TTreeNode* ANode);
  void Clear();
  void BeginUpdate() {}
  void EndUpdate() {}

  // Every node, at any depth.
  int Count() const { return int(FById.size()); }
  // The node at AIndex in the order the tree lists them (a walk: for loops use GetNext).
  TTreeNode* Item(int AIndex) const;
  TTreeNode* GetFirstNode() const { return FRoots.value(0); }
  const QList<TTreeNode*>& TopLevel() const { return FRoots; }
  // The node with that ItemId, or nullptr; a hash lookup.
  TTreeNode* GetNode(qint64 AItemId) const { return FById.value(AItemId); }
  // True when ANode is a live node of this tree.
  bool Contains(const TTreeNode* ANode) const;

private:
  friend class TTreeNode;
  TTreeNode* create(TTreeNode* AParent, int AIndex, const QString& AText);

  TTreeView* FOwner;
  QList<TTreeNode*> FRoots;
  QHash<qint64, TTreeNode*> FById;
  qint64 FLastId = 0;
};

using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;

class VORNA_VCL_EXPORT TTreeView : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_PROPERTY(bool ShowLines READ ShowLines WRITE SetShowLines)
  Q_PROPERTY(bool ShowRoot READ ShowRoot WRITE SetShowRoot)
  Q_PROPERTY(bool ShowButtons READ ShowButtons WRITE SetShowButtons)
  Q_PROPERTY(bool AutoExpand READ AutoExpand WRITE SetAutoExpand)
  Q_PROPERTY(bool HideSelection READ HideSelection WRITE SetHideSelection)

public:
  explicit TTreeView(TComponent* AOwner = nullptr);
  ~TTreeView() override;

  TTreeNodes& Items() { return FItems; }
  const TTreeNodes& Items() const { return FItems; }
  TTreeNode* Selected() const { return FSelected; }
  // Takes a node of this tree or nullptr; fires nothing.
  void SetSelected(TTreeNode* ANode);
  void FullExpand();
  void FullCollapse();

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v) { FReadOnly = v; Changed(); }
  bool ShowLines() const { return FShowLines; }
  void SetShowLines(bool v) { FShowLines = v; Changed(); }
  bool ShowRoot() const { return FShowRoot; }
  void SetShowRoot(bool v) { FShowRoot = v; Changed(); }
  bool ShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool v) { FShowButtons = v; Changed(); }
  bool AutoExpand() const { return FAutoExpand; }
  void SetAutoExpand(bool v) { FAutoExpand = v; Changed(); }
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool v) { FHideSelection = v; Changed(); }

  // Ask the handlers (true when the change may go ahead) and report changes made.
  virtual bool CanChange(TTreeNode* ANode);
  virtual void Change(TTreeNode* ANode);
  virtual bool CanExpand(TTreeNode* ANode);
  virtual void Expand(TTreeNode* ANode);  // fires OnExpanded
  virtual bool CanCollapse(TTreeNode* ANode);
  virtual void Collapse(TTreeNode* ANode);  // fires OnCollapsed

  TTVChangedEvent OnChange;
  TTVChangingEvent OnChanging;
  TTVExpandingEvent OnExpanding;
  TTVCollapsingEvent OnCollapsing;
  TTVExpandedEvent OnExpanded;
  TTVExpandedEvent OnCollapsed;

private:
  friend class TTreeNodes;
  TTreeNodes FItems;
  TTreeNode* FSelected = nullptr;
  bool FReadOnly = false;
  bool FShowLines = true;
  bool FShowRoot = true;
  bool FShowButtons = true;
  bool FAutoExpand = false;
  bool FHideSelection = true;
};
