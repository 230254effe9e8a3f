#include "memory_trim.h"

#include <malloc.h>

namespace Platform {

void trimFreeMemory()
{
    ::malloc_trim(0);
}

void growHeapsInLargeSteps()
{
#ifdef M_TOP_PAD
    ::mallopt(M_TOP_PAD, 16 << 20);
#endif
}

} // namespace Platform
