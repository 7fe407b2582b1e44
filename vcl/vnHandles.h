// Window handles.
//
// A window handle is the client id of the browser protocol, so it must not be guessable from the
// handles a client has seen: handles are a keyed pseudo-random permutation of a counter. The key
// comes from the system's random source once per process; the permutation is bijective, so a
// value never comes twice in the process and no list of issued handles has to be kept.
// Every handle is in 1 .. 2^53-1 (exact as a JavaScript number), never 0, never negative.
#pragma once

#include "vnVclTypes.h"

#include <QByteArray>
#include <QtGlobal>

class VORNA_VCL_EXPORT THandleAllocator
{
public:
  static constexpr qint64 MaxHandle = (qint64(1) << 53) - 1;

  // A fresh random key from the system's random source.
  THandleAllocator();
  // A given key (tests of the permutation).
  explicit THandleAllocator(const QByteArray& AKey);

  qint64 Allocate();

private:
  quint32 Round(int ARound, quint32 AHalf) const;
  quint64 Permute(quint64 AValue) const;

  QByteArray FKey;
  quint64 FCounter = 0;
};

// The process-wide allocator every window handle comes from.
VORNA_VCL_EXPORT qint64 vnAllocateHandle();
