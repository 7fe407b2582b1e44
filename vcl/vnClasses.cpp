#include "vnClasses.h"

quint64 TComponent::gVnStateClock = 0;
quint64 TComponent::gVnLastRenamed = 0;

TComponent::TComponent(TComponent* AOwner) : QObject(AOwner), FOwner(AOwner)
{
  if (FOwner) {
    FOwner->FComponents.append(this);
    FOwner->FLastFound = -1;
  }
}

TComponent::~TComponent()
{
  FDestroying = true;
  // Owned components go first, last to first, while this object is still a TComponent.
  DestroyComponents();
  if (FOwner) {
    FOwner->FComponents.removeOne(this);
    FOwner->FLastFound = -1;
  }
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
  // Events name the same few controls again and again: the last one found is looked at first. It
  // was the first of its name, and stays so until an owned component is renamed, added or removed
  // (each forgets it).
  const qsizetype count = FComponents.size();
  if (FLastFound >= 0 && FLastFound < count
      && FComponents[FLastFound]->FName.compare(AName, Qt::CaseInsensitive) == 0)
    return FComponents[FLastFound];
  for (qsizetype i = 0; i < count; ++i) {
    TComponent* c = FComponents[i];
    if (c->FName.compare(AName, Qt::CaseInsensitive) == 0) {
      FLastFound = int(i);
      return c;
    }
  }
  return nullptr;
}

void TComponent::PrefetchPrivate() const
{
  const char* at = reinterpret_cast<const char*>(d_ptr.data());
  __builtin_prefetch(at);
  __builtin_prefetch(at + 63);
}

void TComponent::PrefetchState() const
{
  __builtin_prefetch(FName.constData());
  PrefetchPrivate();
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
  FLastFound = -1;
  AComponent->Renamed();
}

void TComponent::RemoveComponent(TComponent* AComponent)
{
  if (!AComponent || AComponent->FOwner != this)
    return;
  FComponents.removeOne(AComponent);
  FLastFound = -1;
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
