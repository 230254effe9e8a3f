#pragma once

namespace Platform {

// How many processors this process may run on: those of its affinity (taskset, a
// container's limit), not all the machine has. At least 1.
unsigned usableProcessors();

} // namespace Platform
