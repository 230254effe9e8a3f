#pragma once

// The warranty's texts: the status of a sold item, the terms editor.
namespace WarrantyTexts {
inline constexpr char16_t kUndated[] = u"без даты";
inline constexpr char16_t kUntil[] = u"до ";
inline constexpr char16_t kDaysLeft[] = u" (ещё %1 дн.)";
inline constexpr char16_t kLastDay[] = u" (последний день)";
inline constexpr char16_t kExpired[] = u"истекла ";
inline constexpr char16_t kReturnLeft[] = u"возврат ещё %1 дн.";
inline constexpr char16_t kReturnToday[] = u"возврат ещё сегодня";
inline constexpr char16_t kExchangeLeft[] = u"обмен ещё %1 дн.";
inline constexpr char16_t kExchangeToday[] = u"обмен ещё сегодня";
inline constexpr char16_t kWindowThenWarranty[] = u"; ";
} // namespace WarrantyTexts
