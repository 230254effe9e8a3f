#pragma once

namespace Platform {

// Gives the pages the heap has freed back to the system, where the heap would keep them.
void trimFreeMemory();

// Lets each thread's heap grow in large steps: an index built or loaded on many threads at
// once otherwise grows every heap a page at a time, each step a system call that stops
// every other thread's page faults meanwhile. What grows is address room, not memory in use.
void growHeapsInLargeSteps();

} // namespace Platform
