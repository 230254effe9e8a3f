#pragma once

// Texts of the settings dialog and its menu item.
namespace SettingsTexts {
inline constexpr char16_t kMenuItem[] = u"Настройки…";
inline constexpr char16_t kTitle[] = u"Настройки";
inline constexpr char16_t kShopName[] = u"&Название магазина:";
inline constexpr char16_t kAddress[] = u"&Адрес:";
inline constexpr char16_t kInn[] = u"&ИНН:";
inline constexpr char16_t kPhone[] = u"&Телефон:";
inline constexpr char16_t kPaper[] = u"&Бумага для чека:";
inline constexpr char16_t kScale[] = u"&Масштаб окна:";
inline constexpr char16_t kScaleNote[] = u"Новый масштаб окна действует со следующего запуска программы.";
inline constexpr char16_t kPaperA4[] = u"A4";
inline constexpr char16_t kPaperA5[] = u"A5";
inline constexpr char16_t kPaperRoll[] = u"Рулон 80 мм";
inline constexpr char16_t kScaleFormat[] = u"%1 %";
inline constexpr char16_t kOk[] = u"OK";
inline constexpr char16_t kCancel[] = u"Отмена";
// Follows the file message when Settings.ini could not be written.
inline constexpr char16_t kKeptForRun[] = u" Настройки действуют до выхода из программы.";
} // namespace SettingsTexts
