/*
 * Puts the Win32 file calls behind the fault seam and turns their error codes into errno numbers.
 * Most wrappers hand their call to guarded as a lambda; closeHandle asks the seam by itself,
 * because the handle must be let go either way. The helpers that return an errno number call these
 * wrappers and, on failure, lastErrno, which undoes the seam's marking of the code. Paths arrive
 * as bytes and become wide strings through Platform::decodePath before they reach the system.
 */
#include "windows_io.h"

#include "fault_seam.h"
#include "native_path.h"

#include <QString>
#include <QtGlobal>
#include <cerrno>
#include <type_traits>
#include <windows.h>

namespace WindowsIo {

std::wstring widePath(const QByteArray& path)
{
    return Platform::decodePath(path).toStdWString();
}

std::wstring wideChild(const std::wstring& folder, const char* name)
{
    // The separator is added only where it is missing: "C:\" and "a" give "C:\a". An empty folder
    // leaves the bare name.
    std::wstring out = folder;
    if (!out.empty() && out.back() != L'/' && out.back() != L'\\')
        out += L'\\';
    out += Platform::decodePath(QByteArray(name)).toStdWString();
    return out;
}

QByteArray narrowName(const wchar_t* name)
{
    // The length is not passed, so name must end with a null character.
    return Platform::encodePath(QString::fromWCharArray(name));
}

namespace {

// No code of the system's own has this bit: it marks the errno number of a failure the
// tests' seam made, carried in the rest of the code.
constexpr DWORD kSeamCode = DWORD(1) << 29;

using Platform::FaultSeam::Call;
using Platform::FaultSeam::When;

// Runs the call unless the seam says it fails first; a failure after the call keeps what
// the call did, and a handle it opened is closed again.
template <typename Result, typename Run>
Result guarded(Call call, Result failed, Run run)
{
    const Platform::FaultSeam::Fault fault = Platform::FaultSeam::next(call);
    if (fault.error && fault.when == When::Before) {
        ::SetLastError(kSeamCode | DWORD(fault.error));
        errno = fault.error;
        return failed;
    }
    const Result result = run();
    if (fault.error) {
        // Decided at compile time, since the BOOL results cannot be passed to CloseHandle and have
        // nothing to release. The error is set after the close, which may change the last error.
        if constexpr (std::is_same_v<Result, HANDLE>) {
            if (result != INVALID_HANDLE_VALUE)
                ::CloseHandle(result);
        }
        ::SetLastError(kSeamCode | DWORD(fault.error));
        errno = fault.error;
        return failed;
    }
    return result;
}

} // namespace

int errnoFrom(unsigned long code)
{
    // Must come before the switch, which would turn a marked code into EIO. A seam failure of
    // ENOSPC (28) travels as 0x2000001C, and clearing the bit gives 28 again.
    if (code & kSeamCode)
        return static_cast<int>(code & ~kSeamCode);
    switch (code) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NO_MORE_FILES:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    // A file that another program holds open or locked thus also counts as protected in
    // isProtectErrno.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        return ENAMETOOLONG;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
    case ERROR_CALL_NOT_IMPLEMENTED:
        return EOPNOTSUPP;
    case ERROR_TOO_MANY_LINKS:
        return EMLINK;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    // An unknown code must still be a failure, never 0.
    default:
        return EIO;
    }
}

// Set in errno too: the store reads a failed call's errno, as the POSIX calls leave it.
int lastErrno()
{
    // Has to run right after the failed call: another system call in between may replace the code.
    const int err = errnoFrom(::GetLastError());
    errno = err;
    return err;
}

void* createFile(
    const std::wstring& name, unsigned long access, unsigned long share, unsigned long disposition, unsigned long flags)
{
    // Failure is INVALID_HANDLE_VALUE, not null, so callers must compare with that.
    return guarded(Call::Open, INVALID_HANDLE_VALUE,
                   [&] { return ::CreateFileW(name.c_str(), access, share, nullptr, disposition, flags, nullptr); });
}

// The count is zeroed first, so it is defined even when the seam fails the call before it runs. A
// null overlapped writes at the handle's current position.
bool writeFile(void* handle, const void* data, unsigned long size, unsigned long* written, void* overlapped)
{
    *written = 0;
    return guarded(Call::Write, FALSE, [&] {
               return ::WriteFile(handle, data, size, written, static_cast<OVERLAPPED*>(overlapped));
           }) != FALSE;
}

bool readFile(void* handle, void* buf, unsigned long size, unsigned long* got)
{
    *got = 0;
    // The end of a file is a success with *got at 0.
    return guarded(Call::Read, FALSE, [&] { return ::ReadFile(handle, buf, size, got, nullptr); }) != FALSE;
}

