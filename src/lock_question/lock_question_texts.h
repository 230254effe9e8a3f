#pragma once

// A card whose lock another till holds, when only the clerk can tell whether that till
// still works: %1 its machine name, %2 since when.
namespace LockTexts {
inline constexpr char16_t kAskBreak[] = u"Карточка занята на кассе %1 с %2. Снять блокировку?";
} // namespace LockTexts
