#pragma once

#include "file_status.h"

#include <QByteArray>
#include <QByteArrayView>

// Taking a name that nobody else may take at the same moment: an exclusive create, or a
// hard link of a file already written to the name. Errors are errno numbers, 0 for none.
namespace Platform {

struct NewFile
{
    // Synced before it is closed, so that it outlives a power cut.
    bool synced = true;
    // Writable for everyone the umask allows; otherwise for its owner alone.
    bool othersMayWrite = true;
};

struct Created
{
    int error = 0;
    // The name was ours when the failure came (and is gone again): the failure is the
    // write's, not the name's.
    bool wasCreated = false;
};

// Creates the file, which must not exist, with data as its content; on a failure after
// the name was taken, the name is removed again. With `written`, what the file system
// says of the file once written (its time on the file server's clock).
Created createExclusive(const QByteArray& path, QByteArrayView data, const NewFile& how, FileInfo* written = nullptr);

// A second name for an existing file; EEXIST when the new name is taken.
int hardLink(const QByteArray& existing, const QByteArray& newName);
// A link refused in a way that may mean that this file system has no hard links; a share
// may say the same of a name another till has just taken.
bool linkMayBeUnsupported(int err);

} // namespace Platform
