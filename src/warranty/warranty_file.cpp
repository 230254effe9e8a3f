/*
 * Joins the text format of the terms to the disk: load reads and decodes, save encodes and
 * replaces, both on the path built from the program's directory.
 */
#include "warranty_file.h"

#include "safe_file.h"

#include <QDir>

namespace WarrantyFile {

QString path(const QString& programDir)
{
    return QDir(programDir).filePath(QString::fromUtf16(kFileName));
}

WarrantyTerms load(const QString& programDir)
{
    const ReadResult read = SafeFile::readAll(path(programDir));
    return read.error == FileError::None ? decode(read.data) : WarrantyTerms();
}

FileError save(const QString& programDir, const WarrantyTerms& terms)
{
    return SafeFile::replace(path(programDir), encode(terms));
}

} // namespace WarrantyFile
