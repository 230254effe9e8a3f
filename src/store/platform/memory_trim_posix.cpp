#include "memory_trim.h"

#include <malloc.h>

namespace Platform {

void trimFreeMemory()
{
    ::malloc_trim(0);
}

} // namespace Platform
