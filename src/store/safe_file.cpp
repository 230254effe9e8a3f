#include "safe_file.h"

#include "file_owner.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using SafeFile::baseOf;
using SafeFile::folderOf;

QByteArray SafeFile::folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray SafeFile::baseOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

namespace {

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

bool isProtectErrno(int err)
{
    return err == EACCES || err == EPERM || err == EROFS;
}

// A folder we may not create names in. Root is held to the owner write bit as well.
bool folderProtected(const QByteArray& folder)
{
    struct stat st;
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (!(st.st_mode & S_IWUSR))
        return true;
    return ::access(folder.constData(), W_OK | X_OK) != 0 && isProtectErrno(errno);
}

bool fileProtected(const QByteArray& path)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return errno == EACCES || folderProtected(folderOf(path));
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))
        return true;
    return ::access(path.constData(), W_OK) != 0 && isProtectErrno(errno);
}

int closeChecked(int fd)
{
    // A failed close may be the first report of a lost write (NFS); EINTR still closed it.
    if (::close(fd) != 0 && errno != EINTR)
        return errno;
    return 0;
}

int writeAll(int fd, QByteArrayView data)
{
    const char* p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const size_t chunk = static_cast<size_t>(qMin<qsizetype>(left, qsizetype(1) << 30));
        const ssize_t n = ::write(fd, p, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        p += n;
        left -= n;
    }
    return 0;
}

int fsyncChecked(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // The rename is done; a folder that cannot be synced changes nothing we could undo.
    (void)::fsync(fd);
    ::close(fd);
}

// A name beside the target that no reader takes for a card or the catalogue: hidden, and
// not ending in ".dat" or ".ini".
// It names its owner, so that one left by a process that died can be cleaned up.
QByteArray tempNameFor(const QByteArray& target)
{
    static std::atomic<unsigned> counter {0};
    return folderOf(target) + "/." + baseOf(target) + ".tmp-" + FileOwner::nameTag(FileOwner::self()) + '-' +
        QByteArray::number(counter.fetch_add(1));
}

bool fits(const QByteArray& path)
{
    return baseOf(path).size() <= SafeFile::kLongestName;
}

// Writes data into a fresh temporary file beside target, synced to disk. Returns the
// errno of the first failure; on failure nothing is left behind.
int writeTemp(const QByteArray& target, QByteArrayView data, const struct stat* keepFrom, QByteArray& tempOut)
{
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempOut = tempNameFor(target);
        fd = ::open(tempOut.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST && errno != EINTR)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    if (keepFrom) {
        if (::geteuid() == 0)
            (void)::fchown(fd, keepFrom->st_uid, keepFrom->st_gid);
        (void)::fchmod(fd, keepFrom->st_mode & 07777);
    }
    int err = writeAll(fd, data);
    if (!err)
        err = fsyncChecked(fd);
    const int closeErr = closeChecked(fd);
    if (!err)
        err = closeErr;
    if (err)
        ::unlink(tempOut.constData());
    return err;
}

// A link is replaced through to the file it names, so the link itself stays.
QByteArray resolveLink(const QByteArray& path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char* real = ::realpath(path.constData(), nullptr);
    if (!real)
        return path;
    QByteArray out(real);
    std::free(real);
    return out;
}

ReadResult readUpTo(const QString& path, qsizetype maxBytes)
{
    ReadResult r;
    // Non-blocking open so that a pipe or device in place of a file cannot hang us.
    const QByteArray native = nativePath(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        r.error = SafeFile::errorFromErrno(err);
        // Only a missing file in an existing folder is "not found"; a missing path is not.
        struct stat folder;
        if (r.error == FileError::NotFound &&
            (err == ENOTDIR || ::stat(folderOf(native).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode)))
            r.error = FileError::Other;
        return r;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        r.error = SafeFile::errorFromErrno(errno);
        ::close(fd);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.error = S_ISDIR(st.st_mode) ? FileError::WriteProtected : FileError::Other;
        ::close(fd);
        return r;
    }
    const qsizetype expected = qMin<qsizetype>(maxBytes, static_cast<qsizetype>(st.st_size));
    r.data.reserve(expected + 1);
    char buf[65536];
    while (r.data.size() < maxBytes) {
        const size_t want = static_cast<size_t>(qMin<qsizetype>(maxBytes - r.data.size(), sizeof buf));
        const ssize_t n = ::read(fd, buf, want);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            r.error = SafeFile::errorFromErrno(errno);
            r.data.clear();
            break;
        }
        if (n == 0)
            break;
        r.data.append(buf, n);
    }
    ::close(fd);
    return r;
}

