// Buttons beyond TButton: TSpeedButton (a tool button that can stay down) and TBitBtn (a button
// with an icon chosen by its Kind).
#pragma once

#include "vnStdCtrls.h"

// Modal results, as buttons and forms carry them.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrClose = 8;
constexpr int mrHelp = 9;
constexpr int mrAll = 12;

// A button without a window of its own. With GroupIndex 0 it springs back after every click.
// Buttons with the same GroupIndex > 0 on the same Parent form a group of which at most one is
// down: pressing one releases the others; a down button comes up again only when AllowAllUp
// (which the whole group shares). Click() works that out and then fires OnClick.
class VORNA_VCL_EXPORT TSpeedButton : public TGraphicControl
{
  Q_OBJECT
  Q_PROPERTY(bool Down READ Down WRITE SetDown)
  Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
  Q_PROPERTY(bool AllowAllUp READ AllowAllUp WRITE SetAllowAllUp)
  Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)

public:
  explicit TSpeedButton(TComponent* AOwner = nullptr);
  ~TSpeedButton() override;

  bool Down() const { return FDown; }
  // Down without a group is refused; a down button of a group without AllowAllUp stays down
  // (press another one instead); a button going down releases the rest of its group.
  void SetDown(bool v);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int v);
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool v);  // for the whole group
  bool Flat() const { return FFlat; }
  void SetFlat(bool v) { FFlat = v; Changed(); }

  // A press as a person makes it: a grouped button goes down (or up, when it was down and the
  // group allows all up), then OnClick.
  void Click() override;


protected:
  // Every setter above stamps its change.
  const std::type_info& StampedClass() const override { return typeid(TSpeedButton); }

private:
  // The other buttons of the group on the same Parent.
  QList<TSpeedButton*> groupMates() const;

  bool FDown = false;
  int FGroupIndex = 0;
  bool FAllowAllUp = false;
  bool FFlat = false;
};

// A TButton whose Kind gives an icon and, until the application sets its own, a caption
// ("OK", "Cancel", ...). Setting Kind also sets ModalResult, and Default for bkOK and Cancel for
// bkCancel, as a form designer does. ModalResult is kept for the application to read.
class VORNA_VCL_EXPORT TBitBtn : public TButton
{
  Q_OBJECT
  Q_PROPERTY(Vcl::TBitBtnKind Kind READ Kind WRITE SetKind)

public:
  explicit TBitBtn(TComponent* AOwner = nullptr);
  ~TBitBtn() override;

  TBitBtnKind Kind() const { return FKind; }
  void SetKind(TBitBtnKind v);

  // The caption a kind brings ("" for bkCustom) and its modal result.
  static QString KindCaption(TBitBtnKind AKind);
  static int KindModalResult(TBitBtnKind AKind);

protected:
  QString GetText() const override;
  void SetTextValue(const QString& v) override;


protected:
  // Every setter above stamps its change.
  const std::type_info& StampedClass() const override { return typeid(TBitBtn); }

private:
  TBitBtnKind FKind = bkCustom;
  bool FCaptionSet = false;  // the application gave a caption of its own
};
