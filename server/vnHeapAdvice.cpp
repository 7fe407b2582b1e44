#include "vnHeapAdvice.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

// The heap grows by at least this much at a time, so that most of a step is still untouched
// when the check after it asks for huge pages (memory not touched is not resident).
constexpr int kGrowthStep = 64 * 1024 * 1024;

bool gStarted = false;
std::uintptr_t gAdvisedTo = 0;  // the heap's end as of the last advice

} // namespace

void vnHeapAdviceStart()
{
    if (gStarted)
        return;
    gStarted = true;
    ::mallopt(M_TOP_PAD, kGrowthStep);
    gAdvisedTo = reinterpret_cast<std::uintptr_t>(::sbrk(0));
}

void vnHeapAdviceCheck()
{
    if (!gStarted)
        return;
    const auto end = reinterpret_cast<std::uintptr_t>(::sbrk(0));  // glibc's cached break: no system call
    if (end < gAdvisedTo)
        gAdvisedTo = end;  // trimmed: what grows back is a new mapping, to be advised anew
    if (end == gAdvisedTo)
        return;
    // The kernel backs the 2 MiB-aligned stretches of the advised range with huge pages as they
    // are first touched (and may gather ones touched before).
    const std::uintptr_t from = gAdvisedTo & ~std::uintptr_t(::getpagesize() - 1);
    gAdvisedTo = end;
    ::madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
}
