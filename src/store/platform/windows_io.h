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

// Every byte, to the handle's current place or from `at` on; 0 or the errno number.
int writeAll(void* handle, QByteArrayView data);
int writeAllAt(void* handle, QByteArrayView data, long long at);
int flushChecked(void* handle);
int closeChecked(void* handle);
bool isProtectErrno(int err);

// attributes, size and the last write time (a FILETIME as one number) as the system gives them.
Platform::FileInfo infoFrom(unsigned long attributes, long long size, unsigned long long writeTime);

} // namespace WindowsIo
