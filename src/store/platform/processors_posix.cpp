#include "processors.h"

#include <cerrno>
#include <sched.h>
#include <thread>

namespace Platform {

unsigned usableProcessors()
{
    // Sets larger than the default one are asked for as the system refuses the smaller.
    for (int cpus = CPU_SETSIZE; cpus <= 1 << 16; cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set)
            break;
        const size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        const int got = ::sched_getaffinity(0, size, set);
        const int count = got == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (got == 0 && count > 0)
            return static_cast<unsigned>(count);
        if (got != 0 && errno != EINVAL)
            break;
    }
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? all : 1;
}

} // namespace Platform
