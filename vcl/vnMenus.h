// Menus: TMenuItem (a tree of items), TMainMenu and TPopupMenu.
//
// Items are components of their owner (normally the form), and the tree is kept apart from
// ownership, as on the desktop: Add() links an item below another one. Destroying an item
// destroys its sub-items. A menu's root item (Items()) is owned by the menu.
#pragma once

#include "vnClasses.h"

#include <QList>
#include <QString>

class TMenu;

class VORNA_VCL_EXPORT TMenuItem : public TComponent
{
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
  Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
  Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(int ImageIndex READ ImageIndex WRITE SetImageIndex)
  Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
  Q_PROPERTY(bool RadioItem READ RadioItem WRITE SetRadioItem)
  Q_PROPERTY(QString ShortCut READ ShortCut WRITE SetShortCut)

public:
  explicit TMenuItem(TComponent* AOwner = nullptr);
  ~TMenuItem() override;

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& v) { FCaption = v; Changed(); }
  bool Checked() const { return FChecked; }
  // Checking a RadioItem unchecks the other radio items of its GroupIndex under the same parent.
  void SetChecked(bool v);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; Changed(); }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; Changed(); }
  QString Hint() const { return FHint; }
  void SetHint(const QString& v) { FHint = v; Changed(); }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int v) { FImageIndex = v; Changed(); }
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int v) { FGroupIndex = v; Changed(); }
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool v) { FRadioItem = v; Changed(); }
  QString ShortCut() const { return FShortCut; }  // as text, "Ctrl+S"
  void SetShortCut(const QString& v) { FShortCut = v; Changed(); }
  bool IsLine() const { return FCaption == QLatin1String("-"); }

  // The tree.
  int Count() const { return int(FItems.size()); }
  TMenuItem* Items(int AIndex) const { return FItems.value(AIndex); }
  TMenuItem* Parent() const { return FParentItem; }
  int MenuIndex() const;
  void Add(TMenuItem* AItem);
  void Insert(int AIndex, TMenuItem* AItem);
  void Remove(TMenuItem* AItem);
  TMenuItem* Find(const QString& ACaption) const;  // direct sub-item by caption, case-insensitive
  // The menu whose tree holds this item, nullptr when it is in none.
  TMenu* GetParentMenu() const;

  virtual void Click();  // fires OnClick when assigned
  TNotifyEvent OnClick;

private:
  friend class TMenu;
  QString FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  QString FHint;
  int FImageIndex = -1;
  int FGroupIndex = 0;
  bool FRadioItem = false;
  QString FShortCut;
  QList<TMenuItem*> FItems;
  TMenuItem* FParentItem = nullptr;
  TMenu* FMenu = nullptr;  // set on the root item only
};

class VORNA_VCL_EXPORT TMenu : public TComponent
{
  Q_OBJECT

public:
  explicit TMenu(TComponent* AOwner = nullptr);
  ~TMenu() override;

  // The invisible root item; the top-level entries are its sub-items.
  TMenuItem* Items() const { return FItems; }

private:
  TMenuItem* FItems = nullptr;
};

class VORNA_VCL_EXPORT TMainMenu : public TMenu
{
  Q_OBJECT
  Q_PROPERTY(bool AutoMerge READ AutoMerge WRITE SetAutoMerge)

public:
  explicit TMainMenu(TComponent* AOwner = nullptr);
  ~TMainMenu() override;

  bool AutoMerge() const { return FAutoMerge; }
  void SetAutoMerge(bool v) { FAutoMerge = v; Changed(); }

private:
  bool FAutoMerge = false;
};

class VORNA_VCL_EXPORT TPopupMenu : public TMenu
{
  Q_OBJECT
  Q_PROPERTY(bool AutoPopup READ AutoPopup WRITE SetAutoPopup)

public:
  explicit TPopupMenu(TComponent* AOwner = nullptr);
  ~TPopupMenu() override;

  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool v) { FAutoPopup = v; Changed(); }
  // Fires OnPopup (the browser shows the menu itself).
  virtual void Popup(int X, int Y);

  TNotifyEvent OnPopup;

private:
  bool FAutoPopup = true;
};
