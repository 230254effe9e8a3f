#include "exclusive_create.h"
#include "windows_io.h"

#include <cerrno>
#include <windows.h>

namespace Platform {

// othersMayWrite has no counterpart: a new file takes the permissions its folder hands
// down, which on a shop's share let every till write.
Created createExclusive(const QByteArray& path, QByteArrayView data, const NewFile& how, FileInfo* written)
{
    Created out;
    const std::wstring name = WindowsIo::widePath(path);
    const HANDLE h = WindowsIo::createFile(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) {
        out.error = WindowsIo::lastErrno();
        return out;
    }
    out.wasCreated = true;
    int err = WindowsIo::writeAll(h, data);
    if (!err && how.synced)
        err = WindowsIo::flushChecked(h);
    if (!err && written) {
        BY_HANDLE_FILE_INFORMATION info;
        if (::GetFileInformationByHandle(h, &info)) {
            const long long size = (static_cast<long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
            const unsigned long long time =
                (static_cast<unsigned long long>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                info.ftLastWriteTime.dwLowDateTime;
            *written = WindowsIo::infoFrom(info.dwFileAttributes, size, time);
        } else {
            err = WindowsIo::lastErrno();
        }
    }
    const int closeErr = WindowsIo::closeChecked(h);
    if (!err)
        err = closeErr;
    if (err)
        WindowsIo::deleteFile(name);
    out.error = err;
    return out;
}

// Hard links work on NTFS and on SMB shares served from NTFS; FAT has none.
int hardLink(const QByteArray& existing, const QByteArray& newName)
{
    if (WindowsIo::createHardLink(WindowsIo::widePath(newName), WindowsIo::widePath(existing)))
        return 0;
    return WindowsIo::lastErrno();
}

bool linkMayBeUnsupported(int err)
{
    return err == EPERM || err == EOPNOTSUPP || err == ENOSYS || err == EMLINK;
}

} // namespace Platform
