/*
 * Lists an open folder with readdir and reaches its entries through the same folder's descriptor.
 * Names are therefore resolved against the folder that was opened, even if its path is renamed
 * meanwhile. Without a state, next() ends at once and the other calls give EBADF.
 */
#include "folder_listing.h"
#include "posix_io.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace Platform {

struct FolderReader::State
{
    DIR* dir = nullptr;
    // Belongs to dir: closedir closes it, so it must not be closed separately.
    int fd = -1;
};

FolderReader::FolderReader(const QByteArray& folder)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    m_state = std::make_unique<State>();
    m_state->dir = dir;
    m_state->fd = ::dirfd(dir);
}

FolderReader::~FolderReader()
{
    if (m_state)
        ::closedir(m_state->dir);
}

bool FolderReader::next(Entry& out)
{
    if (!m_state)
        return false;
    const dirent* d = ::readdir(m_state->dir);
    if (!d)
        return false;
    // Points into readdir's own entry, not a copy.
    out.name = d->d_name;
    out.length = std::strlen(d->d_name);
    switch (d->d_type) {
    case DT_REG:
        out.kind = Entry::Kind::Regular;
        break;
    case DT_LNK:
        out.kind = Entry::Kind::Link;
        break;
    case DT_UNKNOWN:
        out.kind = Entry::Kind::Unknown;
        break;
    // Folders land here too, along with pipes, sockets and devices.
    default:
        out.kind = Entry::Kind::Other;
        break;
    }
    return true;
}

int FolderReader::statEntry(const char* name, FileInfo& out, Links links) const
{
    if (!m_state)
        return EBADF;
    struct stat st;
    if (::fstatat(m_state->fd, name, &st, links == Links::Keep ? AT_SYMLINK_NOFOLLOW : 0) != 0)
        return errno;
    out = PosixIo::infoFrom(st);
    return 0;
}

ReadHandle FolderReader::openEntry(const char* name) const
{
    if (!m_state)
        return ReadHandle(-1, EBADF);
    // Links are followed, and the kind is not checked: a folder or pipe can open as well.
    const int fd = ::openat(m_state->fd, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    return ReadHandle(fd, fd < 0 ? errno : 0);
}

} // namespace Platform
