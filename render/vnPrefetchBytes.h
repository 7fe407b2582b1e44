// A hint to the processor to start fetching a span of memory that is about to be read. Nothing is
// read, and no address faults, whatever it is: a span may even belong to an object that is gone.
#pragma once

#include <cstddef>

inline void vnPrefetchBytes(const void* AData, std::size_t ABytes)
{
    const char* at = static_cast<const char*>(AData);
    for (std::size_t k = 0; k < ABytes; k += 64)
        __builtin_prefetch(at + k);
}
