// TSpinEdit: a whole-number input with up and down buttons.
#pragma once

#include "vnControls.h"

// Value stays inside MinValue..MaxValue; when the two are equal there are no limits (the form
// designer's 0 and 0). Setting Value fires OnChange when it changes. Increment is the step of the
// buttons.
class VORNA_VCL_EXPORT TSpinEdit : public TWinControl
{
  Q_OBJECT
  Q_PROPERTY(int Value READ Value WRITE SetValue)
  Q_PROPERTY(int MinValue READ MinValue WRITE SetMinValue)
  Q_PROPERTY(int MaxValue READ MaxValue WRITE SetMaxValue)
  Q_PROPERTY(int Increment READ Increment WRITE SetIncrement)
  Q_PROPERTY(bool EditorEnabled READ EditorEnabled WRITE SetEditorEnabled)
  Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)

public:
  explicit TSpinEdit(TComponent* AOwner = nullptr);
  ~TSpinEdit() override;

  int Value() const { return FValue; }
  void SetValue(int v);
  int MinValue() const { return FMinValue; }
  void SetMinValue(int v);
  int MaxValue() const { return FMaxValue; }
  void SetMaxValue(int v);
  int Increment() const { return FIncrement; }
  void SetIncrement(int v) { FIncrement = qMax(1, v); Changed(); }
  bool EditorEnabled() const { return FEditorEnabled; }  // false: only the buttons change it
  void SetEditorEnabled(bool v) { FEditorEnabled = v; Changed(); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v) { FReadOnly = v; Changed(); }

  // True when the limits hold AValue (always when there are none; a MinValue above MaxValue
  // counts as the range between the two).
  bool InRange(int AValue) const;

  virtual void Change();  // fires OnChange
  TNotifyEvent OnChange;

protected:
  // Caption/Text are the value as text; text that is no whole number leaves the value.
  QString GetText() const override { return QString::number(FValue); }
  void SetTextValue(const QString& v) override;


protected:
  // Every setter above stamps its change.
  const std::type_info& StampedClass() const override { return typeid(TSpinEdit); }

private:
  int FValue = 0;
  int FMinValue = 0;
  int FMaxValue = 0;
  int FIncrement = 1;
  bool FEditorEnabled = true;
  bool FReadOnly = false;
};
