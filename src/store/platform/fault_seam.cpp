/*
 * Counts calls by kind and answers, for each, whether it should be reported as failed. Arming
 * functions fill one shared State under its mutex; next() raises the count for its kind and looks
 * for a plan with that number. A plan holds either a fault to hand back or a function to run
 * before the call goes on.
 */
#include "fault_seam.h"

#include <array>
#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace Platform::FaultSeam {

namespace {

constexpr int kKinds = static_cast<int>(Call::Kinds);

std::atomic<bool> g_active {false};

struct Planned
{
    Call call = Call::Write;
    int nth = 0;
    Fault fault;
    std::function<void()> meanwhile;
};

struct State
{
    std::mutex guard;
    std::array<int, kKinds> counts {};
    std::vector<Planned> planned;
    // Only the calls of the threads it says yes to count when set.
    OnThread only;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void arm(Call call, int nth, int error, When when)
{
    State& s = state();
    const std::lock_guard<std::mutex> hold(s.guard);
    s.counts.fill(0);
    s.only = {};
    s.planned.assign(1, Planned {call, nth, Fault {error, when}, {}});
    g_active.store(true);
}

// The counts are kept, so nth is reckoned from the last reset and not from here. After arm(Write,
// 2, ...) and alsoFail(Unlink, 1, ...), the first Write passes, the second fails, and so does the
// first Unlink.
void alsoFail(Call call, int nth, int error, When when)
{
    State& s = state();
    const std::lock_guard<std::mutex> hold(s.guard);
    s.planned.push_back(Planned {call, nth, Fault {error, when}, {}});
    g_active.store(true);
}

OnThread thisThread()
{
    // The id is captured now, on the calling thread; the comparison runs later on whichever thread
    // asks.
    return [id = std::this_thread::get_id()] { return std::this_thread::get_id() == id; };
}

void stallAt(Call call, int nth, std::function<void()> meanwhile, OnThread onThread)
{
    State& s = state();
    const std::lock_guard<std::mutex> hold(s.guard);
    s.counts.fill(0);
    s.only = std::move(onThread);
    s.planned.assign(1, Planned {call, nth, Fault {}, std::move(meanwhile)});
    g_active.store(true);
}

// The counts are left alone, so count() can still be read afterwards.
void disarm()
{
    State& s = state();
    const std::lock_guard<std::mutex> hold(s.guard);
    s.planned.clear();
    s.only = {};
    g_active.store(false);
}

void startCounting(OnThread onThread)
{
    State& s = state();
    const std::lock_guard<std::mutex> hold(s.guard);
    s.counts.fill(0);
    s.only = std::move(onThread);
    s.planned.clear();
    g_active.store(true);
}

int count(Call call)
{
    State& s = state();
    const std::lock_guard<std::mutex> hold(s.guard);
    return s.counts[static_cast<size_t>(call)];
}

Fault next(Call call)
{
    if (!g_active.load(std::memory_order_relaxed))
        return {};
    State& s = state();
    std::unique_lock<std::mutex> hold(s.guard);
    // Asked before the count is raised, so other threads' calls do not shift the numbering. It
    // runs with the guard held and must not call back into these functions.
    if (s.only && !s.only())
        return {};
    const int n = ++s.counts[static_cast<size_t>(call)];
    for (Planned& p : s.planned) {
        if (p.call != call || p.nth != n)
            continue;
        if (p.meanwhile) {
            // Once only, and without the guard: it makes calls of its own.
            const std::function<void()> run = std::exchange(p.meanwhile, nullptr);
            // Counts start at 1, so 0 never matches again. Nothing of p may be used past the
            // unlock: the function may arm anew and replace the vector.
            p.nth = 0;
            hold.unlock();
            run();
            return {};
        }
        return p.fault;
    }
    return {};
}

} // namespace Platform::FaultSeam
