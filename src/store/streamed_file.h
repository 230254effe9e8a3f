#pragma once

#include "file_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

namespace Platform {
class TempFile;
}

// A file written piece by piece that appears whole or not at all: the pieces go to a
// temporary file beside the target, which is synced and renamed over it only on commit,
// and the folder synced. Dropping the object without commit (cancel, a failed write, a
// crash) leaves the old file, or none, as it was; so does every failure before the rename.
class StreamedFile
{
public:
    explicit StreamedFile(QString path);
    ~StreamedFile();
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;

    FileError open();
    // False once any write has failed; later writes are ignored and commit reports it.
    bool write(QByteArrayView data);
    FileError commit();
    void cancel();

private:
    QString m_path;
    QByteArray m_target; // as the file system spells it, a link followed
    std::unique_ptr<Platform::TempFile> m_file;
    FileError m_error = FileError::None;
};
