#include "memory_trim.h"

namespace Platform {

// The Windows heap gives large freed blocks back by itself and has no call that asks it to.
void trimFreeMemory() { }

// The Windows heap keeps no such blocks aside.
void mergeFreedBlocksAtOnce() { }
// The Windows heap reserves and commits its own way.
void growHeapsInLargeSteps() { }

// The process heap is one, shared by every thread, already.
void fewerHeaps() { }

} // namespace Platform
