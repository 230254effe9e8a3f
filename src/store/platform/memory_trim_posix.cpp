#include "memory_trim.h"

#include <malloc.h>

namespace Platform {

void trimFreeMemory()
{
    ::malloc_trim(0);
}

void mergeFreedBlocksAtOnce()
{
    // No fast bins: the per-thread cache still serves small blocks quickly.
    ::mallopt(M_MXFAST, 0);
}

void growHeapsInLargeSteps()
{
#ifdef M_TOP_PAD
    ::mallopt(M_TOP_PAD, 16 << 20);
#endif
}

void fewerHeaps()
{
    // Measured at 100,000 and 1,000,000 cards: no slower to read than a heap a thread.
    ::mallopt(M_ARENA_MAX, 4);
}

} // namespace Platform
