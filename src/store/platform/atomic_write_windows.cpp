#include "atomic_write.h"
#include "native_path.h"
#include "windows_io.h"

#include <QString>
#include <cerrno>
#include <utility>
#include <windows.h>

namespace Platform {

QByteArray replaceTarget(const QByteArray& path)
{
    const std::wstring name = WindowsIo::widePath(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return path;
    const HANDLE h = ::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return path;
    wchar_t buf[MAX_PATH * 4];
    const DWORD n = ::GetFinalPathNameByHandleW(h, buf, DWORD(std::size(buf)), FILE_NAME_NORMALIZED);
    ::CloseHandle(h);
    if (n == 0 || n >= std::size(buf))
        return path;
    QString real = QString::fromWCharArray(buf, static_cast<qsizetype>(n));
    // The system's answer is a \\?\ path; the rest of the program spells names plainly.
    if (real.startsWith(u"\\\\?\\UNC\\"))
        real = u"\\\\" + real.mid(8);
    else if (real.startsWith(u"\\\\?\\"))
        real = real.mid(4);
    return Platform::encodePath(real.replace(u'\\', u'/'));
}

namespace {

HANDLE handleOf(std::intptr_t h)
{
    return reinterpret_cast<HANDLE>(h);
}

} // namespace

TempFile::~TempFile()
{
    discard();
}

// The new file takes the permissions the folder hands down, as every file made there
// does; Windows keeps no mode bits to carry over, so keepPermissions has nothing to copy.
int TempFile::create(const QByteArray&, const TempNames& names, bool)
{
    discard();
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        m_name = names();
        h = WindowsIo::createFile(WindowsIo::widePath(m_name), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
        if (h == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) {
            m_name.clear();
            return WindowsIo::lastErrno();
        }
    }
    if (h == INVALID_HANDLE_VALUE) {
        m_name.clear();
        return EEXIST;
    }
    m_handle = reinterpret_cast<std::intptr_t>(h);
    return 0;
}

int TempFile::write(QByteArrayView data)
{
    if (m_handle == -1)
        return EBADF;
    return WindowsIo::writeAll(handleOf(m_handle), data);
}

int TempFile::finish()
{
    if (m_handle == -1)
        return EBADF;
    HANDLE h = handleOf(std::exchange(m_handle, -1));
    int err = WindowsIo::flushChecked(h);
    const int closeErr = WindowsIo::closeChecked(h);
    if (!err)
        err = closeErr;
    if (err)
        discard();
    return err;
}

void TempFile::closeQuietly()
{
    if (m_handle != -1)
        WindowsIo::closeHandle(handleOf(m_handle));
    m_handle = -1;
}

void TempFile::discard()
{
    closeQuietly();
    if (!m_name.isEmpty())
        WindowsIo::deleteFile(WindowsIo::widePath(m_name));
    m_name.clear();
}

// Write-through makes the rename itself reach the disk before the call returns: Windows
// has no folder sync, and this is what stands for it.
int renameFile(const QByteArray& from, const QByteArray& to)
{
    const std::wstring source = WindowsIo::widePath(from);
    const std::wstring target = WindowsIo::widePath(to);
    // A reader that opened the old file without sharing its deletion (a virus scanner,
    // an editor) holds the name for a moment; the rename is tried again a few times.
    for (int attempt = 0;; ++attempt) {
        if (WindowsIo::moveFile(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 0;
        const DWORD code = ::GetLastError();
        if (attempt >= 20 || (code != ERROR_SHARING_VIOLATION && code != ERROR_ACCESS_DENIED))
            return WindowsIo::errnoFrom(code);
        ::Sleep(25);
    }
}

int removeFile(const QByteArray& path)
{
    return WindowsIo::deleteFile(WindowsIo::widePath(path)) ? 0 : WindowsIo::lastErrno();
}

int syncFolder(const QByteArray&)
{
    // renameFile wrote its change through already: no call is made here, so none can fail.
    return 0;
}

} // namespace Platform
