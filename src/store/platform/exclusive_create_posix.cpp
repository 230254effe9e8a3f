/*
 * Takes a name with O_EXCL, fills the file and undoes the creation if a later step fails. Each
 * step runs while err is still 0, except the close, which is always made, so the first failure is
 * the one reported.
 */
#include "exclusive_create.h"
#include "posix_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

Created createExclusive(const QByteArray& path, QByteArrayView data, const NewFile& how, FileInfo* written)
{
    Created out;
    // The umask still applies: with 002 the modes become 0664 and 0644, with 022 both are 0644.
    const int fd =
        PosixIo::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, how.othersMayWrite ? 0666 : 0644);
    if (fd < 0) {
        out.error = errno;
        return out;
    }
    out.wasCreated = true;
    int err = PosixIo::writeAll(fd, data);
    if (!err && how.synced)
        err = PosixIo::fsyncChecked(fd);
    if (!err && written) {
        // Asked of the open descriptor after the write and sync, so it describes this very file
        // even if the name has changed hands.
        struct stat st;
        if (::fstat(fd, &st) == 0)
            *written = PosixIo::infoFrom(st);
        else
            err = errno;
    }
    const int closeErr = PosixIo::closeChecked(fd);
    if (!err)
        err = closeErr;
    if (err)
        PosixIo::unlink(path.constData());
    out.error = err;
    return out;
}

int hardLink(const QByteArray& existing, const QByteArray& newName)
{
    return PosixIo::link(existing.constData(), newName.constData()) == 0 ? 0 : errno;
}

bool linkMayBeUnsupported(int err)
{
    return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK;
}

} // namespace Platform
