#include "safe_file.h"

#include "append_file.h"
#include "atomic_write.h"
#include "exclusive_create.h"
#include "file_owner.h"
#include "file_read.h"
#include "file_status.h"
#include "native_path.h"

#include <atomic>
#include <cerrno>
#include <limits>

using Platform::baseOf;
using Platform::folderOf;

namespace {

QByteArray nativePath(const QString& path)
{
    return Platform::encodePath(path);
}

bool fits(const QByteArray& path)
{
    return baseOf(path).size() <= SafeFile::kLongestName;
}

// Only a missing file in an existing folder is "not found"; a missing path is not.
FileError readError(int err, const QByteArray& native)
{
    const FileError error = SafeFile::errorFromErrno(err);
    if (error == FileError::NotFound && (err == ENOTDIR || !Platform::isFolder(folderOf(native))))
        return FileError::Other;
    return error;
}

ReadResult readUpTo(const QString& path, qsizetype maxBytes)
{
    ReadResult r;
    const QByteArray native = nativePath(path);
    if (const int err = Platform::readFile(native, maxBytes, r.data))
        r.error = readError(err, native);
    return r;
}

// Whether the file, read anew, is what it was before the append followed by the record.
bool readsBack(const QByteArray& path, const QByteArray& before, QByteArrayView data)
{
    QByteArray now;
    if (Platform::readFileFresh(path, now) != 0)
        return false;
    return now.size() == before.size() + data.size() && now.startsWith(before) &&
        QByteArrayView(now).sliced(before.size()) == data;
}

// Whether what the file holds past `before` is (part of) our own record: a till that broke
// a lock we held too long may have appended after it, and cutting back would lose that.
// A file that cannot be read is cut back: half a record must not stay.
bool onlyOursPast(const QByteArray& path, const QByteArray& before, QByteArrayView data)
{
    QByteArray now;
    if (Platform::readFileFresh(path, now) != 0)
        return true;
    return now.startsWith(before) && now.size() <= before.size() + data.size() &&
        data.startsWith(QByteArrayView(now).sliced(before.size()));
}

} // namespace

namespace SafeFile {

QByteArray tempNameFor(const QByteArray& target)
{
    static std::atomic<unsigned> counter {0};
    return folderOf(target) + "/." + baseOf(target) + ".tmp-" + FileOwner::nameTag(FileOwner::self()) + '-' +
        QByteArray::number(counter.fetch_add(1));
}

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
    return Platform::fileRefusesWrites(native) || Platform::folderRefusesWrites(folderOf(native));
}

bool isFolderWriteProtected(const QString& folder)
{
    return Platform::folderRefusesWrites(nativePath(folder));
}

bool nameFits(const QString& path)
{
    return fits(nativePath(path));
}

FileError replace(const QString& path, QByteArrayView data, bool followLink, const Fence& fence)
{
    const QByteArray target = followLink ? Platform::replaceTarget(nativePath(path)) : nativePath(path);
    const QByteArray folder = folderOf(target);
    if (!fits(nativePath(path)) || !fits(target))
        return FileError::Other;
    if (Platform::fileRefusesWrites(target) || Platform::folderRefusesWrites(folder))
        return FileError::WriteProtected;

    QByteArray temp;
    if (const int err = Platform::writeTempFile(
            target, data, [&] { return tempNameFor(target); }, /*keepPermissions=*/true, temp))
        return errorFromErrno(err);

    // The file may have been made read-only while we wrote.
    if (Platform::fileRefusesWrites(target)) {
        Platform::removeFile(temp);
        return FileError::WriteProtected;
    }
    if (fence) {
        if (const FileError refused = fence(); refused != FileError::None) {
            Platform::removeFile(temp);
            return refused;
        }
    }
    if (const int err = Platform::renameFile(temp, target)) {
        Platform::removeFile(temp);
        return errorFromErrno(err);
    }
    return errorFromErrno(Platform::syncFolder(folder));
}

