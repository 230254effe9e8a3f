#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The goods catalogue Tovary.ini: one goods name per CR LF line, Windows-1251.
// Bytes and order only; the file itself is read and written by catalogue_file.h.
namespace CatalogueFile {

// Every line is one entry, an empty line an empty entry; a last line without CR LF counts.
QStringList decode(QByteArrayView bytes);
QByteArray encode(const QStringList& entries);

// Alphabetical order without regard to case (Russian collation); equal names stay.
void sortEntries(QStringList& entries);
// Where an entry takes its sorted place among sorted entries (after equal ones).
qsizetype sortedInsertPosition(const QStringList& sortedEntries, const QString& entry);

} // namespace CatalogueFile
