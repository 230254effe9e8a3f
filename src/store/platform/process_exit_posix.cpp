/*
 * Flushes the C streams by hand, because _exit skips that step.
 */
#include "process_exit.h"

#include <cstdio>
#include <unistd.h>

namespace Platform {

void leaveNow(int code)
{
    std::fflush(nullptr);
    ::_exit(code);
}

} // namespace Platform
