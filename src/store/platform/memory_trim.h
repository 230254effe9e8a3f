#pragma once

namespace Platform {

// Gives the pages the heap has freed back to the system, where the heap would keep them.
void trimFreeMemory();

} // namespace Platform
