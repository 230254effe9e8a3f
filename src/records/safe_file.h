#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// How an open, write or append failed, as the user is told about it.
enum class FileError {
    None,
    NotFound, // no such file; for reads, only in a folder that exists
    WriteProtected, // the OS refused, the name is a folder, or the owner has no write bit
    Exists, // only from SafeFile::createNew: the name was taken meanwhile
    Other,
};

struct ReadResult
{
    FileError error = FileError::None;
    QByteArray data;
};

// Reads and writes of whole files, with the error kinds the user is told about. Two
// readers of Baza stay outside on purpose: the buyer index lists the folder and reads the
// start of each card itself (one folder handle shared by its threads, a file it cannot
// read is a row with empty fields), and the card lock is a QLockFile. Paths are absolute.
namespace SafeFile {

FileError errorFromErrno(int err);

ReadResult readAll(const QString& path);
// Reads at most maxBytes from the start of the file.
ReadResult readHead(const QString& path, qsizetype maxBytes);

// Write-protected as the user means it: a read-only file (no owner write bit, also for
// root), a folder in place of the file, or a folder the OS will not let us write into.
bool isWriteProtected(const QString& path);

// Replaces the whole file atomically: temporary file in the same folder, every write
// checked, fsync, rename, fsync of the folder. The old file's permissions are kept.
// On any failure the old file is untouched.
FileError replace(const QString& path, QByteArrayView data);

// Creates a file that must not exist yet, complete with its content, atomically.
// Returns FileError::Exists when the name is taken (also when taken meanwhile).
FileError createNew(const QString& path, QByteArrayView data);

// Appends the whole record or nothing: on any failure the file is cut back to its old
// length. A missing file is created. With startOnNewLine, a file whose last line has no
// line end (cut short, or edited by hand) gets a CR LF first, so the record does not run
// into that line.
FileError append(const QString& path, QByteArrayView data, bool startOnNewLine = false);

// The size probe of the new-name rule: true when the name is taken by anything.
bool exists(const QString& path);

} // namespace SafeFile
