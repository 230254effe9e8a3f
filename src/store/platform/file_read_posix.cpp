/*
 * Reads files on POSIX systems: piecemeal through a handle, up to a limit, whole on several
 * threads, or from an offset with direct reads. The three free functions empty out first and
 * return 0 or an errno number; out stays empty on failure. Each opens its own descriptor and
 * closes it before returning, while a ReadHandle keeps its descriptor until close().
 */
#include "file_read.h"
#include "posix_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Platform {

namespace {

int fdOf(qintptr handle)
{
    return static_cast<int>(handle);
}

} // namespace

// Returns the bytes got, which may be fewer than asked, 0 at the end, or -1 with errno as the read
// left it. Only EINTR is retried here; EAGAIN goes to the caller.
qint64 ReadHandle::readSome(char* buf, size_t size) const
{
    ssize_t got;
    do {
        got = PosixIo::read(fdOf(m_handle), buf, size);
    } while (got < 0 && errno == EINTR);
    return static_cast<qint64>(got);
}

qint64 ReadHandle::size() const
{
    struct stat st;
    if (::fstat(fdOf(m_handle), &st) != 0)
        return -1;
    return static_cast<qint64>(st.st_size);
}

int ReadHandle::status(FileInfo& out) const
{
    struct stat st;
    if (::fstat(fdOf(m_handle), &st) != 0)
        return errno;
    out = PosixIo::infoFrom(st);
    return 0;
}

// A second call does nothing. Without the reset to -1 it could close a number the system has since
// given to another file.
void ReadHandle::close()
{
    if (m_handle < 0)
        return;
    PosixIo::close(fdOf(m_handle));
    m_handle = -1;
}

// A file longer than maxBytes is cut there without an error.
int readFile(const QByteArray& path, qsizetype maxBytes, QByteArray& out)
{
    out.clear();
    // Non-blocking open so that a pipe or device in place of a file cannot hang us.
    const int fd = PosixIo::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        // Saved first, since closing may change errno.
        const int err = errno;
        PosixIo::close(fd);
        return err;
    }
    // The non-blocking open lets a pipe or device through, so it is turned away here.
    if (!S_ISREG(st.st_mode)) {
        PosixIo::close(fd);
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    // The size only sets how much room to reserve; the loop reads on to the limit or the end, so a
    // file that changes length meanwhile is still read properly.
    const qsizetype expected = qMin<qsizetype>(maxBytes, static_cast<qsizetype>(st.st_size));
    out.reserve(expected + 1);
    char buf[65536];
    int err = 0;
    while (out.size() < maxBytes) {
        // With maxBytes at 100000 and a longer file, the first read asks for 65536 bytes and, if
        // that is filled, the second for 34464.
        const size_t want = static_cast<size_t>(qMin<qsizetype>(maxBytes - out.size(), sizeof buf));
        const ssize_t n = PosixIo::read(fd, buf, want);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            err = errno;
            out.clear();
            break;
        }
        if (n == 0)
            break;
        out.append(buf, n);
    }
    PosixIo::close(fd);
    return err;
}

