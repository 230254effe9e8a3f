#pragma once

#include <QByteArray>

namespace Platform {

// Where a folder's files are kept, so that the program knows whether the system will tell
// it of changes there: a change another machine makes on a share reaches no local watcher.
enum class FileSystemKind {
    Local,
    Network, // a share, or a file system run in user space (sshfs), which may be one
    Unknown, // the system would not say
};

FileSystemKind fileSystemKind(const QByteArray& folder);

} // namespace Platform
