#include "vnHandleIndex.h"

#include <utility>

namespace {
constexpr size_t kFirstSize = 16;
constexpr quint64 kMix = 0x9E3779B97F4A7C15ull;  // Fibonacci hashing: the product's top bits
} // namespace

size_t THandleIndex::Home(qint64 AHandle) const
{
  return size_t((quint64(AHandle) * kMix) >> FShift);
}

TCustomForm* THandleIndex::Find(qint64 AHandle) const
{
  if (AHandle <= 0 || FSlots.empty())
    return nullptr;
  for (size_t i = Home(AHandle);; i = Next(i)) {
    const TSlot& slot = FSlots[i];
    if (slot.Handle == AHandle)
      return slot.Form;
    if (slot.Handle == 0)
      return nullptr;
  }
}

void THandleIndex::Insert(qint64 AHandle, TCustomForm* AForm)
{
  if (AHandle <= 0)
    return;
  if ((FCount + 1) * 2 > FSlots.size())
    Grow();
  for (size_t i = Home(AHandle);; i = Next(i)) {
    TSlot& slot = FSlots[i];
    if (slot.Handle == AHandle) {
      slot.Form = AForm;
      return;
    }
    if (slot.Handle == 0) {
      slot = TSlot{AHandle, AForm};
      ++FCount;
      return;
    }
  }
}

void THandleIndex::Remove(qint64 AHandle)
{
  if (AHandle <= 0 || FSlots.empty())
    return;
  size_t hole = Home(AHandle);
  while (FSlots[hole].Handle != AHandle) {
    if (FSlots[hole].Handle == 0)
      return;
    hole = Next(hole);
  }
  // Backward shift: each entry after the hole whose search would pass the hole moves into it,
  // so that no search stops early at an empty slot.
  for (size_t i = Next(hole); FSlots[i].Handle != 0; i = Next(i)) {
    const size_t home = Home(FSlots[i].Handle);
    const bool passesHole = hole <= i ? (home <= hole || home > i) : (home <= hole && home > i);
    if (passesHole) {
      FSlots[hole] = FSlots[i];
      hole = i;
    }
  }
  FSlots[hole] = TSlot{};
  --FCount;
}

void THandleIndex::Prefetch(qint64 AHandle) const
{
  if (AHandle > 0 && !FSlots.empty())
    __builtin_prefetch(&FSlots[Home(AHandle)]);
}

void THandleIndex::Grow()
{
  const size_t size = FSlots.empty() ? kFirstSize : FSlots.size() * 2;
  std::vector<TSlot> old = std::exchange(FSlots, std::vector<TSlot>(size));
  FShift = 64;
  for (size_t rest = size; rest > 1; rest >>= 1)
    --FShift;
  FCount = 0;
  for (const TSlot& slot : old)
    if (slot.Handle != 0)
      Insert(slot.Handle, slot.Form);
}
