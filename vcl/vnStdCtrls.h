// Standard controls: TLabel, TButton, TEdit, TMemo, TCheckBox, TRadioButton, TComboBox, TListBox.
//
// Which setters fire events (as on the desktop, so a renderer that stores a browser value does not
// fire the handler a second time):
//   TEdit/TMemo   SetText (and SetLines) fire OnChange when the text changes;
//   TCheckBox     SetChecked/SetState fire OnClick when the state changes;
//   TRadioButton  SetChecked(true) unchecks the other radio buttons on the same Parent and fires
//                 OnClick when the button becomes checked;
//   TComboBox     SetItemIndex/SetText fire nothing (a renderer calls Change() / Select());
//   TListBox      SetItemIndex fires nothing (a renderer calls Click()).
#pragma once

#include "vnControls.h"

#include <QSet>
#include <QStringList>

class VORNA_VCL_EXPORT TLabel : public TGraphicControl
{
  Q_OBJECT
  Q_PROPERTY(Vcl::TAlignment Alignment READ Alignment WRITE SetAlignment)
  Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
  Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
  Q_PROPERTY(Vcl::TTextLayout Layout READ Layout WRITE SetLayout)
  Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)

public:
  explicit TLabel(TComponent* AOwner = nullptr);
  ~TLabel() override;

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment v) { FAlignment = v; Changed(); }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool v) { FAutoSize = v; Changed(); }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v) { FWordWrap = v; Changed(); }
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout v) { FLayout = v; Changed(); }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool v) { FTransparent = v; Changed(); }


protected:
  // Every setter above stamps its change.
  const std::type_info& StampedClass() const override { return typeid(TLabel); }

private:
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = true;
  bool FWordWrap = false;
  TTextLayout FLayout = tlTop;
  bool FTransparent = false;
};

class VORNA_VCL_EXPORT TButton : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(bool Default READ Default WRITE SetDefault)
  Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
  Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)

public:
  explicit TButton(TComponent* AOwner = nullptr);
  ~TButton() override;

  bool Default() const { return FDefault; }
  void SetDefault(bool v) { FDefault = v; Changed(); }
  bool Cancel() const { return FCancel; }
  void SetCancel(bool v) { FCancel = v; Changed(); }
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int v) { FModalResult = v; Changed(); }


protected:
  // Every setter above stamps its change.
  const std::type_info& StampedClass() const override { return typeid(TButton); }

private:
  bool FDefault = false;
  bool FCancel = false;
  int FModalResult = 0;
};

class VORNA_VCL_EXPORT TEdit : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_PROPERTY(QChar PasswordChar READ PasswordChar WRITE SetPasswordChar)
  Q_PROPERTY(bool NumbersOnly READ NumbersOnly WRITE SetNumbersOnly)
  Q_PROPERTY(QString TextHint READ TextHint WRITE SetTextHint)
  Q_PROPERTY(Vcl::TEditCharCase CharCase READ CharCase WRITE SetCharCase)
  Q_PROPERTY(Vcl::TAlignment Alignment READ Alignment WRITE SetAlignment)

public:
  explicit TEdit(TComponent* AOwner = nullptr);
  ~TEdit() override;

  int MaxLength() const { return FMaxLength; }  // 0 = no limit; limits typing, not SetText
  void SetMaxLength(int v) { FMaxLength = v; Changed(); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v) { FReadOnly = v; Changed(); }
  QChar PasswordChar() const { return FPasswordChar; }  // QChar() = shown as typed
  void SetPasswordChar(QChar v) { FPasswordChar = v; Changed(); }
  bool NumbersOnly() const { return FNumbersOnly; }
  void SetNumbersOnly(bool v) { FNumbersOnly = v; Changed(); }
  QString TextHint() const { return FTextHint; }
  void SetTextHint(const QString& v) { FTextHint = v; Changed(); }
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase v);  // converts the present text
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment v) { FAlignment = v; Changed(); }

  // Fires OnChange when assigned.
  virtual void Change();
  TNotifyEvent OnChange;

