#include "streamed_file.h"

#include "safe_file.h"

#include <QSaveFile>

namespace {

FileError errorOf(const QSaveFile& file)
{
    return file.error() == QFileDevice::PermissionsError ? FileError::WriteProtected : FileError::Other;
}

} // namespace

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
    // Told before anything is created, as for every other write of the program.
    if (SafeFile::isWriteProtected(m_path))
        return m_error = FileError::WriteProtected;
    m_file = std::make_unique<QSaveFile>(m_path);
    // Writing straight into the target would leave it half-written on a failure.
    m_file->setDirectWriteFallback(false);
    // Unbuffered: the pieces are large, and a piece held back in a buffer would fail only
    // as the file is closed, where QSaveFile no longer looks before it renames.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        m_error = errorOf(*m_file);
        m_file.reset();
        return m_error;
    }
    m_error = FileError::None;
    return m_error;
}

bool StreamedFile::write(QByteArrayView data)
{
    if (!m_file || m_error != FileError::None)
        return false;
    if (m_file->write(data.data(), data.size()) != data.size()) {
        m_error = errorOf(*m_file);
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
    if (!m_file->flush()) {
        m_error = errorOf(*m_file);
        cancel();
        return m_error;
    }
    // A failed close (a share may say only then that the disk is full) is not counted as a
    // failed write by QSaveFile, which renames all the same: it is a failure here, even
    // though the old file is gone by now.
    const bool ok = m_file->commit() && m_file->error() == QFileDevice::NoError;
    if (!ok)
        m_error = errorOf(*m_file);
    m_file.reset();
    return ok ? FileError::None : m_error;
}

void StreamedFile::cancel()
{
    if (!m_file)
        return;
    // An uncommitted QSaveFile removes its temporary file as it goes.
    m_file.reset();
}
