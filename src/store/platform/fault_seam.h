#pragma once

// A way for tests to make one system call of the store fail, as a failing disk or share
// would: the n-th call of a kind from the moment it is armed. Unarmed, it costs one
// relaxed atomic load per call.
#include <functional>

namespace Platform::FaultSeam {

enum class Call { Write, Fsync, Rename, Open, Link, Close, Unlink, Ftruncate, Read, Kinds };

enum class When {
    Before, // the call is not made
    After, // the call is made, then reported failed
};

// The n-th call (1-based) of that kind from now fails with error; earlier ones go through.
void arm(Call call, int nth, int error, When when);
// One more failure beside those armed: a call that only comes after another failed.
void alsoFail(Call call, int nth, int error, When when);
// Whose calls are counted and planned for, asked on the calling thread; none: every
// thread's. One thread alone leaves out what others do at times of their own (the change
// journal's notes, a worker beside the window).
using OnThread = std::function<bool()>;
// The thread calling this.
OnThread thisThread();
// Runs `meanwhile` just before the n-th call of that kind from now: another till acting
// while this one is stalled there. It may make store calls of its own.
void stallAt(Call call, int nth, std::function<void()> meanwhile, OnThread onThread = {});
void disarm();
// From now on calls are counted, whether or not one is armed to fail.
void startCounting(OnThread onThread = {});
int count(Call call);

struct Fault
{
    int error = 0; // 0: let the call go through as it is
    When when = When::Before;
};
// Asked by the system's half before each call of that kind.
Fault next(Call call);

} // namespace Platform::FaultSeam
