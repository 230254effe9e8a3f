#pragma once

#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace Parallel {

// Runs job(0) to job(count - 1) side by side, job(0) on the calling thread. A job whose
// thread cannot be started runs on the calling thread after job(0), so every job runs
// exactly once whatever the system allows.
inline void run(unsigned count, const std::function<void(unsigned)>& job)
{
    std::vector<std::thread> threads;
    threads.reserve(count > 0 ? count - 1 : 0);
    unsigned started = 1;
    for (; started < count; ++started) {
        try {
            threads.emplace_back(job, started);
        } catch (const std::system_error&) {
            break;
        }
    }
    if (count > 0)
        job(0);
    for (unsigned w = started; w < count; ++w)
        job(w);
    for (auto& t : threads)
        t.join();
}

} // namespace Parallel
