#pragma once

// The user texts of the status bar, written once here.
namespace StatusTexts {
inline constexpr char16_t kPurchaseRecorded[] = u"Покупка записана: ";
inline constexpr char16_t kItems[] = u"изделий: ";
} // namespace StatusTexts
