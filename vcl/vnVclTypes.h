// Basic types of the component class library: the export macro, enumerations with the names a
// Windows form designer uses, the shift-state set and the event signatures.
//
// Enumerations live in the namespace Vcl (so that the meta-object system can describe them) and
// are brought into the global namespace below, so `tipOpen` or `fsNormal` can be written as is.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>

#define VORNA_VCL_EXPORT __attribute__((visibility("default")))

// Sender of every event: any object (a form, a control, the host's main window).
using TObject = QObject;

class TComponent;
class TControl;
class TWinControl;

namespace Vcl {
Q_NAMESPACE_EXPORT(VORNA_VCL_EXPORT)

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
Q_ENUM_NS(TAlign)

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)

// Busy mark of a live instance (the engine writes tipOpen while an event runs).
enum TTipMode { tipDontCare, tipOpen, tipClose };
Q_ENUM_NS(TTipMode)

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
Q_ENUM_NS(TFormStyle)

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
Q_ENUM_NS(TWindowState)

enum TPrintScale { poNone, poProportional, poPrintToFit };
Q_ENUM_NS(TPrintScale)

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
Q_ENUM_NS(TFormBorderStyle)

enum TPosition {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly,
  poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter
};
Q_ENUM_NS(TPosition)

enum TCloseAction { caNone, caHide, caFree, caMinimize };
Q_ENUM_NS(TCloseAction)

enum TMouseButton { mbLeft, mbRight, mbMiddle };
Q_ENUM_NS(TMouseButton)

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
Q_ENUM_NS(TBevelCut)

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
Q_ENUM_NS(TScrollStyle)

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
Q_ENUM_NS(TCheckBoxState)

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
Q_ENUM_NS(TComboBoxStyle)

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
Q_ENUM_NS(TEditCharCase)

enum TTextLayout { tlTop, tlCenter, tlBottom };
Q_ENUM_NS(TTextLayout)

enum TTrackBarOrientation { trHorizontal, trVertical };
Q_ENUM_NS(TTrackBarOrientation)

enum TProgressBarOrientation { pbHorizontal, pbVertical };
Q_ENUM_NS(TProgressBarOrientation)

enum TDateTimeKind { dtkDate, dtkTime };
Q_ENUM_NS(TDateTimeKind)

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
Q_ENUM_NS(TTabPosition)

// Anchors as a bit set (akLeft | akTop is the default).
enum TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
Q_ENUM_NS(TAnchorKind)

// Members of TShiftState; the value is the bit number inside the set (the desktop's
// ssHorizontal is left out: the name is TScrollStyle's).
enum TShiftStateItem {
  ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen, ssCommand
};
Q_ENUM_NS(TShiftStateItem)

// Members of TFontStyles; the value is the bit number inside the set.
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
Q_ENUM_NS(TFontStyle)

// TShape: the figure, and the fill and outline styles of its brush and pen.
enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };
Q_ENUM_NS(TShapeType)

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
Q_ENUM_NS(TBrushStyle)

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
Q_ENUM_NS(TPenStyle)

// TBitBtn: a kind gives the button its icon, default caption and modal result.
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
Q_ENUM_NS(TBitBtnKind)

enum TToggleSwitchState { tssOff, tssOn };
Q_ENUM_NS(TToggleSwitchState)

}  // namespace Vcl

