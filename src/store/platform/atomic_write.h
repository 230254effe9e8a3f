#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <functional>

// A whole file written anew and put in place of the old one in one step: a temporary file
// beside it, written, synced, renamed over it, and the folder synced.
namespace Platform {

// Each call names another temporary file beside the target; the caller's names say who
// made them, so that one left by a process that died can be cleaned up.
using TempNames = std::function<QByteArray()>;

// The file a replace writes: the one a link names, so that the link itself stays.
QByteArray replaceTarget(const QByteArray& path);

// Writes data into a new temporary file beside target, synced to disk; a name already
// taken is passed over for the next one. With keepPermissions, an existing target's
// permissions (and for root its owner) go to the new file. 0, or the errno number of the
// first failure; on failure nothing is left behind. tempOut gets the name.
int writeTempFile(
    const QByteArray& target, QByteArrayView data, const TempNames& names, bool keepPermissions, QByteArray& tempOut);

// A temporary file beside the target written piece by piece, for what is too big to be
// held whole: writeTempFile in steps. Dropped before finish, it is closed and removed.
class TempFile
{
public:
    TempFile() = default;
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // As writeTempFile, without the data yet. 0, or the errno number.
    int create(const QByteArray& target, const TempNames& names, bool keepPermissions);
    // Every byte, or the errno number; the file stays for discard.
    int write(QByteArrayView data);
    // Synced to disk and closed. 0, or the errno number of the first failure of either,
    // and then the file is removed.
    int finish();
    // Closed if open, and removed.
    void discard();
    // The name of a finished file, which is then the caller's to rename or remove.
    QByteArray release();
    const QByteArray& name() const { return m_name; }

private:
    void closeQuietly();

    QByteArray m_name;
    std::intptr_t m_handle = -1; // a descriptor, or a handle on Windows
};

// Renames from over to in one step. 0, or the errno number.
int renameFile(const QByteArray& from, const QByteArray& to);
// Removes the name. 0, or the errno number.
int removeFile(const QByteArray& path);
// Makes the folder's new and renamed names last through a power cut. 0, or the errno
// number; a file system that cannot sync folders at all (EINVAL) counts as done.
int syncFolder(const QByteArray& folder);

} // namespace Platform
