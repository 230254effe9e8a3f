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

} // namespace Platform
