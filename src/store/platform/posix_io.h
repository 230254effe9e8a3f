#pragma once

#include "file_status.h"

#include <QByteArrayView>
#include <sys/types.h>

struct stat;

// What the POSIX halves share. Each returns 0 or the errno of the failure.
namespace PosixIo {

// The system calls a store operation makes, each first asking the fault seam: same
// arguments and results as the call itself (-1 and errno on failure).
int open(const char* path, int flags, mode_t mode = 0);
ssize_t write(int fd, const void* buf, size_t size);
ssize_t pwrite(int fd, const void* buf, size_t size, off_t at);
ssize_t read(int fd, void* buf, size_t size);
ssize_t pread(int fd, void* buf, size_t size, off_t at);
int fsync(int fd);
int close(int fd);
int rename(const char* from, const char* to);
int link(const char* existing, const char* newName);
int unlink(const char* path);
int ftruncate(int fd, off_t length);

// Every byte, tried again when a signal breaks in; a write of nothing is EIO.
int writeAll(int fd, QByteArrayView data);
int writeAllAt(int fd, QByteArrayView data, long long at);
int fsyncChecked(int fd);
// A failed close may be the first report of a lost write (NFS); EINTR still closed it.
int closeChecked(int fd);
// A regular file opened to be read whole, and its size; -1 with errno set when it cannot be
// (EINVAL: not a regular file).
int openRegular(const char* path, size_t& size);
// The errors that mean we may not write there.
bool isProtectErrno(int err);

Platform::FileInfo infoFrom(const struct stat& st);

} // namespace PosixIo