// Reads the whole file past every cache: a share's client may keep the size (and pages)
// from before another till's save, and a read through the cache then stops at that size.
// Direct reads go to the server; where they are not offered, a plain read must do.
int readFreshBytes(const QByteArray& path, QByteArray& out)
{
    out.clear();
    constexpr size_t kChunk = 65536;
    int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_DIRECT);
    if (fd >= 0) {
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return EISDIR;
        }
        void* buf = std::aligned_alloc(4096, kChunk);
        bool direct = buf != nullptr;
        while (direct) {
            const ssize_t n = ::pread(fd, buf, kChunk, static_cast<off_t>(out.size()));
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
                const ssize_t more = ::pread(fd, buf, kChunk, static_cast<off_t>(out.size()));
                if (more != 0)
                    direct = false;
                break;
            }
        }
        std::free(buf);
        ::close(fd);
        if (direct)
            return 0;
        out.clear();
    } else if (errno != EINVAL && errno != EOPNOTSUPP) {
        return errno;
    }
    fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return EISDIR;
    }
    char buf[65536];
    for (;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(out.size()));
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            out.clear();
            return err;
        }
        if (n == 0)
            break;
        out.append(buf, n);
    }
    ::close(fd);
    return 0;
}

int pwriteAll(int fd, QByteArrayView data, off_t at)
{
    const char* p = data.data();
    qsizetype left = data.size();
    while (left > 0) {
        const size_t chunk = static_cast<size_t>(qMin<qsizetype>(left, qsizetype(1) << 30));
        const ssize_t n = ::pwrite(fd, p, chunk, at);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        p += n;
        at += n;
        left -= n;
    }
    return 0;
}

// Whether the file, read anew, is what it was before the append followed by the record.
bool readsBack(const QByteArray& path, const QByteArray& before, QByteArrayView data)
{
    QByteArray now;
    if (readFreshBytes(path, now) != 0)
        return false;
    return now.size() == before.size() + data.size() && now.startsWith(before) &&
        QByteArrayView(now).sliced(before.size()) == data;
}

} // namespace

namespace SafeFile {

FileError errorFromErrno(int err)
{
    switch (err) {
    case 0:
        return FileError::None;
    case ENOENT:
    case ENOTDIR:
        return FileError::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return FileError::WriteProtected;
    default:
        return FileError::Other;
    }
}

ReadResult readAll(const QString& path)
{
    return readUpTo(path, std::numeric_limits<qsizetype>::max());
}

ReadResult readHead(const QString& path, qsizetype maxBytes)
{
    return readUpTo(path, qMax<qsizetype>(maxBytes, 0));
}

bool isWriteProtected(const QString& path)
{
    const QByteArray native = nativePath(path);
    return fileProtected(native) || folderProtected(folderOf(native));
}

bool isFolderWriteProtected(const QString& folder)
{
    return folderProtected(nativePath(folder));
}

bool nameFits(const QString& path)
{
    return fits(nativePath(path));
}

FileError replace(const QString& path, QByteArrayView data)
{
    const QByteArray target = resolveLink(nativePath(path));
    const QByteArray folder = folderOf(target);
    if (!fits(nativePath(path)) || !fits(target))
        return FileError::Other;
    if (fileProtected(target) || folderProtected(folder))
        return FileError::WriteProtected;

    struct stat old;
    const bool existed = ::stat(target.constData(), &old) == 0;
    QByteArray temp;
    if (const int err = writeTemp(target, data, existed ? &old : nullptr, temp))
        return errorFromErrno(err);

    // The file may have been made read-only while we wrote.
    if (fileProtected(target)) {
        ::unlink(temp.constData());
        return FileError::WriteProtected;
    }
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return errorFromErrno(err);
    }
    syncFolder(folder);
    return FileError::None;
}

