// TStatusBar: the strip at the bottom of a form. It shows its Panels side by side (each with its
// Text and Width, the last one taking what is left), or SimpleText alone while SimplePanel.
#pragma once

#include "vnControls.h"

#include <QList>

class TStatusPanels;

class VORNA_VCL_EXPORT TStatusPanel
{
public:
  QString Text() const { return FText; }
  void SetText(const QString& v) { FText = v; }
  int Width() const { return FWidth; }
  void SetWidth(int v) { FWidth = qMax(0, v); }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment v) { FAlignment = v; }
  int Index() const;

private:
  friend class TStatusPanels;
  explicit TStatusPanel(TStatusPanels* AOwner) : FOwner(AOwner) {}
  TStatusPanels* FOwner;
  QString FText;
  int FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
};

// The panels of a status bar; it owns them.
class VORNA_VCL_EXPORT TStatusPanels
{
public:
  TStatusPanels() = default;
  TStatusPanels(const TStatusPanels&) = delete;
  TStatusPanels& operator=(const TStatusPanels&) = delete;
  ~TStatusPanels();

  TStatusPanel* Add();
  int Count() const { return int(FItems.size()); }
  TStatusPanel* Items(int AIndex) const { return FItems.value(AIndex); }
  TStatusPanel* operator[](int AIndex) const { return Items(AIndex); }
  int IndexOf(const TStatusPanel* APanel) const { return int(FItems.indexOf(APanel)); }
  void Delete(int AIndex);
  void Clear();

private:
  QList<TStatusPanel*> FItems;
};

// Aligned to the bottom of its parent from the start, as on the desktop.
class VORNA_VCL_EXPORT TStatusBar : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(bool SimplePanel READ SimplePanel WRITE SetSimplePanel)
  Q_PROPERTY(QString SimpleText READ SimpleText WRITE SetSimpleText)
  Q_PROPERTY(bool SizeGrip READ SizeGrip WRITE SetSizeGrip)

public:
  explicit TStatusBar(TComponent* AOwner = nullptr);
  ~TStatusBar() override;

  TStatusPanels& Panels() { return FPanels; }
  const TStatusPanels& Panels() const { return FPanels; }
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool v) { FSimplePanel = v; Changed(); }
  QString SimpleText() const { return FSimpleText; }
  void SetSimpleText(const QString& v) { FSimpleText = v; Changed(); }
  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool v) { FSizeGrip = v; Changed(); }

private:
  TStatusPanels FPanels;
  bool FSimplePanel = false;
  QString FSimpleText;
  bool FSizeGrip = true;
};
