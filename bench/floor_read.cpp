// tallyroll-bench-floor DIR [THREADS]: the floor for building the indexes. It lists
// DIR/Baza and reads every entry whole on as many threads as the build uses (one per
// processor the process may run on), and does nothing else with the bytes.
#include "processors.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: tallyroll-bench-floor DIR [THREADS]\n");
        return 2;
    }
    unsigned threads = Platform::usableProcessors();
    // atoi gives 0 for text that is not a number, and the lower bound turns that into one thread.
    if (argc == 3)
        threads = static_cast<unsigned>(std::max(1, std::atoi(argv[2])));
    // The clock starts before the folder is opened, so listing the names is part of the figure.
    const auto start = std::chrono::steady_clock::now();
    const std::string baza = std::string(argv[1]) + "/Baza";
    DIR* dir = opendir(baza.c_str());
    if (!dir)
        return 1;
    // The descriptor belongs to dir, so closedir() has to wait until the threads that use it have
    // been joined.
    const int dirFd = dirfd(dir);
    std::vector<std::string> names;
    while (const dirent* d = readdir(dir)) {
        if (d->d_name[0] != '.')
            names.emplace_back(d->d_name);
    }
    std::atomic<size_t> next {0};
    std::atomic<long long> bytes {0};
    const auto work = [&] {
        std::string buf;
        long long mine = 0;
        for (;;) {
            // Each thread claims 1024 names at a time. With 2500 names the blocks start at 0, 1024
            // and 2048, the last one is cut to 452, and a claim of 3072 ends the thread.
            const size_t from = next.fetch_add(1024);
            if (from >= names.size())
                break;
            const size_t to = std::min(names.size(), from + 1024);
            for (size_t i = from; i < to; ++i) {
                const int fd = openat(dirFd, names[i].c_str(), O_RDONLY | O_CLOEXEC);
                // An entry that cannot be opened adds no bytes but still counts in the printed
                // number of files.
                if (fd < 0)
                    continue;
                struct stat st;
                // One byte more than the size; an empty file or a failed fstat gets a 4096-byte
                // buffer.
                size_t want = fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096;
                buf.resize(want);
                const ssize_t got = read(fd, buf.data(), want);
                close(fd);
                mine += got > 0 ? got : 0;
            }
        }
        // Added once per thread, so the threads do not contend for the total while reading.
        bytes += mine;
    };
    std::vector<std::thread> pool;
    // Counts from 1 because the main thread does a share of the work itself.
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (auto& t : pool)
        t.join();
    closedir(dir);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("files %zu bytes %lld threads %u floor_ms %.1f\n", names.size(), bytes.load(), threads, ms);
    return 0;
}
