/*
 * Finds the root of the volume that holds the folder and sorts it into local, network or unknown,
 * first by the root's spelling, then by its drive type.
 */
#include "file_system.h"
#include "windows_io.h"

#include <windows.h>

namespace Platform {

FileSystemKind fileSystemKind(const QByteArray& folder)
{
    const std::wstring path = WindowsIo::widePath(folder);
    wchar_t root[MAX_PATH + 1] = {};
    if (!GetVolumePathNameW(path.c_str(), root, MAX_PATH))
        return FileSystemKind::Unknown;
    // A \\server\share path is a share whatever the drive type says.
    if (root[0] == L'\\' && root[1] == L'\\' && root[2] != L'?' && root[2] != L'.')
        return FileSystemKind::Network;
    switch (GetDriveTypeW(root)) {
    case DRIVE_REMOTE:
        return FileSystemKind::Network;
    case DRIVE_UNKNOWN:
    case DRIVE_NO_ROOT_DIR:
        return FileSystemKind::Unknown;
    default:
        return FileSystemKind::Local;
    }
}

} // namespace Platform
