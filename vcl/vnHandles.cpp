#include "vnHandles.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

// The permutation is a balanced Feistel network over 54 bits (two 27-bit halves) whose round
// function is SHA-256 under the secret key; values outside 1 .. 2^53-1 are encrypted again
// (cycle walking), which keeps it a permutation of that range.

namespace {
constexpr int kHalfBits = 27;
constexpr quint32 kHalfMask = (1u << kHalfBits) - 1;
constexpr int kRounds = 6;
}  // namespace

THandleAllocator::THandleAllocator()
{
  FKey.resize(32);
  QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(FKey.data()),
                                       reinterpret_cast<quint32*>(FKey.data() + FKey.size()));
}

THandleAllocator::THandleAllocator(const QByteArray& AKey) : FKey(AKey) {}

quint32 THandleAllocator::Round(int ARound, quint32 AHalf) const
{
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(FKey);
  const char block[5] = {char(ARound), char(AHalf >> 24), char(AHalf >> 16), char(AHalf >> 8), char(AHalf)};
  h.addData(QByteArrayView(block, sizeof block));
  const QByteArray d = h.result();
  const quint32 v = (quint32(uchar(d[0])) << 24) | (quint32(uchar(d[1])) << 16) |
                    (quint32(uchar(d[2])) << 8) | quint32(uchar(d[3]));
  return v & kHalfMask;
}

quint64 THandleAllocator::Permute(quint64 AValue) const
{
  quint32 left = quint32(AValue >> kHalfBits) & kHalfMask;
  quint32 right = quint32(AValue) & kHalfMask;
  for (int r = 0; r < kRounds; ++r) {
    const quint32 next = left ^ Round(r, right);
    left = right;
    right = next;
  }
  return (quint64(left) << kHalfBits) | right;
}

qint64 THandleAllocator::Allocate()
{
  // The counter runs through 1 .. 2^53-1; a process never gets near its end.
  const quint64 counter = ++FCounter;
  quint64 v = counter;
  do
    v = Permute(v);
  while (v == 0 || v > quint64(MaxHandle));
  return qint64(v);
}

qint64 vnAllocateHandle()
{
  static THandleAllocator allocator;
  return allocator.Allocate();
}
