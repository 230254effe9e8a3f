#include "catalogue_file.h"

#include "safe_file.h"

namespace CatalogueFile {

QStringList load(const QString& path)
{
    const ReadResult r = SafeFile::readAll(path);
    if (r.error != FileError::None)
        return {};
    return decode(r.data);
}

FileError save(const QString& path, const QStringList& entries)
{
    return SafeFile::replace(path, encode(entries));
}

} // namespace CatalogueFile
