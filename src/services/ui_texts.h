#pragma once

// Texts of the message boxes and file dialogs shared by every window.
namespace UiTexts {
inline constexpr char16_t kAppTitle[] = u"Таллирол";
inline constexpr char16_t kQuestionTitle[] = u"Запрос";
inline constexpr char16_t kYes[] = u"Да";
inline constexpr char16_t kNo[] = u"Нет";
inline constexpr char16_t kCancel[] = u"Отмена";
// The file type offered where a table is saved as CSV.
inline constexpr char16_t kCsvFilter[] = u"Таблица CSV (*.csv)";
// Beside it where a table may also be saved as a book for Excel.
inline constexpr char16_t kXlsxFilter[] = u"Книга Excel (*.xlsx)";
} // namespace UiTexts