int readFileWhole(const QByteArray& path, QByteArray& out, unsigned threads)
{
    out.clear();
    size_t size = 0;
    const int fd = PosixIo::openRegular(path.constData(), size);
    if (fd < 0)
        return errno;
    // Left unfilled because the pieces together cover every byte; if one falls short, the whole
    // buffer is dropped.
    QByteArray data(static_cast<qsizetype>(size), Qt::Uninitialized);
    // Pieces of at least 4 MB: below that a thread costs more than it saves.
    constexpr size_t kPiece = size_t(4) << 20;
    // For 10 MB and 8 threads this gives 2 pieces. Below 4 MB the division gives 0, which is
    // raised to 1, so the calling thread reads alone.
    const size_t pieces = std::max<size_t>(1, std::min<size_t>(std::max(threads, 1u), size / kPiece));
    // Each piece writes its own slot only, so no lock is needed; the slots are read after the
    // joins.
    std::vector<int> errors(pieces, 0);
    const auto readPiece = [&](size_t k) {
        // A piece ends where the same formula starts the next, so there is no gap or overlap: 10
        // bytes in 3 pieces split at 3 and 6.
        size_t at = size * k / pieces;
        const size_t end = size * (k + 1) / pieces;
        while (at < end) {
            // pread leaves the descriptor's own position alone, which lets the threads share one
            // descriptor.
            const ssize_t n = PosixIo::pread(fd, data.data() + at, end - at, static_cast<off_t>(at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // Nothing more before the expected end means the file shrank, and that is reported
                // as EIO.
                errors[k] = n < 0 ? errno : EIO;
                return;
            }
            at += static_cast<size_t>(n);
        }
    };
    std::vector<std::thread> helpers;
    for (size_t k = 1; k < pieces; ++k) {
        try {
            helpers.emplace_back(readPiece, k);
        } catch (const std::system_error&) {
            // When the system will start no more threads, the calling thread reads this piece
            // itself.
            readPiece(k);
        }
    }
    readPiece(0);
    for (auto& t : helpers)
        t.join();
    // One byte past the end tells a file that grew meanwhile.
    char past = 0;
    ssize_t more = 0;
    do
        more = PosixIo::pread(fd, &past, 1, static_cast<off_t>(size));
    while (more < 0 && errno == EINTR);
    PosixIo::close(fd);
    for (const int err : errors) {
        if (err != 0)
            return err;
    }
    if (more != 0)
        return EIO;
    out = std::move(data);
    return 0;
}

int readFileFresh(const QByteArray& path, QByteArray& out, qint64 from)
{
    out.clear();
    constexpr size_t kChunk = 65536;
    // Direct reads start at a block's edge; what lies before `from` is dropped after.
    const qint64 aligned = from - from % 4096;
    // Direct reads go to the server; where they are not offered, a plain read must do.
    int fd = PosixIo::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_DIRECT);
    if (fd >= 0) {
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            PosixIo::close(fd);
            return EISDIR;
        }
        // Direct reads need an aligned buffer; without one the plain read below takes over.
        void* buf = std::aligned_alloc(4096, kChunk);
        bool direct = buf != nullptr;
        while (direct) {
            const ssize_t n = PosixIo::pread(fd, buf, kChunk, static_cast<off_t>(aligned + out.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                direct = false;
                break;
            }
            if (n == 0)
                break;
            out.append(static_cast<const char*>(buf), n);
            // Direct reads go on only from aligned places; a short read before the end is rare.
            if (static_cast<size_t>(n) != kChunk && out.size() % 4096 != 0) {
                // Only 0 confirms the end. For 70000 bytes read from 0, the second read brings
                // 4464, and this one asks at 70000. More bytes or an error sends the whole reading
                // to the plain path.
                const ssize_t more = PosixIo::pread(fd, buf, kChunk, static_cast<off_t>(aligned + out.size()));
                if (more != 0)
                    direct = false;
                break;
            }
        }
        std::free(buf);
        PosixIo::close(fd);
        if (direct) {
            // With from at 5000, reading began at 4096 and 904 bytes go. If the file ends before
            // from, everything read is removed and out is empty.
            out.remove(0, qMin<qint64>(from - aligned, out.size()));
            return 0;
        }
        // The plain read starts over, so nothing from the direct attempt may stay.
        out.clear();
    } else if (errno != EINVAL && errno != EOPNOTSUPP) {
        return errno;
    }
    fd = PosixIo::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return errno;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        PosixIo::close(fd);
        return EISDIR;
    }
    char buf[65536];
    for (;;) {
        // Plain reads need no alignment, so they start at from itself and nothing is cut off
        // afterwards.
        const ssize_t n = PosixIo::pread(fd, buf, sizeof buf, static_cast<off_t>(from + out.size()));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0) {
            const int err = errno;
            PosixIo::close(fd);
            out.clear();
            return err;
        }
        if (n == 0)
            break;
        out.append(buf, n);
    }
    PosixIo::close(fd);
    return 0;
}

} // namespace Platform
