#pragma once

// Texts of the export.
namespace ExportTexts {
inline constexpr char16_t kMenuItem[] = u"&Выгрузить в CSV…";
inline constexpr char16_t kTitle[] = u"Выгрузить в CSV";
inline constexpr char16_t kFrom[] = u"с";
inline constexpr char16_t kTo[] = u"по";
inline constexpr char16_t kPeriod[] = u"Покупки за период";
inline constexpr char16_t kChooseFile[] = u"Выгрузить в файл";
inline constexpr char16_t kProgress[] = u"Выгрузка покупок…";
inline constexpr char16_t kCancel[] = u"Отмена";
inline constexpr char16_t kDone[] = u"Выгружено покупок: %1, изделий: %2.";
inline constexpr char16_t kDefaultName[] = u"Продажи %1.csv";
// Below kDone: when the cards were read, and whose purchases are missing and why.
inline constexpr char16_t kReadAt[] = u"Карточки прочитаны: %1.";
inline constexpr char16_t kSkipped[] = u"Пропущены карточки: %1 (%2).";
inline constexpr char16_t kNoAccess[] = u"нет доступа";
inline constexpr char16_t kTooLarge[] = u"больше 16 МБ";
inline constexpr char16_t kUnreadable[] = u"ошибка чтения";
inline constexpr char16_t kAndMore[] = u" и ещё %1";
// The book for Excel: its one sheet, and what is said when the rows do not fit in it.
inline constexpr char16_t kSheetName[] = u"Покупки";
inline constexpr char16_t kTooManyRows[] =
    u"В книгу Excel помещается не больше 1 048 575 строк. Выгрузите покупки за меньший период или в CSV.";

// The columns of the file, one row per item.
inline constexpr const char16_t* kColumns[] = {
    u"Покупатель", u"Домашний телефон", u"Рабочий телефон", u"Карточка", u"Дата", u"Товар",
    u"Сумма",      u"Изделие",          u"Серийный номер"};
} // namespace ExportTexts
