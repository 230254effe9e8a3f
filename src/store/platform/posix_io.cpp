/*
 * Puts the POSIX file calls behind the fault seam and builds checked helpers on top of them. The
 * thin wrappers hand their system call to guarded as a lambda, while close asks the seam by itself
 * because the real close must run either way. The write, flush and close helpers call these
 * wrappers, so a failure made by the seam takes the same path through their loops as a real one.
 */
#include "posix_io.h"

#include "fault_seam.h"

#include <QtGlobal>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PosixIo {

namespace {

using Platform::FaultSeam::Call;
using Platform::FaultSeam::When;

// Runs the call unless the seam says it fails first; a failure after the call keeps
// what the call did, and a descriptor it made is closed again.
template <typename Result, typename Run>
Result guarded(Call call, Run run)
{
    const Platform::FaultSeam::Fault fault = Platform::FaultSeam::next(call);
    if (fault.error && fault.when == When::Before) {
        errno = fault.error;
        return Result(-1);
    }
    const Result result = run();
    if (fault.error) {
        // Without this the descriptor would leak, as the caller sees only -1. errno is set after
        // the close, which may change it.
        if (call == Call::Open && result >= 0)
            ::close(static_cast<int>(result));
        errno = fault.error;
        return Result(-1);
    }
    return result;
}

} // namespace

int open(const char* path, int flags, mode_t mode)
{
    return guarded<int>(Call::Open, [&] { return ::open(path, flags, mode); });
}

ssize_t write(int fd, const void* buf, size_t size)
{
    return guarded<ssize_t>(Call::Write, [&] { return ::write(fd, buf, size); });
}

ssize_t pwrite(int fd, const void* buf, size_t size, off_t at)
{
    return guarded<ssize_t>(Call::Write, [&] { return ::pwrite(fd, buf, size, at); });
}

ssize_t read(int fd, void* buf, size_t size)
{
    return guarded<ssize_t>(Call::Read, [&] { return ::read(fd, buf, size); });
}

ssize_t pread(int fd, void* buf, size_t size, off_t at)
{
    return guarded<ssize_t>(Call::Read, [&] { return ::pread(fd, buf, size, at); });
}

int fsync(int fd)
{
    return guarded<int>(Call::Fsync, [&] { return ::fsync(fd); });
}

int close(int fd)
{
    // A close that fails has still let go of the descriptor, on Linux as after EINTR.
    const Platform::FaultSeam::Fault fault = Platform::FaultSeam::next(Call::Close);
    const int result = ::close(fd);
    if (fault.error) {
        errno = fault.error;
        return -1;
    }
    return result;
}

int rename(const char* from, const char* to)
{
    return guarded<int>(Call::Rename, [&] { return ::rename(from, to); });
}

int link(const char* existing, const char* newName)
{
    return guarded<int>(Call::Link, [&] { return ::link(existing, newName); });
}

int unlink(const char* path)
{
    return guarded<int>(Call::Unlink, [&] { return ::unlink(path); });
}

int ftruncate(int fd, off_t length)
{
    return guarded<int>(Call::Ftruncate, [&] { return ::ftruncate(fd, length); });
}

int writeAll(int fd, QByteArrayView data)
{
    const char* p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        // At most 1 GiB goes out per call, within what one write may transfer: 2.5 GiB takes at
        // least three rounds.
        const size_t chunk = static_cast<size_t>(qMin<qsizetype>(left, qsizetype(1) << 30));
        const ssize_t n = PosixIo::write(fd, p, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Zero bytes would leave the loop where it was, running forever.
        if (n == 0)
            return EIO;
        // A short write is no error: 60 of 100 bytes written leaves 40 for the next round.
        p += n;
        left -= n;
    }
    return 0;
}

int writeAllAt(int fd, QByteArrayView data, long long at)
{
    const char* p = data.data();
    qsizetype left = data.size();
    auto offset = static_cast<off_t>(at);
    while (left > 0) {
        const size_t chunk = static_cast<size_t>(qMin<qsizetype>(left, qsizetype(1) << 30));
        // pwrite leaves the descriptor's own position alone, so offset has to advance together
        // with p.
        const ssize_t n = PosixIo::pwrite(fd, p, chunk, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        p += n;
        offset += n;
        left -= n;
    }
    return 0;
}

int fsyncChecked(int fd)
{
    while (PosixIo::fsync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

int closeChecked(int fd)
{
    // Closing again after EINTR could hit another file that got the same descriptor number
    // meanwhile.
    if (PosixIo::close(fd) != 0 && errno != EINTR)
        return errno;
    return 0;
}

int openRegular(const char* path, size_t& size)
{
    // O_NONBLOCK keeps the open of a FIFO without a writer from hanging before its type can be
    // checked.
    const int fd = PosixIo::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat st;
    // Asked of the descriptor, not the path, so type and size belong to the file that was opened
    // even if the path now names another.
    const bool statted = ::fstat(fd, &st) == 0;
    if (statted && S_ISREG(st.st_mode)) {
        size = static_cast<size_t>(st.st_size);
        return fd;
    }
    // Kept before the close, which may overwrite errno.
    const int err = statted ? EINVAL : errno;
    PosixIo::close(fd);
    errno = err;
    return -1;
}

bool isProtectErrno(int err)
{
    return err == EACCES || err == EPERM || err == EROFS;
}

// Kind::Link comes out only when st was filled without following links, as lstat does.
Platform::FileInfo infoFrom(const struct stat& st)
{
    using Kind = Platform::FileInfo::Kind;
    Platform::FileInfo out;
    if (S_ISREG(st.st_mode))
        out.kind = Kind::Regular;
    else if (S_ISDIR(st.st_mode))
        out.kind = Kind::Folder;
    else if (S_ISLNK(st.st_mode))
        out.kind = Kind::Link;
    else
        out.kind = Kind::Other;
    out.size = static_cast<qint64>(st.st_size);
    out.modifiedSeconds = static_cast<qint64>(st.st_mtim.tv_sec);
    out.modifiedNanoseconds = static_cast<int>(st.st_mtim.tv_nsec);
    return out;
}

} // namespace PosixIo
