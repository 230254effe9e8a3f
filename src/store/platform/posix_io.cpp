#include "posix_io.h"

#include <QtGlobal>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace PosixIo {

int writeAll(int fd, QByteArrayView data)
{
    const char* p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const size_t chunk = static_cast<size_t>(qMin<qsizetype>(left, qsizetype(1) << 30));
        const ssize_t n = ::write(fd, p, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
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
        const ssize_t n = ::pwrite(fd, p, chunk, offset);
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
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

int closeChecked(int fd)
{
    if (::close(fd) != 0 && errno != EINTR)
        return errno;
    return 0;
}

bool isProtectErrno(int err)
{
    return err == EACCES || err == EPERM || err == EROFS;
}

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
