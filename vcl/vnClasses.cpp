#include "vnClasses.h"

quint64 TComponent::gVnStateClock = 0;
quint64 TComponent::gVnLastRenamed = 0;

TComponent::TComponent(TComponent* AOwner) : QObject(AOwner), FOwner(AOwner)
{
  if (FOwner)
    FOwner->FComponents.append(this);
}

TComponent::~TComponent()
{
  FDestroying = true;
  // Owned components go first, last to first, while this object is still a TComponent.
  DestroyComponents();
  if (FOwner)
    FOwner->FComponents.removeOne(this);
}

int TComponent::ComponentIndex() const
{
  return FOwner ? int(FOwner->FComponents.indexOf(const_cast<TComponent*>(this))) : -1;
}

void TComponent::SetName(const QString& AName)
{
  FName = AName;
  QObject::setObjectName(AName);
  Renamed();
}

TComponent* TComponent::FindComponent(const QString& AName) const
{
  if (AName.isEmpty())
    return nullptr;
  for (TComponent* c : FComponents)
    if (c->FName.compare(AName, Qt::CaseInsensitive) == 0)
      return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent)
{
  if (!AComponent || AComponent == this || AComponent->FOwner == this)
    return;
  if (AComponent->FOwner)
    AComponent->FOwner->RemoveComponent(AComponent);
  AComponent->FOwner = this;
  AComponent->setParent(this);
  FComponents.append(AComponent);
  AComponent->Renamed();
}

void TComponent::RemoveComponent(TComponent* AComponent)
{
  if (!AComponent || AComponent->FOwner != this)
    return;
  FComponents.removeOne(AComponent);
  AComponent->FOwner = nullptr;
  AComponent->setParent(nullptr);
  AComponent->Renamed();
}

void TComponent::DestroyComponents()
{
  // Each destructor takes its component out of the list (and may take others with it).
  while (!FComponents.isEmpty())
    delete FComponents.last();
}

void TComponent::Free()
{
  BeforeDestruction();
  delete this;
}
