/*
 * Maps a regular file read-only into memory and hands out its address and size. open() lets go of
 * any earlier mapping first, and pointers from data() are valid until close(), the next open() or
 * destruction.
 */
#include "file_map.h"
#include "posix_io.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

MappedFile::~MappedFile()
{
    close();
}

int MappedFile::open(const QByteArray& path)
{
    close();
    size_t size = 0;
    const int fd = PosixIo::openRegular(path.constData(), size);
    if (fd < 0)
        return errno;
    // mmap refuses a length of 0, so an empty file succeeds with null data and size 0.
    if (size == 0) {
        PosixIo::close(fd);
        return 0;
    }
    void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    const int err = at == MAP_FAILED ? errno : 0;
    // The mapping outlives the descriptor; errno was saved above because the close may change it.
    PosixIo::close(fd);
    if (err != 0)
        return err;
    // Read front to back, mostly once: the system may read ahead and drop behind.
    ::madvise(at, size, MADV_SEQUENTIAL);
    m_mapping = at;
    m_data = static_cast<const char*>(at);
    m_size = static_cast<qsizetype>(size);
    return 0;
}

void MappedFile::release(qsizetype from, qsizetype length) const
{
    if (m_mapping == nullptr || from < 0 || length <= 0 || from >= m_size)
        return;
    const auto page = static_cast<qsizetype>(::sysconf(_SC_PAGESIZE));
    // The end is rounded down and the start up, sparing bytes outside the range. With 4096-byte
    // pages, from 100 and length 10000 give 4096 to 8192, so one page goes.
    const qsizetype end = std::min(m_size, from + length) / page * page;
    const qsizetype begin = (from + page - 1) / page * page;
    if (end > begin)
        ::madvise(static_cast<char*>(m_mapping) + begin, static_cast<size_t>(end - begin), MADV_DONTNEED);
}

void MappedFile::close()
{
    if (m_mapping != nullptr)
        ::munmap(m_mapping, static_cast<size_t>(m_size));
    m_mapping = nullptr;
    m_data = nullptr;
    m_size = 0;
    m_copy.clear();
}

} // namespace Platform
