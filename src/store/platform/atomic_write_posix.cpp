/*
 * Writes a new file beside a target and gives the steps to put it in place: create, write, finish,
 * release, then renameFile and syncFolder by the caller. A TempFile owns both a descriptor and a
 * name, and whichever it still holds when it is destroyed is closed or unlinked. Failures are
 * returned as errno numbers.
 */
#include "atomic_write.h"
#include "posix_io.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Platform {

QByteArray replaceTarget(const QByteArray& path)
{
    struct stat st;
    // lstat looks at the link itself, where stat would follow it. A link that realpath cannot
    // resolve, such as a dangling one, yields the path unchanged.
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* real = ::realpath(path.constData(), nullptr);
    if (!real)
        return path;
    QByteArray out(real);
    std::free(real);
    return out;
}

TempFile::~TempFile()
{
    discard();
}

int TempFile::create(const QByteArray& target, const TempNames& names, bool keepPermissions)
{
    discard();
    struct stat old;
    const bool keep = keepPermissions && ::stat(target.constData(), &old) == 0;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        m_name = names();
        fd = PosixIo::open(m_name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST && errno != EINTR) {
            // Cleared because discard() unlinks whatever m_name holds, and this name was not
            // created here.
            m_name.clear();
            return errno;
        }
    }
    if (fd < 0) {
        m_name.clear();
        return EEXIST;
    }
    m_handle = fd;
    // Owner before mode, since a chown may clear the set-user-ID and set-group-ID bits that fchmod
    // then restores. The mask drops the file type: 0100640 & 07777 is 0640. fchmod is not subject
    // to the umask, unlike the 0666 above. A refusal of either call does not fail the create.
    if (keep) {
        if (::geteuid() == 0)
            (void)::fchown(fd, old.st_uid, old.st_gid);
        (void)::fchmod(fd, old.st_mode & 07777);
    }
    return 0;
}

int TempFile::write(QByteArrayView data)
{
    if (m_handle < 0)
        return EBADF;
    return PosixIo::writeAll(static_cast<int>(m_handle), data);
}

int TempFile::finish()
{
    if (m_handle < 0)
        return EBADF;
    const int fd = static_cast<int>(m_handle);
    // Given up first, as the descriptor is closed below whatever the sync says; a discard() after
    // a failure then just unlinks the name.
    m_handle = -1;
    int err = PosixIo::fsyncChecked(fd);
    const int closeErr = PosixIo::closeChecked(fd);
    if (!err)
        err = closeErr;
    if (err)
        discard();
    return err;
}

void TempFile::closeQuietly()
{
    if (m_handle >= 0)
        PosixIo::close(static_cast<int>(m_handle));
    m_handle = -1;
}

// Harmless to repeat: the handle and the name are both reset. After release() the name is empty,
// so the caller's file stays.
void TempFile::discard()
{
    closeQuietly();
    if (!m_name.isEmpty())
        PosixIo::unlink(m_name.constData());
    m_name.clear();
}

int renameFile(const QByteArray& from, const QByteArray& to)
{
    return PosixIo::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

int removeFile(const QByteArray& path)
{
    return PosixIo::unlink(path.constData()) == 0 ? 0 : errno;
}

int syncFolder(const QByteArray& folder)
{
    const int fd = PosixIo::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = PosixIo::fsyncChecked(fd);
    // Some file systems cannot sync a folder at all; their renames are as safe as they get.
    if (err == EINVAL || err == ENOTSUP)
        err = 0;
    PosixIo::close(fd);
    return err;
}

} // namespace Platform
