#pragma once

namespace Platform {

// Gives the pages the heap has freed back to the system, where the heap would keep them.
void trimFreeMemory();
// Lets the heap merge small freed blocks as they are freed, rather than keep them aside
// until a large allocation sweeps them all at once: after a card of a million purchases
// let go, that sweep held the window's thread for most of a second. Called once, first.
void mergeFreedBlocksAtOnce();

// Lets each thread's heap grow in large steps: an index built or loaded on many threads at
// once otherwise grows every heap a page at a time, each step a system call that stops
// every other thread's page faults meanwhile. What grows is address room, not memory in use.
void growHeapsInLargeSteps();
// Lets the reading threads share a few heaps rather than have one each: every heap keeps
// free room of its own between the records it holds, a megabyte or so after a reading,
// and a first start on 15 threads kept a fifth of its size so. Called once, before any
// thread is started.
void fewerHeaps();

} // namespace Platform
