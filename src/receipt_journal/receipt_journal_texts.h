/*
 * Holds the wording of the window that lists a day's receipts, and of the menu item that opens it,
 * as UTF-16 constants whose %1 and %2 are filled in with QString::arg.
 */
#pragma once

// Texts of the receipt journal's window and menu item.
namespace ReceiptJournalTexts {
inline constexpr char16_t kMenuItem[] = u"&Чеки за сегодня…";
inline constexpr char16_t kTitle[] = u"Чеки за сегодня";
// %1 takes the day and %2 the number of receipts, so the day must be given first.
inline constexpr char16_t kCount[] = u"Чеков за %1: %2";
inline constexpr char16_t kNone[] = u"За %1 чеков не было.";
inline constexpr char16_t kSkipped[] = u"Строк журнала, которые не удалось прочитать: %1";
inline constexpr char16_t kColumnNumber[] = u"№";
inline constexpr char16_t kColumnTime[] = u"Время";
inline constexpr char16_t kColumnTill[] = u"Касса";
inline constexpr char16_t kColumnCard[] = u"Карточка";
inline constexpr char16_t kColumnBuyer[] = u"Покупатель";
inline constexpr char16_t kColumnDate[] = u"Дата покупки";
inline constexpr char16_t kColumnGoods[] = u"Товар";
inline constexpr char16_t kColumnSum[] = u"Сумма";
inline constexpr char16_t kClose[] = u"Закрыть";
} // namespace ReceiptJournalTexts
