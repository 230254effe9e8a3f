#include "file_system.h"

#include <sys/vfs.h>

namespace Platform {

namespace {

// Magic numbers of statfs's f_type (linux/magic.h and the file systems' own sources).
constexpr unsigned long kNetworkTypes[] = {
    0x6969, // NFS
    0x517B, // SMB
    0xFF534D42, // CIFS
    0xFE534D42, // SMB2
    0x65735546, // FUSE: sshfs and the like
    0x01021997, // 9P
    0x00C36400, // Ceph
    0x5346414F, // AFS
    0x73757245, // Coda
    0x564C, // NCP
};

} // namespace

FileSystemKind fileSystemKind(const QByteArray& folder)
{
    struct statfs info
    {
    };
    if (::statfs(folder.constData(), &info) != 0)
        return FileSystemKind::Unknown;
    const auto type = static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFul;
    for (const unsigned long network : kNetworkTypes) {
        if (type == network)
            return FileSystemKind::Network;
    }
    return FileSystemKind::Local;
}

} // namespace Platform
