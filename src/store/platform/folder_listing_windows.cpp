/*
 * Lists a folder through a Windows find handle. The constructor's search already fetches the first
 * entry, next() hands that out before asking for more, and each name is converted to bytes kept in
 * the state. Entries are examined and opened by full path, built from the stored folder, so those
 * calls do not touch the find data.
 */
#include "folder_listing.h"
#include "windows_io.h"

#include <cerrno>
#include <windows.h>

namespace Platform {

struct FolderReader::State
{
    HANDLE find = INVALID_HANDLE_VALUE;
    std::wstring folder;
    WIN32_FIND_DATAW data {};
    // True while data holds the entry from FindFirstFileExW that next() has not yet given out.
    bool firstPending = true;
    // Owns the bytes that Entry::name points to; the next call replaces them.
    QByteArray name;
};

// One call lists a batch of names with their sizes and times: on a share, far fewer
// round trips than a call per name.
FolderReader::FolderReader(const QByteArray& folder)
{
    // Moved into m_state only on success, so an early return leaves the reader not open.
    auto state = std::make_unique<State>();
    state->folder = WindowsIo::widePath(folder);
    const std::wstring pattern = WindowsIo::wideChild(state->folder, "*");
    state->find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &state->data, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (state->find == INVALID_HANDLE_VALUE) {
        // An empty folder still lists, as on POSIX; a missing one does not open.
        if (::GetLastError() != ERROR_FILE_NOT_FOUND)
            return;
        // There is no first entry to hand out, and next() stops at the invalid find handle.
        state->firstPending = false;
    }
    m_state = std::move(state);
}

FolderReader::~FolderReader()
{
    if (m_state && m_state->find != INVALID_HANDLE_VALUE)
        ::FindClose(m_state->find);
}

bool FolderReader::next(Entry& out)
{
    if (!m_state || m_state->find == INVALID_HANDLE_VALUE)
        return false;
    // Calling FindNextFileW straight away would lose the first name.
    if (m_state->firstPending)
        m_state->firstPending = false;
    else if (!::FindNextFileW(m_state->find, &m_state->data))
        return false;
    const DWORD attributes = m_state->data.dwFileAttributes;
    m_state->name = WindowsIo::narrowName(m_state->data.cFileName);
    out.name = m_state->name.constData();
    out.length = static_cast<size_t>(m_state->name.size());
    // Tested first because a link to a folder carries the directory mark as well and would
    // otherwise be listed as Other.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        out.kind = Entry::Kind::Link;
    else if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))
        out.kind = Entry::Kind::Other;
    else
        out.kind = Entry::Kind::Regular;
    return true;
}

int FolderReader::statEntry(const char* name, FileInfo& out, Links links) const
{
    if (!m_state)
        return EBADF;
    // statusOf takes bytes, so the joined wide path is converted back for it.
    const QByteArray path = WindowsIo::narrowName(WindowsIo::wideChild(m_state->folder, name).c_str());
    return statusOf(path, out, links);
}

ReadHandle FolderReader::openEntry(const char* name) const
{
    if (!m_state)
        return ReadHandle(-1, EBADF);
    const std::wstring path = WindowsIo::wideChild(m_state->folder, name);
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // A name whose attributes cannot be read goes on to CreateFileW, whose error is then the one
    // reported.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return ReadHandle(-1, EISDIR);
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return ReadHandle(-1, WindowsIo::errnoFrom(::GetLastError()));
    return ReadHandle(reinterpret_cast<qintptr>(h), 0);
}

} // namespace Platform
