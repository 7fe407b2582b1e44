// Form and control classes of the rendering tests (an application's main form is class TForm1).
#pragma once

#include "vnVcl.h"

class TForm1 : public TForm
{
    Q_OBJECT
public:
    explicit TForm1(TComponent* AOwner = nullptr) : TForm(AOwner) { SetName(QStringLiteral("Form1")); }
};

// An embedded form of another class.
class TForm2 : public TForm
{
    Q_OBJECT
public:
    explicit TForm2(TComponent* AOwner = nullptr) : TForm(AOwner) { SetName(QStringLiteral("Form2")); }
};

// An application's own control class: it has a module name of its own.
class TMyEdit : public TEdit
{
    Q_OBJECT
public:
    using TEdit::TEdit;
};