protected:
  void SetTextValue(const QString& v) override;


protected:
  // Every setter above stamps its change.
  const std::type_info& StampedClass() const override { return typeid(TEdit); }

private:
  int FMaxLength = 0;
  bool FReadOnly = false;
  QChar FPasswordChar;
  bool FNumbersOnly = false;
  QString FTextHint;
  TEditCharCase FCharCase = ecNormal;
  TAlignment FAlignment = taLeftJustify;
};

// Text is the lines joined with "\n"; setting it splits at "\r\n", "\n" or "\r" (an empty text
// gives no lines). Editing the list through Lines() directly fires no OnChange.
class VORNA_VCL_EXPORT TMemo : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
  Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
  Q_PROPERTY(Vcl::TScrollStyle ScrollBars READ ScrollBars WRITE SetScrollBars)
  Q_PROPERTY(Vcl::TAlignment Alignment READ Alignment WRITE SetAlignment)
  Q_PROPERTY(QString TextHint READ TextHint WRITE SetTextHint)

public:
  explicit TMemo(TComponent* AOwner = nullptr);
  ~TMemo() override;

  QStringList& Lines() { return FLines; }
  const QStringList& Lines() const { return FLines; }
  void SetLines(const QStringList& v);
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int v) { FMaxLength = v; Changed(); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v) { FReadOnly = v; Changed(); }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool v) { FWordWrap = v; Changed(); }
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle v) { FScrollBars = v; Changed(); }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment v) { FAlignment = v; Changed(); }
  QString TextHint() const { return FTextHint; }
  void SetTextHint(const QString& v) { FTextHint = v; Changed(); }

  virtual void Change();
  TNotifyEvent OnChange;

  bool SettleStamp() override;

protected:
  QString GetText() const override;
  void SetTextValue(const QString& v) override;
  // Every setter above stamps its change; the lines, changed through Lines(), are stamped by
  // SettleStamp.
  const std::type_info& StampedClass() const override { return typeid(TMemo); }

private:
  QStringList FLines;
  QStringList FLinesSettled;  // shares FLines' data until anybody changes FLines
  int FMaxLength = 0;
  bool FReadOnly = false;
  bool FWordWrap = true;
  TScrollStyle FScrollBars = ssNone;
  TAlignment FAlignment = taLeftJustify;
  QString FTextHint;
};

class VORNA_VCL_EXPORT TCheckBox : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
  Q_PROPERTY(Vcl::TCheckBoxState State READ State WRITE SetState)
  Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
  Q_PROPERTY(Vcl::TAlignment Alignment READ Alignment WRITE SetAlignment)

public:
  explicit TCheckBox(TComponent* AOwner = nullptr);
  ~TCheckBox() override;

  bool Checked() const { return FState == cbChecked; }
  void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return FState; }
  void SetState(TCheckBoxState v);  // fires OnClick when the state changes
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool v) { FAllowGrayed = v; Changed(); }
  TAlignment Alignment() const { return FAlignment; }  // taRightJustify: box left of the caption
  void SetAlignment(TAlignment v) { FAlignment = v; Changed(); }


protected:
  // Every setter above stamps its change.
  const std::type_info& StampedClass() const override { return typeid(TCheckBox); }

private:
  TCheckBoxState FState = cbUnchecked;
  bool FAllowGrayed = false;
  TAlignment FAlignment = taRightJustify;
};

class VORNA_VCL_EXPORT TRadioButton : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
  Q_PROPERTY(Vcl::TAlignment Alignment READ Alignment WRITE SetAlignment)

public:
  explicit TRadioButton(TComponent* AOwner = nullptr);
  ~TRadioButton() override;

  bool Checked() const { return FChecked; }
  void SetChecked(bool v);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment v) { FAlignment = v; Changed(); }


