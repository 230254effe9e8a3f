#include "file_map.h"
#include "file_read.h"

namespace Platform {

// Read whole on this system, as before the file was seen in place.
MappedFile::~MappedFile()
{
    close();
}

int MappedFile::open(const QByteArray& path)
{
    close();
    const int err = readFileWhole(path, m_copy, 1);
    if (err != 0) {
        m_copy.clear();
        return err;
    }
    m_data = m_copy.constData();
    m_size = m_copy.size();
    return 0;
}

void MappedFile::release(qsizetype, qsizetype) const { }

void MappedFile::close()
{
    m_copy.clear();
    m_data = nullptr;
    m_size = 0;
    m_mapping = nullptr;
}

} // namespace Platform
