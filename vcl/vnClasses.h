// TComponent: the root of every class of the component class library.
//
// The owner is the QObject parent: owning means destroying. A component destroys the components
// it owns (last to first) before its own QObject part goes, so an owned component can still reach
// its owner while it is destroyed. Change owners with InsertComponent/RemoveComponent, not with
// QObject::setParent, so the ownership list stays right.
#pragma once

#include "vnVclTypes.h"

#include <QList>
#include <QObject>
#include <QString>

#include <typeinfo>

class VORNA_VCL_EXPORT TComponent : public QObject
{
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(qint64 Tag READ Tag WRITE SetTag)

public:
  explicit TComponent(TComponent* AOwner = nullptr);
  ~TComponent() override;

  // The name lives beside the QObject name (which always follows it): reading it is a plain member
  // read, where QObject's name goes through its property-binding machinery on every read, and
  // finding a component by name is on every event's path. Rename through SetName (or this class's
  // setObjectName); QObject::setObjectName called through a plain QObject pointer changes only the
  // QObject name.
  const QString& Name() const { return FName; }
  void SetName(const QString& AName);
  void setObjectName(const QString& AName) { SetName(AName); }
  qint64 Tag() const { return FTag; }
  void SetTag(qint64 ATag) { FTag = ATag; Changed(); }

  // Change stamps. Each setter of the library calls Changed(), which gives the component the next
  // tick of one process-wide clock; a component is made with a fresh stamp. The server compares a
  // control's stamp with the clock at its last collection to skip the renderer calls of controls
  // that did not change (only for components that StampsEveryChange). Code that changes a
  // component's state any other way calls Changed() itself.
  quint64 StateStamp() const { return FStateStamp; }
  void Changed() { FStateStamp = ++gVnStateClock; }
  // Asks the processor to fetch the stamp and what follows it (a control declares its parent
  // and flags right after) ahead of a render pass; only a hint, it changes nothing.
  void PrefetchStamp() const
  {
    const char* stamp = reinterpret_cast<const char*>(&FStateStamp);
    __builtin_prefetch(stamp);
    __builtin_prefetch(stamp + kStampedSpan - 1);
  }
  // The clock now: every stamp given so far is at most this.
  static quint64 StateClock() { return gVnStateClock; }
  // The clock when a component last got a name or an owner anywhere in the process (full names,
  // and so every statement of the components under it, follow both).
  static quint64 LastRenamed() { return gVnLastRenamed; }
  // True when every change of this component's state goes through a setter that calls Changed()
  // (its font apart, which the server compares by value): its class says so by overriding
  // StampedClass with its own type, and the object is of that very class, not of a subclass that
  // could keep state of its own.
  bool StampsEveryChange() const { return typeid(*this) == StampedClass(); }
  // For a class whose state is also reachable by reference (an item list handed out as a
  // QStringList&): stamps any change made through that reference since the last call, and answers
  // true; other classes answer false. A render pass calls it before it trusts the stamp.
  virtual bool SettleStamp() { return false; }

  TComponent* Owner() const { return FOwner; }
  // Owned components in ownership order (the order in which they were created or inserted).
  const QList<TComponent*>& Components() const { return FComponents; }
  TComponent* Components(int AIndex) const { return FComponents.value(AIndex); }
  int ComponentCount() const { return int(FComponents.size()); }
  int ComponentIndex() const;  // position in the owner's list, -1 without owner
  // The first owned component whose Name equals AName without regard to letter case; nullptr
  // for an empty name or no match. Only direct ownership is searched.
  TComponent* FindComponent(const QString& AName) const;
  // The component FindComponent looks at first, the one it found last (nullptr when that is
  // forgotten): the next event most likely names the same control again.
  const TComponent* LastFound() const
  {
    return FLastFound >= 0 && FLastFound < FComponents.size() ? FComponents[FLastFound] : nullptr;
  }
  // Starts fetching the QObject's private part, which metaObject() and so every qobject_cast
  // read. Only a hint.
  void PrefetchPrivate() const;
  // Starts fetching what the component points to and a renderer or a handler reads: its name,
  // its QObject part and (a control) its texts. Only a hint, for a component that exists.
  virtual void PrefetchState() const;

  // Ownership changes: InsertComponent takes AComponent from its present owner.
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Destroys every owned component, last to first.
  void DestroyComponents();

  // Destroys the component the desktop way: BeforeDestruction (which fires OnDestroy of a form
  // while the whole object still exists), then delete. Hosts free live instances with Free().
  void Free();
  virtual void BeforeDestruction() {}
  bool Destroying() const { return FDestroying; }

protected:
  // The class that promises that every change of its state is stamped (see StampsEveryChange).
  virtual const std::type_info& StampedClass() const { return typeid(void); }

private:
  static constexpr int kStampedSpan = 32;  // bytes from the stamp to the end of a control's flags
  static quint64 gVnStateClock;
  static quint64 gVnLastRenamed;
  void Renamed()
  {
    Changed();
    gVnLastRenamed = FStateStamp;
    if (FOwner)
      FOwner->FLastFound = -1;
  }

  TComponent* FOwner = nullptr;
  QString FName;
  QList<TComponent*> FComponents;
  qint64 FTag = 0;
  quint64 FStateStamp = ++gVnStateClock;
  mutable int FLastFound = -1;  // FindComponent's last answer, by position
  bool FDestroying = false;
};
