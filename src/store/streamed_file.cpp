#include "streamed_file.h"

#include "atomic_write.h"
#include "file_status.h"
#include "native_path.h"
#include "safe_file.h"

StreamedFile::StreamedFile(QString path)
    : m_path(std::move(path))
{
}

StreamedFile::~StreamedFile()
{
    cancel();
}

FileError StreamedFile::open()
{
    cancel();
    // Told before anything is created, as for every other write of the program.
    if (SafeFile::isWriteProtected(m_path))
        return m_error = FileError::WriteProtected;
    if (!SafeFile::nameFits(m_path))
        return m_error = FileError::Other;
    // A link to the export is kept, and the file it names replaced.
    m_target = Platform::replaceTarget(Platform::encodePath(m_path));
    if (Platform::baseOf(m_target).size() > SafeFile::kLongestName)
        return m_error = FileError::Other;
    auto file = std::make_unique<Platform::TempFile>();
    const QByteArray target = m_target;
    if (const int err = file->create(
            target, [&target] { return SafeFile::tempNameFor(target); }, /*keepPermissions=*/true))
        return m_error = SafeFile::errorFromErrno(err);
    m_file = std::move(file);
    m_error = FileError::None;
    return m_error;
}

bool StreamedFile::write(QByteArrayView data)
{
    if (!m_file || m_error != FileError::None)
        return false;
    if (const int err = m_file->write(data)) {
        m_error = SafeFile::errorFromErrno(err);
        return false;
    }
    return true;
}

FileError StreamedFile::commit()
{
    if (!m_file)
        return m_error == FileError::None ? FileError::Other : m_error;
    if (m_error != FileError::None) {
        cancel();
        return m_error;
    }
    // Every step is checked: the sync (a full disk or a share may say only here that the
    // last pieces were lost), the close, the rename and the folder's sync.
    if (const int err = m_file->finish()) {
        m_file.reset();
        return m_error = SafeFile::errorFromErrno(err);
    }
    const QByteArray temp = m_file->release();
    m_file.reset();
    // The file may have been made read-only while we wrote.
    if (Platform::fileRefusesWrites(m_target)) {
        Platform::removeFile(temp);
        return m_error = FileError::WriteProtected;
    }
    if (const int err = Platform::renameFile(temp, m_target)) {
        Platform::removeFile(temp);
        return m_error = SafeFile::errorFromErrno(err);
    }
    m_error = SafeFile::errorFromErrno(Platform::syncFolder(Platform::folderOf(m_target)));
    return m_error;
}

void StreamedFile::cancel()
{
    // An unfinished temporary file is removed as it goes.
    m_file.reset();
}
