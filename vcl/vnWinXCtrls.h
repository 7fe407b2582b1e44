// TToggleSwitch: an on/off switch.
#pragma once

#include "vnControls.h"

// The captions shown beside the switch for each state.
class VORNA_VCL_EXPORT TToggleSwitchStateCaptions
{
  Q_GADGET
  Q_PROPERTY(QString CaptionOn MEMBER CaptionOn)
  Q_PROPERTY(QString CaptionOff MEMBER CaptionOff)

public:
  QString CaptionOn = QStringLiteral("On");
  QString CaptionOff = QStringLiteral("Off");

  bool operator==(const TToggleSwitchStateCaptions& o) const
  {
    return CaptionOn == o.CaptionOn && CaptionOff == o.CaptionOff;
  }
  bool operator!=(const TToggleSwitchStateCaptions& o) const { return !(*this == o); }
};

// SetState fires nothing; Toggle() flips the state as a person's click does and fires OnClick.
class VORNA_VCL_EXPORT TToggleSwitch : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(Vcl::TToggleSwitchState State READ State WRITE SetState)
  Q_PROPERTY(TToggleSwitchStateCaptions StateCaptions READ StateCaptions WRITE SetStateCaptions)
  Q_PROPERTY(bool ShowStateCaption READ ShowStateCaption WRITE SetShowStateCaption)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
  Q_PROPERTY(int ThumbColor READ ThumbColor WRITE SetThumbColor)
  Q_PROPERTY(int FrameColor READ FrameColor WRITE SetFrameColor)

public:
  explicit TToggleSwitch(TComponent* AOwner = nullptr);
  ~TToggleSwitch() override;

  TToggleSwitchState State() const { return FState; }
  void SetState(TToggleSwitchState v) { FState = v; Changed(); }
  bool IsOn() const { return FState == tssOn; }
  bool IsOff() const { return FState == tssOff; }
  TToggleSwitchStateCaptions& StateCaptions() { return FStateCaptions; }
  const TToggleSwitchStateCaptions& StateCaptions() const { return FStateCaptions; }
  void SetStateCaptions(const TToggleSwitchStateCaptions& v) { FStateCaptions = v; Changed(); }
  bool ShowStateCaption() const { return FShowStateCaption; }
  void SetShowStateCaption(bool v) { FShowStateCaption = v; Changed(); }
  bool ReadOnly() const { return FReadOnly; }  // true: a click does not flip it
  void SetReadOnly(bool v) { FReadOnly = v; Changed(); }
  // Colour of the switch when on (clDefault: the library's own) and when off.
  TColor ThumbColor() const { return FThumbColor; }
  void SetThumbColor(TColor v) { FThumbColor = v; Changed(); }
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor v) { FFrameColor = v; Changed(); }

  // Flips the state and fires OnClick.
  void Toggle();

private:
  TToggleSwitchState FState = tssOff;
  TToggleSwitchStateCaptions FStateCaptions;
  bool FShowStateCaption = true;
  bool FReadOnly = false;
  TColor FThumbColor = clDefault;
  TColor FFrameColor = clDefault;
};