using Vcl::TAlign;
using Vcl::alNone; using Vcl::alTop; using Vcl::alBottom; using Vcl::alLeft; using Vcl::alRight;
using Vcl::alClient; using Vcl::alCustom;
using Vcl::TAlignment;
using Vcl::taLeftJustify; using Vcl::taRightJustify; using Vcl::taCenter;
using Vcl::TTipMode;
using Vcl::tipDontCare; using Vcl::tipOpen; using Vcl::tipClose;
using Vcl::TFormStyle;
using Vcl::fsNormal; using Vcl::fsMDIChild; using Vcl::fsMDIForm; using Vcl::fsStayOnTop;
using Vcl::TWindowState;
using Vcl::wsNormal; using Vcl::wsMinimized; using Vcl::wsMaximized;
using Vcl::TPrintScale;
using Vcl::poNone; using Vcl::poProportional; using Vcl::poPrintToFit;
using Vcl::TFormBorderStyle;
using Vcl::bsNone; using Vcl::bsSingle; using Vcl::bsSizeable; using Vcl::bsDialog;
using Vcl::bsToolWindow; using Vcl::bsSizeToolWin;
using Vcl::TPosition;
using Vcl::poDesigned; using Vcl::poDefault; using Vcl::poDefaultPosOnly; using Vcl::poDefaultSizeOnly;
using Vcl::poScreenCenter; using Vcl::poDesktopCenter; using Vcl::poMainFormCenter;
using Vcl::poOwnerFormCenter;
using Vcl::TCloseAction;
using Vcl::caNone; using Vcl::caHide; using Vcl::caFree; using Vcl::caMinimize;
using Vcl::TMouseButton;
using Vcl::mbLeft; using Vcl::mbRight; using Vcl::mbMiddle;
using Vcl::TBevelCut;
using Vcl::bvNone; using Vcl::bvLowered; using Vcl::bvRaised; using Vcl::bvSpace;
using Vcl::TScrollStyle;
using Vcl::ssNone; using Vcl::ssHorizontal; using Vcl::ssVertical; using Vcl::ssBoth;
using Vcl::TCheckBoxState;
using Vcl::cbUnchecked; using Vcl::cbChecked; using Vcl::cbGrayed;
using Vcl::TComboBoxStyle;
using Vcl::csDropDown; using Vcl::csSimple; using Vcl::csDropDownList; using Vcl::csOwnerDrawFixed;
using Vcl::csOwnerDrawVariable;
using Vcl::TEditCharCase;
using Vcl::ecNormal; using Vcl::ecUpperCase; using Vcl::ecLowerCase;
using Vcl::TTextLayout;
using Vcl::tlTop; using Vcl::tlCenter; using Vcl::tlBottom;
using Vcl::TTrackBarOrientation;
using Vcl::trHorizontal; using Vcl::trVertical;
using Vcl::TProgressBarOrientation;
using Vcl::pbHorizontal; using Vcl::pbVertical;
using Vcl::TDateTimeKind;
using Vcl::dtkDate; using Vcl::dtkTime;
using Vcl::TTabPosition;
using Vcl::tpTop; using Vcl::tpBottom; using Vcl::tpLeft; using Vcl::tpRight;
using Vcl::TAnchorKind;
using Vcl::akLeft; using Vcl::akTop; using Vcl::akRight; using Vcl::akBottom;
using Vcl::TShiftStateItem;
using Vcl::ssShift; using Vcl::ssAlt; using Vcl::ssCtrl; using Vcl::ssLeft; using Vcl::ssRight;
using Vcl::ssMiddle; using Vcl::ssDouble; using Vcl::ssTouch; using Vcl::ssPen; using Vcl::ssCommand;
using Vcl::TFontStyle;
using Vcl::fsBold; using Vcl::fsItalic; using Vcl::fsUnderline; using Vcl::fsStrikeOut;

using Vcl::TShapeType;
using Vcl::stRectangle; using Vcl::stSquare; using Vcl::stRoundRect; using Vcl::stRoundSquare;
using Vcl::stEllipse; using Vcl::stCircle;
using Vcl::TBrushStyle;
using Vcl::bsSolid; using Vcl::bsClear; using Vcl::bsHorizontal; using Vcl::bsVertical;
using Vcl::bsFDiagonal; using Vcl::bsBDiagonal; using Vcl::bsCross; using Vcl::bsDiagCross;
using Vcl::TPenStyle;
using Vcl::psSolid; using Vcl::psDash; using Vcl::psDot; using Vcl::psDashDot; using Vcl::psDashDotDot;
using Vcl::psClear; using Vcl::psInsideFrame;
using Vcl::TBitBtnKind;
using Vcl::bkCustom; using Vcl::bkOK; using Vcl::bkCancel; using Vcl::bkHelp; using Vcl::bkYes; using Vcl::bkNo;
using Vcl::bkClose; using Vcl::bkAbort; using Vcl::bkRetry; using Vcl::bkIgnore; using Vcl::bkAll;
using Vcl::TToggleSwitchState;
using Vcl::tssOff; using Vcl::tssOn;
// A small set of enumeration members stored as bits (member n = bit n), written the way
// desktop code writes sets: `TShiftState() << ssShift << ssCtrl`, `Shift.Contains(ssAlt)`.
template <typename E>
class TSet
{
public:
  constexpr TSet() = default;
  constexpr TSet(E member) : FBits(1u << unsigned(member)) {}
  TSet(std::initializer_list<E> members) { for (E m : members) FBits |= 1u << unsigned(m); }

  constexpr bool Contains(E member) const { return FBits & (1u << unsigned(member)); }
  constexpr bool Empty() const { return FBits == 0; }
  TSet& operator<<(E member) { FBits |= 1u << unsigned(member); return *this; }
  TSet& operator>>(E member) { FBits &= ~(1u << unsigned(member)); return *this; }
  constexpr bool operator==(TSet other) const { return FBits == other.FBits; }
  constexpr bool operator!=(TSet other) const { return FBits != other.FBits; }

  // The bits (member n = bit n), as the set is stored.
  constexpr unsigned ToInt() const { return FBits; }
  static constexpr TSet FromInt(unsigned bits) { TSet s; s.FBits = bits; return s; }

private:
  unsigned FBits = 0;
};

using TShiftState = TSet<TShiftStateItem>;
using TFontStyles = TSet<TFontStyle>;

// Drag object handed to OnStartDock. The server passes a scratch pointer that starts null.
class VORNA_VCL_EXPORT TDragDockObject
{
public:
  virtual ~TDragDockObject();
  TControl* Control = nullptr;
};

// Event signatures. Events are std::function members of the classes; "assigned" means non-empty.
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, quint16& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, QChar& Key)>;
using TStartDockEvent = std::function<void(TObject* Sender, TDragDockObject*& DragObject)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TUnDockEvent = std::function<void(TObject* Sender, TControl* Client, TWinControl* NewTarget, bool& Allow)>;
using THelpEvent = std::function<bool(quint16 Command, qint64 Data, bool& CallHelp)>;
using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
