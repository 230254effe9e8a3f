// tallyroll-bench-baseline DIR: the plain single-threaded loop the index rebuild is held
// against. It lists DIR/Baza and reads the first 4 KiB of every entry, and does nothing else.
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tallyroll-bench-baseline DIR\n");
        return 2;
    }
    const std::string baza = std::string(argv[1]) + "/Baza";
    DIR* dir = opendir(baza.c_str());
    if (!dir)
        return 1;
    const int dirFd = dirfd(dir);
    long files = 0;
    long long bytes = 0;
    char buf[4096];
    while (const dirent* d = readdir(dir)) {
        if (d->d_name[0] == '.')
            continue;
        const int fd = openat(dirFd, d->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        const ssize_t got = read(fd, buf, sizeof buf);
        close(fd);
        ++files;
        bytes += got > 0 ? got : 0;
    }
    closedir(dir);
    std::printf("files %ld bytes %lld\n", files, bytes);
    return 0;
}
