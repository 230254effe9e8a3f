/*
 * Keeps one disk file open through a Windows handle in m_handle, where -1 means none is held.
 * open() sorts out links, folders and devices by name first, then opens or creates the file; the
 * writing, flushing and shortening calls use the handle unchecked, so open() must have succeeded
 * before them. System errors are turned into errno numbers.
 */
#include "append_file.h"
#include "windows_io.h"

#include <cerrno>
#include <windows.h>

namespace Platform {

namespace {

HANDLE handleOf(qintptr handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// Sharing deletion too lets others rename or delete the file while it is open here.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace

AppendFile::~AppendFile()
{
    close();
}

int AppendFile::open(const QByteArray& path, bool mayCreate)
{
    close();
    m_created = false;
    const std::wstring name = WindowsIo::widePath(path);
    // INVALID_FILE_ATTRIBUTES has every bit set, so each test below rules it out before looking at
    // single bits; a missing name thus goes on to the loop.
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    // A symbolic link or junction is a reparse point: never followed, as on Linux.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return ELOOP;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return EINVAL;
    HANDLE h = INVALID_HANDLE_VALUE;
    // A missing file alone leads to the create; a missing folder is ERROR_PATH_NOT_FOUND and ends
    // the loop. ERROR_FILE_EXISTS means that another process made the file since the open just
    // above, so the next round opens it and m_created stays false.
    for (int attempt = 0; attempt < 10 && h == INVALID_HANDLE_VALUE; ++attempt) {
        h = WindowsIo::createFile(name, GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_NOT_FOUND || !mayCreate)
            break;
        h = WindowsIo::createFile(name, GENERIC_READ | GENERIC_WRITE, kShareAll, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
        if (h != INVALID_HANDLE_VALUE)
            m_created = true;
        else if (::GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (h == INVALID_HANDLE_VALUE)
        return WindowsIo::lastErrno();
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        WindowsIo::closeHandle(h);
        return EINVAL;
    }
    m_handle = reinterpret_cast<qintptr>(h);
    return 0;
}

int AppendFile::writeAt(QByteArrayView data, qint64 offset)
{
    return WindowsIo::writeAllAt(handleOf(m_handle), data, offset);
}

int AppendFile::sync()
{
    return WindowsIo::flushChecked(handleOf(m_handle));
}

int AppendFile::cutBack(qint64 length)
{
    // The error is fetched before the flush, which could overwrite the thread's last error.
    const int err = WindowsIo::setFileLength(handleOf(m_handle), length) ? 0 : WindowsIo::lastErrno();
    const int flushErr = WindowsIo::flushChecked(handleOf(m_handle));
    return err ? err : flushErr;
}

void AppendFile::close()
{
    if (m_handle == -1)
        return;
    WindowsIo::closeHandle(handleOf(m_handle));
    m_handle = -1;
}

int AppendFile::closeChecked()
{
    if (m_handle == -1)
        return 0;
    const HANDLE h = handleOf(m_handle);
    m_handle = -1;
    return WindowsIo::closeChecked(h);
}

} // namespace Platform
