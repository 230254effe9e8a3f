#pragma once

#include "catalogue_format.h"
#include "safe_file.h"

#include <QString>
#include <QStringList>

namespace CatalogueFile {

// A missing or unreadable file gives no entries.
QStringList load(const QString& path);
// Replaces the file atomically with the entries in the given order.
FileError save(const QString& path, const QStringList& entries);

} // namespace CatalogueFile