bool flushFile(void* handle)
{
    return guarded(Call::Fsync, FALSE, [&] { return ::FlushFileBuffers(handle); }) != FALSE;
}

// A close that fails has still let go of the handle, as the POSIX close does.
bool closeHandle(void* handle)
{
    const Platform::FaultSeam::Fault fault = Platform::FaultSeam::next(Call::Close);
    const BOOL closed = ::CloseHandle(handle);
    if (fault.error) {
        ::SetLastError(kSeamCode | DWORD(fault.error));
        errno = fault.error;
        return false;
    }
    return closed != FALSE;
}

bool moveFile(const std::wstring& from, const std::wstring& to, unsigned long flags)
{
    return guarded(Call::Rename, FALSE, [&] { return ::MoveFileExW(from.c_str(), to.c_str(), flags); }) != FALSE;
}

bool createHardLink(const std::wstring& newName, const std::wstring& existing)
{
    // The new name comes first here, the reverse of PosixIo::link.
    return guarded(Call::Link, FALSE, [&] { return ::CreateHardLinkW(newName.c_str(), existing.c_str(), nullptr); }) !=
        FALSE;
}

bool deleteFile(const std::wstring& name)
{
    return guarded(Call::Unlink, FALSE, [&] { return ::DeleteFileW(name.c_str()); }) != FALSE;
}

bool setFileLength(void* handle, long long length)
{
    // Sets the length without regard to the handle's current position, where SetEndOfFile would
    // cut.
    FILE_END_OF_FILE_INFO end {};
    end.EndOfFile.QuadPart = length;
    return guarded(Call::Ftruncate, FALSE,
                   [&] { return ::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end); }) != FALSE;
}

int writeAll(void* handle, QByteArrayView data)
{
    const char* p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        // The size parameter has 32 bits: 5 GiB cast whole would wrap to 1 GiB, so larger data
        // goes out in pieces.
        const DWORD chunk = static_cast<DWORD>(qMin<qsizetype>(left, qsizetype(1) << 30));
        DWORD n = 0;
        if (!writeFile(handle, p, chunk, &n, nullptr))
            return lastErrno();
        if (n == 0)
            return EIO;
        p += n;
        left -= n;
    }
    return 0;
}

int writeAllAt(void* handle, QByteArrayView data, long long at)
{
    const char* p = data.data();
    qsizetype left = data.size();
    unsigned long long offset = static_cast<unsigned long long>(at);
    while (left > 0) {
        const DWORD chunk = static_cast<DWORD>(qMin<qsizetype>(left, qsizetype(1) << 30));
        // The offset travels in two halves: 5 GiB is Offset 0x40000000 and OffsetHigh 1. On a
        // handle opened without FILE_FLAG_OVERLAPPED the write also moves the current position,
        // unlike pwrite.
        OVERLAPPED where {};
        where.Offset = static_cast<DWORD>(offset & 0xffffffffu);
        where.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD n = 0;
        if (!writeFile(handle, p, chunk, &n, &where))
            return lastErrno();
        if (n == 0)
            return EIO;
        p += n;
        offset += n;
        left -= n;
    }
    return 0;
}

int flushChecked(void* handle)
{
    // The handle needs write access, or the system refuses the flush.
    return flushFile(handle) ? 0 : lastErrno();
}

int closeChecked(void* handle)
{
    return closeHandle(handle) ? 0 : lastErrno();
}

bool isProtectErrno(int err)
{
    return err == EACCES || err == EPERM || err == EROFS;
}

Platform::FileInfo infoFrom(unsigned long attributes, long long size, unsigned long long writeTime)
{
    using Kind = Platform::FileInfo::Kind;
    Platform::FileInfo out;
    // Tested first because a junction or a link to a folder carries the directory attribute as
    // well, and would otherwise pass for a folder.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        out.kind = Kind::Link;
    else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        out.kind = Kind::Folder;
    else if (attributes & FILE_ATTRIBUTE_DEVICE)
        out.kind = Kind::Other;
    else
        out.kind = Kind::Regular;
    out.size = size;
    // 100 ns steps since 1601.
    constexpr long long kEpochSteps = 116444736000000000LL;
    const long long steps = static_cast<long long>(writeTime) - kEpochSteps;
    long long seconds = steps / 10000000LL;
    long long rest = steps % 10000000LL;
    // Division rounds toward zero, but the nanoseconds must not be negative. Half a second before
    // 1970 is -5000000 steps: seconds 0 and rest -5000000 become -1 and 5000000, that is 500000000
    // ns.
    if (rest < 0) {
        rest += 10000000LL;
        --seconds;
    }
    out.modifiedSeconds = seconds;
    out.modifiedNanoseconds = static_cast<int>(rest * 100);
    return out;
}

} // namespace WindowsIo
