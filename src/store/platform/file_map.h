#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace Platform {

// A plain file of this machine's own, such as the index cache, seen whole in memory
// without a copy of its own: its pages come from the system's cache as they are touched,
// and go from the process as soon as they are let go, so a big file never sits in the
// process beside what is made from it. The file must not be changed in place while it is
// seen (the cache is only ever replaced whole).
class MappedFile
{
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // 0, or the errno number; EINVAL for anything that is no plain file.
    int open(const QByteArray& path);
    const char* data() const { return m_data; }
    qsizetype size() const { return m_size; }
    // Bytes that need not stay in the process: read again from the file if touched later.
    // Only whole pages inside the range go.
    void release(qsizetype from, qsizetype length) const;
    void close();

private:
    const char* m_data = nullptr;
    qsizetype m_size = 0;
    void* m_mapping = nullptr;
    QByteArray m_copy; // where the file is read instead of seen
};

} // namespace Platform
