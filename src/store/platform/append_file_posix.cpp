/*
 * Keeps one regular file open for reading and writing at given offsets, its descriptor in
 * m_handle, where a negative value means none is held. open() must have returned 0 before writeAt,
 * sync or cutBack is called, since these pass m_handle on unchecked. Failures come back as errno
 * numbers, 0 for none.
 */
#include "append_file.h"
#include "posix_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

int fdOf(qintptr handle)
{
    return static_cast<int>(handle);
}

} // namespace

AppendFile::~AppendFile()
{
    close();
}

int AppendFile::open(const QByteArray& path, bool mayCreate)
{
    close();
    m_created = false;
    int fd = -1;
    // Open and exclusive create take turns, so that m_created tells truly who made the file: if
    // another process creates it between the two, the create gives EEXIST and the next round opens
    // it.
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        fd = PosixIo::open(path.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
        if (fd >= 0 || errno != ENOENT || !mayCreate)
            break;
        fd = PosixIo::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            m_created = true;
        else if (errno != EEXIST)
            break;
    }
    if (fd < 0)
        return errno;

    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        PosixIo::close(fd);
        return EINVAL;
    }
    // Opened without waiting; writes from here on may wait as they must.
    (void)::fcntl(fd, F_SETFL, 0);
    m_handle = fd;
    return 0;
}

int AppendFile::writeAt(QByteArrayView data, qint64 offset)
{
    return PosixIo::writeAllAt(fdOf(m_handle), data, offset);
}

int AppendFile::sync()
{
    return PosixIo::fsyncChecked(fdOf(m_handle));
}

int AppendFile::cutBack(qint64 length)
{
    int err = 0;
    while (PosixIo::ftruncate(fdOf(m_handle), static_cast<off_t>(length)) != 0) {
        if (errno != EINTR) {
            err = errno;
            break;
        }
    }
    // Synced even after a failed truncation, whose error is then the one returned.
    const int syncErr = PosixIo::fsyncChecked(fdOf(m_handle));
    return err ? err : syncErr;
}

void AppendFile::close()
{
    if (m_handle < 0)
        return;
    PosixIo::close(fdOf(m_handle));
    m_handle = -1;
}

int AppendFile::closeChecked()
{
    if (m_handle < 0)
        return 0;
    const int fd = fdOf(m_handle);
    // Forgotten before the close, so that the destructor cannot close the same number again after
    // a failure, when it may belong to another file.
    m_handle = -1;
    return PosixIo::closeChecked(fd);
}

} // namespace Platform
