/*
 * Answers what a path is and whether it refuses writes, from stat and access alone, so nothing is
 * created or opened. The mode bits are tested before access, which would let root through.
 */
#include "file_status.h"
#include "native_path.h"
#include "posix_io.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

int statusOf(const QByteArray& path, FileInfo& out, Links links)
{
    struct stat st;
    const int got = links == Links::Follow ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st);
    if (got != 0)
        return errno;
    out = PosixIo::infoFrom(st);
    return 0;
}

bool isFolder(const QByteArray& path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool folderRefusesWrites(const QByteArray& folder)
{
    struct stat st;
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (!(st.st_mode & S_IWUSR))
        return true;
    return ::access(folder.constData(), W_OK | X_OK) != 0 && PosixIo::isProtectErrno(errno);
}

bool fileRefusesWrites(const QByteArray& path)
{
    struct stat st;
    // EACCES means a folder on the way may not be searched, which counts as a refusal. After other
    // failures, such as a missing name, the parent folder decides.
    if (::stat(path.constData(), &st) != 0)
        return errno == EACCES || folderRefusesWrites(folderOf(path));
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))
        return true;
    return ::access(path.constData(), W_OK) != 0 && PosixIo::isProtectErrno(errno);
}

} // namespace Platform
