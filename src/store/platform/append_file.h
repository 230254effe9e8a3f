#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace Platform {

// A file opened to add a record at a place the caller has read it to end, and to be cut
// back there again when that fails. Errors are errno numbers, 0 for none.
class AppendFile
{
public:
    AppendFile() = default;
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens the file for reading and writing; with mayCreate, creates it when there is
    // none. ELOOP for a link, EINVAL when the name holds no plain file: a link is never
    // followed. Opening never waits on a pipe or device.
    int open(const QByteArray& path, bool mayCreate = true);
    // Whether open made the file.
    bool created() const { return m_created; }

    int writeAt(QByteArrayView data, qint64 offset);
    int sync();
    // Back to that length, synced; for an append that failed. 0, or the errno number:
    // then the file may still hold what was written past that length.
    int cutBack(qint64 length);
    // Closes without asking: for an append that has already failed.
    void close();
    // Closes, and tells of a write lost on the way that only the close reports.
    int closeChecked();

private:
    qintptr m_handle = -1;
    bool m_created = false;
};

} // namespace Platform
