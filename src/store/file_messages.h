#pragma once

#include "file_error.h"

#include <QString>

struct StoreOutcome;

// The file messages the user sees, built in one place.
namespace FileMessages {

inline constexpr char16_t kPrefix[] = u"Файл \"";
inline constexpr char16_t kNotFound[] = u"\" не найден.";
inline constexpr char16_t kCannotOpen[] = u"\" открыть не возможно.";
inline constexpr char16_t kWriteProtected[] = u"\" защищён от записи.";
inline constexpr char16_t kCannotSave[] = u"\" сохранить не возможно.";

inline constexpr char16_t kNameTooLong[] = u"\" сохранить не возможно: имя файла слишком длинное.";
inline constexpr char16_t kLongLinePrefix[] = u"Карточка повреждена: строка ";
inline constexpr char16_t kLongLineSuffix[] = u" слишком длинная. Файл не изменён.";
inline constexpr char16_t kNotPlainFile[] = u"\" не является обычным файлом.";
inline constexpr char16_t kUnknownPrefix[] = u"Не удалось проверить, записан ли файл \"";
inline constexpr char16_t kUnknownSuffix[] = u"\". Данные оставлены на экране: повторите запись.";

// Opening for reading: " не найден." or " открыть не возможно.".
QString openFailed(const QString& bareName, FileError error);
// Writing or appending: " защищён от записи." or " сохранить не возможно.".
QString saveFailed(const QString& bareName, FileError error);
// A name with no room left for its lock and temporary names.
QString nameTooLong(const QString& bareName);
// A card read with a line cut for display: it is shown, never written back.
QString longLine(qsizetype lineNumber);
// A link or a pipe named like a card: never read or written through.
QString notPlainFile(const QString& bareName);
// A write whose outcome could not be read back.
QString outcomeUnknown(const QString& bareName);
// What a failed open of the card store tells the user.
QString storeOpenFailed(const StoreOutcome& out);
// What a failed save or append of the card store tells the user.
QString storeFailed(const StoreOutcome& out);

} // namespace FileMessages
