#include "file_read.h"
#include "windows_io.h"

#include <cerrno>
#include <limits>
#include <malloc.h>
#include <utility>
#include <windows.h>

namespace Platform {

namespace {

HANDLE handleOf(qintptr handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A folder or device in the file's place; 0 for a plain file or a missing name.
int notPlainFile(const std::wstring& name)
{
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return EISDIR;
    return (attributes & FILE_ATTRIBUTE_DEVICE) ? EINVAL : 0;
}

HANDLE openForReading(const std::wstring& name, DWORD flags)
{
    return WindowsIo::createFile(name, GENERIC_READ, kShareAll, OPEN_EXISTING, flags);
}

// One ReadFile; 0 or an errno.
int readChunk(HANDLE h, void* buf, DWORD want, DWORD& n)
{
    return WindowsIo::readFile(h, buf, want, &n) ? 0 : WindowsIo::lastErrno();
}

// Plain reads from the handle's place to the end.
int readToEnd(HANDLE h, qsizetype maxBytes, QByteArray& out)
{
    char buf[65536];
    while (out.size() < maxBytes) {
        const DWORD want = static_cast<DWORD>(qMin<qsizetype>(maxBytes - out.size(), sizeof buf));
        DWORD n = 0;
        if (const int err = readChunk(h, buf, want, n)) {
            out.clear();
            return err;
        }
        if (n == 0)
            break;
        out.append(buf, static_cast<qsizetype>(n));
    }
    return 0;
}

} // namespace

qint64 ReadHandle::readSome(char* buf, size_t size) const
{
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(qMin<size_t>(size, size_t(1) << 30));
    if (const int err = readChunk(handleOf(m_handle), buf, want, n)) {
        errno = err;
        return -1;
    }
    return static_cast<qint64>(n);
}

qint64 ReadHandle::size() const
{
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(handleOf(m_handle), &size))
        return -1;
    return static_cast<qint64>(size.QuadPart);
}

int ReadHandle::status(FileInfo& out) const
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handleOf(m_handle), &info))
        return WindowsIo::lastErrno();
    const long long size = (static_cast<long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    const unsigned long long written = (static_cast<unsigned long long>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime;
    out = WindowsIo::infoFrom(info.dwFileAttributes, size, written);
    return 0;
}

void ReadHandle::close()
{
    if (m_handle == -1)
        return;
    WindowsIo::closeHandle(handleOf(m_handle));
    m_handle = -1;
}

int readFile(const QByteArray& path, qsizetype maxBytes, QByteArray& out)
{
    out.clear();
    const std::wstring name = WindowsIo::widePath(path);
    if (const int err = notPlainFile(name))
        return err;
    const HANDLE h = openForReading(name, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE)
        return WindowsIo::lastErrno();
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        WindowsIo::closeHandle(h);
        return EINVAL;
    }
    LARGE_INTEGER size;
    if (::GetFileSizeEx(h, &size))
        out.reserve(qMin<qsizetype>(maxBytes, static_cast<qsizetype>(size.QuadPart)) + 1);
    const int err = readToEnd(h, maxBytes, out);
    WindowsIo::closeHandle(h);
    return err;
}

namespace {

bool seekTo(HANDLE h, qint64 offset)
{
    LARGE_INTEGER at;
    at.QuadPart = offset;
    return offset == 0 || ::SetFilePointerEx(h, at, nullptr, FILE_BEGIN);
}

} // namespace

int readFileWhole(const QByteArray& path, QByteArray& out, unsigned)
{
    // One thread: the file is read as any other here.
    return readFile(path, std::numeric_limits<qsizetype>::max(), out);
}

// Unbuffered reads go to the disk or, on a share, to the server: the client's cache,
// which may hold the file as it was before another till's save, is passed by. They
// need buffers, sizes and places aligned to the sector; 4096 is a multiple of every
// sector size in use.
int readFileFresh(const QByteArray& path, QByteArray& out, qint64 from)
{
    out.clear();
    // Unbuffered reads start at a sector's edge; what lies before `from` is dropped after.
    const qint64 aligned = from - from % 4096;
    const std::wstring name = WindowsIo::widePath(path);
    if (notPlainFile(name))
        return EISDIR;
    constexpr DWORD kChunk = 65536;
    HANDLE h = openForReading(name, FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN);
    if (h != INVALID_HANDLE_VALUE) {
        void* buf = ::_aligned_malloc(kChunk, 4096);
        bool direct = buf != nullptr && seekTo(h, aligned);
        while (direct) {
            DWORD n = 0;
            if (readChunk(h, buf, kChunk, n) != 0) {
                direct = false;
                break;
            }
            if (n == 0)
                break;
            out.append(static_cast<const char*>(buf), static_cast<qsizetype>(n));
            if (n != kChunk)
                break;
        }
        ::_aligned_free(buf);
        WindowsIo::closeHandle(h);
        if (direct) {
            out.remove(0, qMin<qint64>(from - aligned, out.size()));
            return 0;
        }
        out.clear();
    } else if (::GetLastError() != ERROR_INVALID_PARAMETER && ::GetLastError() != ERROR_NOT_SUPPORTED) {
        return WindowsIo::lastErrno();
    }
    h = openForReading(name, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE)
        return WindowsIo::lastErrno();
    if (!seekTo(h, from)) {
        const int err = WindowsIo::lastErrno();
        WindowsIo::closeHandle(h);
        return err;
    }
    const int err = readToEnd(h, std::numeric_limits<qsizetype>::max(), out);
    WindowsIo::closeHandle(h);
    return err;
}

} // namespace Platform
