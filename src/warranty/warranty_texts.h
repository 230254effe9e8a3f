/*
 * Holds the fixed wording as constants, which the status code joins piece by piece. Blanks at the
 * ends of the pieces belong to the joining, and %1 takes a number of days.
 */
#pragma once

// The warranty's texts: the status of a sold item, the terms editor.
namespace WarrantyTexts {
inline constexpr char16_t kUndated[] = u"без даты";
// The end date follows, then kDaysLeft or kLastDay: "до 15.06.2026 (последний день)".
inline constexpr char16_t kUntil[] = u"до ";
inline constexpr char16_t kDaysLeft[] = u" (ещё %1 дн.)";
inline constexpr char16_t kLastDay[] = u" (последний день)";
inline constexpr char16_t kExpired[] = u"истекла ";
inline constexpr char16_t kReturnLeft[] = u"возврат ещё %1 дн.";
inline constexpr char16_t kReturnToday[] = u"возврат ещё сегодня";
inline constexpr char16_t kExchangeLeft[] = u"обмен ещё %1 дн.";
inline constexpr char16_t kExchangeToday[] = u"обмен ещё сегодня";
// Stands between the two parts of the full status: "обмен ещё 3 дн.; до 15.06.2026 (ещё 354 дн.)".
inline constexpr char16_t kWindowThenWarranty[] = u"; ";

inline constexpr char16_t kMenuItem[] = u"С&роки гарантии…";
inline constexpr char16_t kTitle[] = u"Сроки гарантии";
inline constexpr char16_t kDefaultMonths[] = u"Срок по &умолчанию, месяцев:";
inline constexpr const char16_t* kColumns[] = {u"Товар", u"Месяцев", u"Технически сложный товар"};
inline constexpr char16_t kKeysNote[] = u"Цифры — срок в месяцах, Delete — срок по умолчанию, пробел — технически "
                                        u"сложный товар (возврат в течение 15 дней). Enter — сохранить.";
inline constexpr char16_t kOk[] = u"OK";
inline constexpr char16_t kCancel[] = u"Отмена";
} // namespace WarrantyTexts
