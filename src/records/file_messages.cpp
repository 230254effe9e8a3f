/*
 * Joins the prefix, the file's bare name and an ending chosen by the error; a kind without wording
 * of its own gets the general ending.
 */
#include "file_messages.h"

namespace FileMessages {

QString openFailed(const QString& bareName, FileError error)
{
    return QString::fromUtf16(kPrefix) + bareName +
        QString::fromUtf16(error == FileError::NotFound ? kNotFound : kCannotOpen);
}

QString saveFailed(const QString& bareName, FileError error)
{
    return QString::fromUtf16(kPrefix) + bareName +
        QString::fromUtf16(error == FileError::WriteProtected ? kWriteProtected : kCannotSave);
}

} // namespace FileMessages