FileError createNew(const QString& path, QByteArrayView data)
{
    const QByteArray target = nativePath(path);
    if (!fits(target))
        return FileError::Other;
    struct stat st;
    if (::lstat(target.constData(), &st) == 0)
        return FileError::Exists;
    if (fileProtected(target))
        return FileError::WriteProtected;

    QByteArray temp;
    if (const int err = writeTemp(target, data, nullptr, temp))
        return errorFromErrno(err);
    if (::link(temp.constData(), target.constData()) == 0) {
        ::unlink(temp.constData());
        syncFolder(folderOf(target));
        return FileError::None;
    }
    const int linkErr = errno;
    ::unlink(temp.constData());
    if (linkErr == EEXIST)
        return FileError::Exists;
    // A share answers EPERM to a link onto a name another till just took, and so does a
    // file system without hard links; the exclusive create below tells them apart.
    if (linkErr != EPERM && linkErr != EOPNOTSUPP && linkErr != ENOSYS && linkErr != EMLINK)
        return errorFromErrno(linkErr);

    // An exclusive create still never takes a name that exists, and a failed write
    // removes what it made.
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int err = errno;
        if (err == EEXIST || err == EPERM)
            return FileError::Exists;
        return errorFromErrno(err);
    }
    int err = writeAll(fd, data);
    if (!err)
        err = fsyncChecked(fd);
    const int closeErr = closeChecked(fd);
    if (!err)
        err = closeErr;
    if (err) {
        ::unlink(target.constData());
        return errorFromErrno(err);
    }
    syncFolder(folderOf(target));
    return FileError::None;
}

FileError append(const QString& path, QByteArrayView data, bool startOnNewLine)
{
    const QByteArray target = nativePath(path);
    if (!fits(target))
        return FileError::Other;
    if (fileProtected(target) || folderProtected(folderOf(target)))
        return FileError::WriteProtected;

    bool created = false;
    int fd = -1;
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        fd = ::open(target.constData(), O_RDWR | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0 || errno != ENOENT)
            break;
        fd = ::open(target.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            created = true;
        else if (errno != EEXIST)
            break;
    }
    if (fd < 0)
        return errorFromErrno(errno);

    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return FileError::Other;
    }
    (void)::fcntl(fd, F_SETFL, 0);

    QByteArray before;
    if (const int err = readFreshBytes(target, before)) {
        ::close(fd);
        if (created)
            ::unlink(target.constData());
        return errorFromErrno(err);
    }
    const off_t oldSize = static_cast<off_t>(before.size());
    QByteArray withLineEnd;
    if (startOnNewLine && !before.isEmpty() && before.back() != '\n' && before.back() != '\r') {
        withLineEnd.reserve(data.size() + 2);
        withLineEnd.append("\r\n", 2).append(data.data(), data.size());
        data = withLineEnd;
    }
    int err = pwriteAll(fd, data, oldSize);
    if (!err)
        err = fsyncChecked(fd);
    if (!err && !readsBack(target, before, data))
        err = EIO;
    if (err) {
        // Never leave half a record: back to the length read above, or no file at all.
        if (created) {
            ::unlink(target.constData());
        } else {
            while (::ftruncate(fd, oldSize) != 0 && errno == EINTR) { }
            (void)::fsync(fd);
        }
        ::close(fd);
        if (created)
            syncFolder(folderOf(target));
        return errorFromErrno(err);
    }
    if (const int closeErr = closeChecked(fd))
        return errorFromErrno(closeErr);
    if (created)
        syncFolder(folderOf(target));
    return FileError::None;
}

ReadResult readFresh(const QString& path)
{
    ReadResult r;
    const QByteArray native = nativePath(path);
    const int err = readFreshBytes(native, r.data);
    if (err) {
        r.error = err == EISDIR ? FileError::WriteProtected : errorFromErrno(err);
        struct stat folder;
        if (r.error == FileError::NotFound &&
            (err == ENOTDIR || ::stat(folderOf(native).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode)))
            r.error = FileError::Other;
    }
    return r;
}

bool exists(const QString& path)
{
    struct stat st;
    return ::lstat(nativePath(path).constData(), &st) == 0;
}

} // namespace SafeFile
