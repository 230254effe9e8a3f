#pragma once

// Texts of the message boxes shared by every window.
namespace UiTexts {
inline constexpr char16_t kAppTitle[] = u"Таллирол";
inline constexpr char16_t kQuestionTitle[] = u"Запрос";
inline constexpr char16_t kYes[] = u"Да";
inline constexpr char16_t kNo[] = u"Нет";
} // namespace UiTexts
