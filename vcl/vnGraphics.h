// Colours and fonts.
//
// TColor is the Windows colour value: 0x00BBGGRR for a colour given by its parts; with the sign
// bit set (0xFF0000nn) it names the system colour nn (clBtnFace = system colour 15, ...).
#pragma once

#include "vnVclTypes.h"

#include <QMetaType>
#include <QString>

using TColor = qint32;

constexpr TColor vnSystemColor(int index) { return TColor(0xFF000000u | unsigned(index)); }
constexpr TColor vnRGB(int r, int g, int b) { return TColor((unsigned(b) << 16) | (unsigned(g) << 8) | unsigned(r)); }
constexpr bool vnIsSystemColor(TColor c) { return c < 0; }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clScrollBar = vnSystemColor(0);
constexpr TColor clBackground = vnSystemColor(1);
constexpr TColor clActiveCaption = vnSystemColor(2);
constexpr TColor clInactiveCaption = vnSystemColor(3);
constexpr TColor clMenu = vnSystemColor(4);
constexpr TColor clWindow = vnSystemColor(5);
constexpr TColor clWindowFrame = vnSystemColor(6);
constexpr TColor clMenuText = vnSystemColor(7);
constexpr TColor clWindowText = vnSystemColor(8);
constexpr TColor clCaptionText = vnSystemColor(9);
constexpr TColor clActiveBorder = vnSystemColor(10);
constexpr TColor clInactiveBorder = vnSystemColor(11);
constexpr TColor clAppWorkSpace = vnSystemColor(12);
constexpr TColor clHighlight = vnSystemColor(13);
constexpr TColor clHighlightText = vnSystemColor(14);
constexpr TColor clBtnFace = vnSystemColor(15);
constexpr TColor clBtnShadow = vnSystemColor(16);
constexpr TColor clGrayText = vnSystemColor(17);
constexpr TColor clBtnText = vnSystemColor(18);
constexpr TColor clInactiveCaptionText = vnSystemColor(19);
constexpr TColor clBtnHighlight = vnSystemColor(20);
constexpr TColor clInfoText = vnSystemColor(23);
constexpr TColor clInfoBk = vnSystemColor(24);

// A control's font, held by value inside the control:
//   Label1->Font().Color = clRed;  Label1->Font().Style << fsBold;
// Published as the property "Font" (a gadget whose members Name, Size, Color, Style are
// readable through the meta-object system; Style is the bit set of TFontStyles as an integer).
class VORNA_VCL_EXPORT TFont
{
  Q_GADGET
  Q_PROPERTY(QString Name MEMBER Name)
  Q_PROPERTY(int Size MEMBER Size)
  Q_PROPERTY(int Color MEMBER Color)
  Q_PROPERTY(unsigned Style READ StyleBits WRITE SetStyleBits)

public:
  QString Name = QStringLiteral("Tahoma");
  int Size = 9;                 // points
  TColor Color = clWindowText;
  TFontStyles Style;            // fsBold, fsItalic, fsUnderline, fsStrikeOut

  unsigned StyleBits() const { return Style.ToInt(); }
  void SetStyleBits(unsigned bits) { Style = TFontStyles::FromInt(bits); }
  bool operator==(const TFont& o) const
  {
    return Name == o.Name && Size == o.Size && Color == o.Color && Style == o.Style;
  }
  bool operator!=(const TFont& o) const { return !(*this == o); }
};

// The fill of a shape: Color under Style (bsClear: no fill). Published like TFont.
class VORNA_VCL_EXPORT TBrush
{
  Q_GADGET
  Q_PROPERTY(int Color MEMBER Color)
  Q_PROPERTY(Vcl::TBrushStyle Style MEMBER Style)

public:
  TColor Color = clWhite;
  TBrushStyle Style = bsSolid;

  bool operator==(const TBrush& o) const { return Color == o.Color && Style == o.Style; }
  bool operator!=(const TBrush& o) const { return !(*this == o); }
};

// The outline of a shape: Color, Width in pixels and Style (psClear: no outline).
class VORNA_VCL_EXPORT TPen
{
  Q_GADGET
  Q_PROPERTY(int Color MEMBER Color)
  Q_PROPERTY(int Width MEMBER Width)
  Q_PROPERTY(Vcl::TPenStyle Style MEMBER Style)

public:
  TColor Color = clBlack;
  int Width = 1;
  TPenStyle Style = psSolid;

  bool operator==(const TPen& o) const { return Color == o.Color && Width == o.Width && Style == o.Style; }
  bool operator!=(const TPen& o) const { return !(*this == o); }
};
