#pragma once

#include "file_error.h"
#include "warranty_terms.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Garantiya.ini beside the program, UTF-8, for people as much as for the program:
//
//   [Общие]
//   По умолчанию=12
//   [Сроки]
//   Телевизор=24, технически сложный
//   Утюг=6
//   Холодильник=по умолчанию, технически сложный
//
// A goods line splits at its last "=", as a period never holds one. Lines starting with
// ";" or "#" are comments; a line that reads as nothing known is passed over, and so is
// an unknown section, so a hand edit gone wrong costs that line only.
namespace WarrantyFile {

inline constexpr char16_t kFileName[] = u"Garantiya.ini";

// Any bytes give terms; a period that is missing or out of range is the default.
WarrantyTerms decode(QByteArrayView bytes);
// Goods names are written without blanks at either end; those that cannot stand on a
// line of their own (a line break in them, a comment mark in front) are left out.
QByteArray encode(const WarrantyTerms& terms);

QString path(const QString& programDir);
// A missing or unreadable file gives the defaults.
WarrantyTerms load(const QString& programDir);
// Replaces the file atomically; on failure the old file is untouched.
FileError save(const QString& programDir, const WarrantyTerms& terms);

} // namespace WarrantyFile
