#pragma once

#include "file_status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <string>

// What the Windows halves share. Names come in as Platform::encodePath spells them and go to
// the system through its wide calls; errors go out as the errno numbers the callers know.
namespace WindowsIo {

std::wstring widePath(const QByteArray& path);
// A name of a folder, joined with the folder's separator.
std::wstring wideChild(const std::wstring& folder, const char* name);
QByteArray narrowName(const wchar_t* name);

// The errno number nearest to a system error code (GetLastError).
int errnoFrom(unsigned long code);
int lastErrno();

// The system calls a store operation makes, each first asking the tests' fault seam: the
// same arguments and results as the call itself. A failure the seam makes is told through
// GetLastError as well, by a code that errnoFrom turns back into the seam's errno number.
void* createFile(const std::wstring& name,
                 unsigned long access,
                 unsigned long share,
                 unsigned long disposition,
                 unsigned long flags);
bool writeFile(void* handle, const void* data, unsigned long size, unsigned long* written, void* overlapped);
bool readFile(void* handle, void* buf, unsigned long size, unsigned long* got);
bool flushFile(void* handle);
bool closeHandle(void* handle);
bool moveFile(const std::wstring& from, const std::wstring& to, unsigned long flags);
bool createHardLink(const std::wstring& newName, const std::wstring& existing);
bool deleteFile(const std::wstring& name);
bool setFileLength(void* handle, long long length);

// Every byte, to the handle's current place or from `at` on; 0 or the errno number.
int writeAll(void* handle, QByteArrayView data);
int writeAllAt(void* handle, QByteArrayView data, long long at);
int flushChecked(void* handle);
int closeChecked(void* handle);
bool isProtectErrno(int err);

// attributes, size and the last write time (a FILETIME as one number) as the system gives them.
Platform::FileInfo infoFrom(unsigned long attributes, long long size, unsigned long long writeTime);

} // namespace WindowsIo
