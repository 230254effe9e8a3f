#pragma once

#include "file_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>

// Reads and writes of whole files, with the error kinds the user is told about. Two
// readers of Baza stay outside on purpose: the indexes list the folder and read their
// cards through CardFolder (one folder handle shared by their threads, a file they cannot
// read is a row with empty fields), and the card lock keeps its own files. Paths are absolute.
namespace SafeFile {

FileError errorFromErrno(int err);

// A name beside the target (as the file system spells it) that no reader takes for a card
// or the catalogue: hidden, and not ending in ".dat" or ".ini". It names its owner, so
// that one left by a process that died can be cleaned up.
QByteArray tempNameFor(const QByteArray& target);

ReadResult readAll(const QString& path);
// Reads at most maxBytes from the start of the file.
ReadResult readHead(const QString& path, qsizetype maxBytes);

// Reads the whole file past the client's caches, as it is on the server of a share; for
// what is read under a card's lock to compare or to append to. Slower than readAll.
ReadResult readFresh(const QString& path);

// Write-protected as the user means it: a read-only file (no owner write bit, also for
// root), a folder in place of the file, or a folder without its owner write bit or that
// the OS will not let us write into, whether or not the file exists.
bool isWriteProtected(const QString& path);

// The folder itself may not receive new names or changed files: no owner write bit (also
// for root), or the OS refuses.
bool isFolderWriteProtected(const QString& folder);

// Whether the file's name leaves room for the names of its lock and temporary files;
// a longer one is refused before anything is written (FileError::Other).
bool nameFits(const QString& path);
constexpr qsizetype kLongestName = 255 - 64;

// Replaces the whole file atomically: temporary file in the same folder, every write
// checked, fsync, rename, fsync of the folder. The old file's permissions are kept.
// A failure before the rename leaves the old file untouched; one after it (the rename
// reported failed, the folder's sync) may leave the new. A link is replaced by what it
// names, or with followLink false the name itself gets the new file.
// The last look before a write lands: None to go ahead, or the error to refuse with.
using Fence = std::function<FileError()>;

FileError replace(const QString& path, QByteArrayView data, bool followLink = true, const Fence& fence = {});

// Creates a file that must not exist yet, complete with its content, atomically.
// Returns FileError::Exists when the name is taken (also when taken meanwhile; a share
// may say so with EPERM as well as EEXIST).
FileError createNew(const QString& path, QByteArrayView data);

// Appends the whole record or nothing; the caller holds the card's lock. The file is opened
// afresh and its end found by reading it, not from the size the file system reports
// (a share may still report the size from before another till's save); the record is
// written there, synced, read back through a fresh open and compared. On any failure the
// file is cut back to the length read here. A write-protected
// file or folder refuses, as a save does. With startOnNewLine, a file whose last line has
// no line end (cut short, or edited by hand) gets a CR LF first, so the record does not
// run into that line. A missing file is created unless mayCreate is false (NotFound); a
// link is never followed.
// A failure of the close, or of the cut back, may leave the record in place.
// A fence is asked just before the record is written.
FileError append(const QString& path,
                 QByteArrayView data,
                 bool startOnNewLine = false,
                 bool mayCreate = true,
                 const Fence& fence = {});

// The size probe of the new-name rule: true when the name is taken by anything.
bool exists(const QString& path);

} // namespace SafeFile
