/*
 * Holds the panels of a status bar as heap objects that the list creates, hands out as pointers
 * and frees, so a panel pointer ends with Delete, Clear or the list.
 */
#include "vnStatusBar.h"

int TStatusPanel::Index() const
{
  return FOwner->IndexOf(this);
}

TStatusPanels::~TStatusPanels()
{
  Clear();
}

TStatusPanel* TStatusPanels::Add()
{
  auto* panel = new TStatusPanel(this);
  FItems.append(panel);
  return panel;
}

void TStatusPanels::Delete(int AIndex)
{
  if (AIndex >= 0 && AIndex < FItems.size())
    delete FItems.takeAt(AIndex);
}

void TStatusPanels::Clear()
{
  qDeleteAll(FItems);
  FItems.clear();
}

TStatusBar::TStatusBar(TComponent* AOwner) : TWinControl(AOwner)
{
  SetAlign(alBottom);
  SetHeight(19);
}

TStatusBar::~TStatusBar() = default;
