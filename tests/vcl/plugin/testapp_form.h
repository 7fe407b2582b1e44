// The main form of the test application module.
#pragma once

#include <vnVcl.h>

class TForm1 : public TForm
{
  Q_OBJECT

public:
  explicit TForm1(TComponent* AOwner = nullptr);

  TPanel* Panel1;
  TButton* Button1;
  TLabel* Label1;
  TEdit* Edit1;
  TTimer* Timer1;
  TMainMenu* MainMenu1;
  int Clicks = 0;
};
