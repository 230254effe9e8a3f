#pragma once

#include "file_error.h"

#include <QByteArrayView>
#include <QString>
#include <memory>

class QSaveFile;

// A file written piece by piece that appears whole or not at all: the pieces go to a
// temporary file beside the target, which replaces it only on commit. Dropping the object
// without commit (cancel, a failed write, a crash) leaves the old file, or none, as it was.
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
    std::unique_ptr<QSaveFile> m_file;
    FileError m_error = FileError::None;
};