FileError createNew(const QString& path, QByteArrayView data)
{
    const QByteArray target = nativePath(path);
    if (!fits(target))
        return FileError::Other;
    Platform::FileInfo info;
    if (Platform::statusOf(target, info, Platform::Links::Keep) == 0)
        return FileError::Exists;
    if (Platform::fileRefusesWrites(target))
        return FileError::WriteProtected;

    QByteArray temp;
    if (const int err = Platform::writeTempFile(
            target, data, [&] { return tempNameFor(target); }, /*keepPermissions=*/false, temp))
        return errorFromErrno(err);
    const int linkErr = Platform::hardLink(temp, target);
    Platform::removeFile(temp);
    if (linkErr == 0)
        return errorFromErrno(Platform::syncFolder(folderOf(target)));
    if (linkErr == EEXIST)
        return FileError::Exists;
    // A share answers EPERM to a link onto a name another till just took, and so does a
    // file system without hard links; the exclusive create below tells them apart.
    if (!Platform::linkMayBeUnsupported(linkErr))
        return errorFromErrno(linkErr);

    // An exclusive create still never takes a name that exists, and a failed write
    // removes what it made.
    const Platform::Created created = Platform::createExclusive(target, data, Platform::NewFile {});
    if (created.error) {
        if (!created.wasCreated && (created.error == EEXIST || created.error == EPERM))
            return FileError::Exists;
        return errorFromErrno(created.error);
    }
    return errorFromErrno(Platform::syncFolder(folderOf(target)));
}

FileError append(const QString& path, QByteArrayView data, bool startOnNewLine, bool mayCreate, const Fence& fence)
{
    const QByteArray target = nativePath(path);
    if (!fits(target))
        return FileError::Other;
    if (Platform::fileRefusesWrites(target) || Platform::folderRefusesWrites(folderOf(target)))
        return FileError::WriteProtected;

    Platform::AppendFile file;
    if (const int err = file.open(target, mayCreate))
        return errorFromErrno(err);

    QByteArray before;
    if (const int err = Platform::readFileFresh(target, before)) {
        file.close();
        if (file.created())
            Platform::removeFile(target);
        return errorFromErrno(err);
    }
    const qint64 oldSize = before.size();
    QByteArray withLineEnd;
    if (startOnNewLine && !before.isEmpty() && before.back() != '\n' && before.back() != '\r') {
        withLineEnd.reserve(data.size() + 2);
        withLineEnd.append("\r\n", 2).append(data.data(), data.size());
        data = withLineEnd;
    }
    if (fence) {
        if (const FileError refused = fence(); refused != FileError::None) {
            file.close();
            if (file.created())
                Platform::removeFile(target);
            return refused;
        }
    }
    int err = file.writeAt(data, oldSize);
    if (!err)
        err = file.sync();
    if (!err && !readsBack(target, before, data))
        err = EIO;
    if (err) {
        // Never leave half a record: back to the length read above, or no file at all.
        if (file.created())
            Platform::removeFile(target);
        else if (onlyOursPast(target, before, data))
            (void)file.cutBack(oldSize);
        file.close();
        if (file.created())
            (void)Platform::syncFolder(folderOf(target));
        return errorFromErrno(err);
    }
    if (const int closeErr = file.closeChecked())
        return errorFromErrno(closeErr);
    if (file.created())
        return errorFromErrno(Platform::syncFolder(folderOf(target)));
    return FileError::None;
}

ReadResult readFresh(const QString& path)
{
    ReadResult r;
    const QByteArray native = nativePath(path);
    if (const int err = Platform::readFileFresh(native, r.data))
        r.error = readError(err, native);
    return r;
}

bool exists(const QString& path)
{
    Platform::FileInfo info;
    return Platform::statusOf(nativePath(path), info, Platform::Links::Keep) == 0;
}

} // namespace SafeFile
