#pragma once

// Texts of the Help menu's page and the About box.
namespace AboutTexts {
inline constexpr char16_t kTitle[] = u"О программе";
inline constexpr char16_t kSite[] = u"Сайт:";
inline constexpr char16_t kVersion[] = u"Версия: v2.0";
inline constexpr char16_t kOK[] = u"OK";
// The program's own help window, where no browser opened the page; the page's own title
// stands where it has one.
inline constexpr char16_t kHelpTitle[] = u"Таллирол — справка";
} // namespace AboutTexts
