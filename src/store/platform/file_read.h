#pragma once

#include "file_status.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstddef>

namespace Platform {

class FolderReader;

// A file open for reading, closed when it goes. Made by FolderReader::openEntry.
class ReadHandle
{
public:
    ReadHandle() = default;
    ~ReadHandle();
    ReadHandle(ReadHandle&& other) noexcept;
    ReadHandle& operator=(ReadHandle&& other) noexcept;
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;

    bool isOpen() const { return m_handle >= 0; }
    // Why the open failed: an errno number, 0 when open.
    int openError() const { return m_openError; }
    // Bytes read into buf: 0 at the end, -1 on failure. Tried again when a signal breaks in.
    qint64 readSome(char* buf, size_t size) const;
    // The size the file system gives, or -1.
    qint64 size() const;
    // Size and time of the open file: on a share, as the server has them at the open, where
    // a look at the name may answer from the client's cache. 0, or the errno number.
    int status(FileInfo& out) const;
    void close();

private:
    friend class FolderReader;
    ReadHandle(qintptr handle, int openError)
        : m_handle(handle)
        , m_openError(handle >= 0 ? 0 : openError)
    {
    }

    qintptr m_handle = -1;
    int m_openError = 0;
};

// Reads at most maxBytes from the start of the file into out. 0, or the errno number of
// the failure; EISDIR for a folder, EINVAL for anything else that is no plain file. A pipe
// or device in place of a file never makes it wait.
int readFile(const QByteArray& path, qsizetype maxBytes, QByteArray& out);
// The whole of a plain file of this machine's own, such as the index cache, in one go: its
// parts read side by side on up to `threads` threads, so a big file costs a start little.
// 0, or the errno number; EINVAL for anything that is no plain file, EIO for a file that
// changed its size meanwhile.
int readFileWhole(const QByteArray& path, QByteArray& out, unsigned threads);

// Reads the whole file past every cache: a share's client may keep the size (and pages)
// from before another till's save, and a read through the cache then stops at that size.
// 0, or the errno number; EISDIR for anything that is no plain file, ELOOP for a link,
// which is never followed. With `from`, only what lies past that many bytes.
int readFileFresh(const QByteArray& path, QByteArray& out, qint64 from = 0);

} // namespace Platform
