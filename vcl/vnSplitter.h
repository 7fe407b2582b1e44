// TSplitter: a bar between a control aligned to one side and the rest of its parent; dragging it
// resizes that control. The control it resizes is the nearest sibling before it in the parent's
// list with the same Align (alLeft, alRight, alTop or alBottom; windowed controls count as before
// it), the control the bar is put next to on the desktop. The bar sits on that control's inner edge.
#pragma once

#include "vnControls.h"

enum TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

using TCanResizeEvent = std::function<void(TObject* Sender, int& NewSize, bool& Accept)>;

class VORNA_VCL_EXPORT TSplitter : public TGraphicControl
{
  Q_OBJECT
  Q_PROPERTY(int MinSize READ MinSize WRITE SetMinSize)
  Q_PROPERTY(bool AutoSnap READ AutoSnap WRITE SetAutoSnap)
  Q_PROPERTY(bool Beveled READ Beveled WRITE SetBeveled)

public:
  explicit TSplitter(TComponent* AOwner = nullptr);
  ~TSplitter() override;

  // The smallest size the resized control and the space left beside it may get.
  int MinSize() const { return FMinSize; }
  void SetMinSize(int v) { FMinSize = qMax(1, v); Changed(); }
  bool AutoSnap() const { return FAutoSnap; }
  void SetAutoSnap(bool v) { FAutoSnap = v; Changed(); }
  bool Beveled() const { return FBeveled; }
  void SetBeveled(bool v) { FBeveled = v; Changed(); }
  TResizeStyle ResizeStyle() const { return FResizeStyle; }
  void SetResizeStyle(TResizeStyle v) { FResizeStyle = v; Changed(); }

  // True for alLeft and alRight: the bar is vertical and moves sideways.
  bool Vertical() const { return Align() == alLeft || Align() == alRight; }
  // The control the bar resizes; nullptr when there is none.
  TControl* ResizeControl() const;
  // The size of the resized control (its width or height); 0 without one.
  int ControlSize() const;
  // The largest size the resized control may get: the parent's extent minus the bar and MinSize.
  int MaxControlSize() const;
  // Resizes the control to ANewSize as a drag would: false (and nothing changed) for a size
  // outside MinSize..MaxControlSize, without a control, or when OnCanResize refuses; else the
  // size is set (OnCanResize may adjust it) and OnMoved fires.
  bool MoveTo(int ANewSize);

  TCanResizeEvent OnCanResize;
  TNotifyEvent OnMoved;

private:
  int FMinSize = 30;
  bool FAutoSnap = true;
  bool FBeveled = false;
  TResizeStyle FResizeStyle = rsPattern;
};
