/*
 * Tells what a path is and whether it refuses writes, on Windows. statusOf reads attributes by
 * name and opens the file only to follow a link. The two write tests try the real thing, creating
 * a probe in a folder or opening a file for writing, and sort the failure with isProtectErrno.
 */
#include "file_status.h"
#include "native_path.h"
#include "windows_io.h"

#include <QByteArray>
#include <cerrno>
#include <windows.h>

namespace Platform {

namespace {

unsigned long long timeOf(const FILETIME& t)
{
    return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

long long sizeOf(DWORD high, DWORD low)
{
    // The low half is unsigned, so it widens without a sign: high 1 and low 0 give 4294967296.
    return (static_cast<long long>(high) << 32) | low;
}

// What a link names: the file opened through it.
int followed(const std::wstring& name, FileInfo& out)
{
    // Backup semantics are needed to open a folder, and without the flag to open the reparse point
    // itself, the link is followed.
    const HANDLE h =
        ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return WindowsIo::lastErrno();
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = ::GetFileInformationByHandle(h, &info);
    // The error is taken before CloseHandle, which could replace it.
    const int err = ok ? 0 : WindowsIo::lastErrno();
    ::CloseHandle(h);
    if (ok) {
        // The mark is cleared so that infoFrom is not told of a link once it has been followed.
        out = WindowsIo::infoFrom(info.dwFileAttributes & ~DWORD(FILE_ATTRIBUTE_REPARSE_POINT),
                                  sizeOf(info.nFileSizeHigh, info.nFileSizeLow), timeOf(info.ftLastWriteTime));
    }
    return err;
}

} // namespace

int statusOf(const QByteArray& path, FileInfo& out, Links links)
{
    const std::wstring name = WindowsIo::widePath(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data))
        return WindowsIo::lastErrno();
    // The attributes just read are those of the link itself, which is what Links::Keep asks for.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && links == Links::Follow)
        return followed(name, out);
    out = WindowsIo::infoFrom(data.dwFileAttributes, sizeOf(data.nFileSizeHigh, data.nFileSizeLow),
                              timeOf(data.ftLastWriteTime));
    return 0;
}

bool isFolder(const QByteArray& path)
{
    const DWORD attributes = ::GetFileAttributesW(WindowsIo::widePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Windows ignores the read-only mark on a folder (Explorer uses it for other things), so
// whether names may be made there is only told by making one: a probe file that goes
// again when its handle closes.
bool folderRefusesWrites(const QByteArray& folder)
{
    if (!isFolder(folder))
        return false;
    QByteArray probe = folder;
    // Process and thread numbers keep probes made at the same time apart; CREATE_NEW would fail on
    // a shared name.
    probe.append("/.tallyroll-probe-").append(QByteArray::number(quint64(::GetCurrentProcessId())));
    probe.append('-').append(QByteArray::number(quint64(::GetCurrentThreadId())));
    const HANDLE h =
        ::CreateFileW(WindowsIo::widePath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(h);
        return false;
    }
    return WindowsIo::isProtectErrno(WindowsIo::lastErrno());
}

bool fileRefusesWrites(const QByteArray& path)
{
    const std::wstring name = WindowsIo::widePath(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD code = ::GetLastError();
        // The code is read before folderRefusesWrites, whose own system calls could overwrite it.
        return code == ERROR_ACCESS_DENIED || folderRefusesWrites(folderOf(path));
    }
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
        return true;
    // OPEN_EXISTING neither creates nor empties the file, so the trial leaves its contents alone.
    const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(h);
        return false;
    }
    // Another program holding the file open without sharing it is no refusal to write.
    const DWORD code = ::GetLastError();
    return code != ERROR_SHARING_VIOLATION && WindowsIo::isProtectErrno(WindowsIo::errnoFrom(code));
}

} // namespace Platform
