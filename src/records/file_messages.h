#pragma once

#include "safe_file.h"

#include <QString>

// The file messages the user sees, built in one place.
namespace FileMessages {

inline constexpr char16_t kPrefix[] = u"Файл \"";
inline constexpr char16_t kNotFound[] = u"\" не найден.";
inline constexpr char16_t kCannotOpen[] = u"\" открыть не возможно.";
inline constexpr char16_t kWriteProtected[] = u"\" защищён от записи.";
inline constexpr char16_t kCannotSave[] = u"\" сохранить не возможно.";

// Opening for reading: " не найден." or " открыть не возможно.".
QString openFailed(const QString& bareName, FileError error);
// Writing or appending: " защищён от записи." or " сохранить не возможно.".
QString saveFailed(const QString& bareName, FileError error);

} // namespace FileMessages
