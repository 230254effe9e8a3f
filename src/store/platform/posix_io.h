#pragma once

#include "file_status.h"

#include <QByteArrayView>

struct stat;

// What the POSIX halves share. Each returns 0 or the errno of the failure.
namespace PosixIo {

// Every byte, tried again when a signal breaks in; a write of nothing is EIO.
int writeAll(int fd, QByteArrayView data);
int writeAllAt(int fd, QByteArrayView data, long long at);
int fsyncChecked(int fd);
// A failed close may be the first report of a lost write (NFS); EINTR still closed it.
int closeChecked(int fd);
// The errors that mean we may not write there.
bool isProtectErrno(int err);

Platform::FileInfo infoFrom(const struct stat& st);

} // namespace PosixIo
