// Forms by window handle, for TScreen. Open addressing with linear probing: the slot where a
// handle's search starts follows from the handle alone, so it can be fetched ahead of the lookup
// (Prefetch) while other work goes on; with thousands of forms the table is not in the caches.
#pragma once

#include "vnVclTypes.h"

#include <QtGlobal>

#include <cstddef>
#include <vector>

class TCustomForm;

class VORNA_VCL_EXPORT THandleIndex
{
public:
  // The form with this handle, or nullptr; handles are above 0.
  TCustomForm* Find(qint64 AHandle) const;
  // Adds or replaces the entry of a handle above 0.
  void Insert(qint64 AHandle, TCustomForm* AForm);
  void Remove(qint64 AHandle);
  size_t Size() const { return FCount; }
  // Starts fetching the slot where Find(AHandle) begins. Only a hint.
  void Prefetch(qint64 AHandle) const;

private:
  struct TSlot
  {
    qint64 Handle = 0;  // 0: empty
    TCustomForm* Form = nullptr;
  };
  size_t Home(qint64 AHandle) const;
  size_t Next(size_t AIndex) const { return (AIndex + 1) & (FSlots.size() - 1); }
  void Grow();

  std::vector<TSlot> FSlots;  // a power of two in size, at most half full; empty at first
  size_t FCount = 0;
  int FShift = 64;
};
