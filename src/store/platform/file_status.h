#pragma once

#include <QByteArray>
#include <QtGlobal>

// What the file system says of one name, and whether we may write there.
namespace Platform {

struct FileInfo
{
    enum class Kind { Regular, Folder, Link, Other };
    Kind kind = Kind::Other;
    qint64 size = 0;
    // The last change, to the file system's full resolution.
    qint64 modifiedSeconds = 0; // since the epoch
    int modifiedNanoseconds = 0;
};

enum class Links {
    Follow, // what a link names
    Keep, // the link itself
};

// 0, or the errno number of the failure (ENOENT: no such name).
int statusOf(const QByteArray& path, FileInfo& out, Links links);

bool isFolder(const QByteArray& path);

// A folder we may not create names in: no owner write bit (also for root), or the system
// refuses. False for a path that is not a folder.
bool folderRefusesWrites(const QByteArray& folder);
// A file we may not write: a folder in its place, no owner write bit, or the system
// refuses; for a missing file, its folder refusing new names.
bool fileRefusesWrites(const QByteArray& path);

} // namespace Platform
