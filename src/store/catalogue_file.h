#pragma once

#include "catalogue_format.h"
#include "file_error.h"

#include <QString>
#include <QStringList>

namespace CatalogueFile {

// A missing or unreadable file gives no entries.
QStringList load(const QString& path);
// Replaces the file atomically with the entries in the given order.
FileError save(const QString& path, const QStringList& entries);
// What a till writes at exit: the file as it is now, with every entry of ours it lacks
// (compared lower-cased) at its sorted place, under a lock, so that names another till
// added since this one read the file are kept. A file that cannot be read is left alone.
FileError saveMerged(const QString& path, const QStringList& entries);

} // namespace CatalogueFile