protected:
  // Every setter above stamps its change.
  const std::type_info& StampedClass() const override { return typeid(TRadioButton); }

private:
  bool FChecked = false;
  TAlignment FAlignment = taRightJustify;
};

class VORNA_VCL_EXPORT TComboBox : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
  Q_PROPERTY(Vcl::TComboBoxStyle Style READ Style WRITE SetStyle)
  Q_PROPERTY(int DropDownCount READ DropDownCount WRITE SetDropDownCount)
  Q_PROPERTY(int MaxLength READ MaxLength WRITE SetMaxLength)
  Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
  Q_PROPERTY(QString TextHint READ TextHint WRITE SetTextHint)

public:
  explicit TComboBox(TComponent* AOwner = nullptr);
  ~TComboBox() override;

  QStringList& Items() { return FItems; }
  const QStringList& Items() const { return FItems; }
  void SetItems(const QStringList& v);
  // -1 = nothing selected. Setting it sets Text to the item (empty for -1); out of range gives -1.
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int v);
  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle v) { FStyle = v; Changed(); }
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int v) { FDropDownCount = v; Changed(); }
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int v) { FMaxLength = v; Changed(); }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool v);  // sorts the items (keeps the selected text selected)
  QString TextHint() const { return FTextHint; }
  void SetTextHint(const QString& v) { FTextHint = v; Changed(); }

  virtual void Change();  // fires OnChange
  virtual void Select();  // fires OnSelect
  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

  bool SettleStamp() override;

protected:
  // Text that equals an item (exactly) selects it; other text gives ItemIndex -1.
  void SetTextValue(const QString& v) override;
  // Every setter above stamps its change; the items, changed through Items(), are stamped by
  // SettleStamp.
  const std::type_info& StampedClass() const override { return typeid(TComboBox); }

private:
  QStringList FItems;
  QStringList FItemsSettled;  // shares FItems' data until anybody changes FItems
  int FItemIndex = -1;
  TComboBoxStyle FStyle = csDropDown;
  int FDropDownCount = 8;
  int FMaxLength = 0;
  bool FSorted = false;
  QString FTextHint;
};

class VORNA_VCL_EXPORT TListBox : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(QStringList Items READ Items WRITE SetItems)
  Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
  Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
  Q_PROPERTY(bool Sorted READ Sorted WRITE SetSorted)
  Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)

public:
  explicit TListBox(TComponent* AOwner = nullptr);
  ~TListBox() override;

  QStringList& Items() { return FItems; }
  const QStringList& Items() const { return FItems; }
  void SetItems(const QStringList& v);
  int ItemIndex() const { return FItemIndex; }
  void SetItemIndex(int v);  // out of range gives -1; selects that item alone
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool v) { FMultiSelect = v; Changed(); }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool v);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int v) { FItemHeight = v; Changed(); }

  // Selection: with MultiSelect several items, else the ItemIndex item only.
  bool Selected(int AIndex) const;
  void SetSelected(int AIndex, bool ASelected);
  int SelCount() const;
  void ClearSelection();

  bool SettleStamp() override;

protected:
  // Every setter and selection method above stamps its change; the items, changed through
  // Items(), are stamped by SettleStamp.
  const std::type_info& StampedClass() const override { return typeid(TListBox); }

private:
  QStringList FItems;
  QStringList FItemsSettled;  // shares FItems' data until anybody changes FItems
  int FItemIndex = -1;
  bool FMultiSelect = false;
  bool FSorted = false;
  int FItemHeight = 16;
  QSet<int> FSelected;  // MultiSelect only
};

// A framed box with a title (Caption) that holds other controls.
class VORNA_VCL_EXPORT TGroupBox : public TWinControl
{
  Q_OBJECT

public:
  explicit TGroupBox(TComponent* AOwner = nullptr);
  ~TGroupBox() override;

protected:
  // Its state is the control's, whose setters stamp every change.
  const std::type_info& StampedClass() const override { return typeid(TGroupBox); }
};
