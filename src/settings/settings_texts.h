#pragma once

// Texts of the settings dialog and its menu item.
namespace SettingsTexts {
inline constexpr char16_t kMenuItem[] = u"Н&астройки…";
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
inline constexpr char16_t kWarrantyConditions[] = u"&Условия гарантии:";
inline constexpr char16_t kSeller[] = u"&Продавец на чеке:";
// Printed on the гарантийный талон while the shop has set none, a paragraph a line.
inline constexpr char16_t kDefaultWarrantyConditions[] =
    u"Гарантийный срок исчисляется со дня продажи изделия.\n"
    u"Гарантийный ремонт выполняется при предъявлении этого талона и товарного чека.\n"
    u"Гарантийный срок продлевается на время, в течение которого изделие находилось в ремонте.\n"
    u"Гарантия не распространяется на изделия с механическими повреждениями, со следами "
    u"постороннего вмешательства, а также на повреждения, вызванные нарушением правил эксплуатации.";
inline constexpr char16_t kCardFolder[] = u"Папка &карточек:";
inline constexpr char16_t kChooseFolder[] = u"&Выбрать…";
inline constexpr char16_t kChooseFolderTitle[] = u"Папка карточек";
inline constexpr char16_t kCardFolderNote[] =
    u"Общая папка для нескольких касс: сетевая папка, сетевой диск. Пустое поле — папка по умолчанию, "
    u"она показана серым. Новая папка карточек действует со следующего запуска программы.";
inline constexpr char16_t kCardFolderMissing[] = u"Папка \"%1\" не найдена. Папка карточек не изменена.";
inline constexpr char16_t kCardFolderUnreadable[] = u"Нет доступа к папке \"%1\". Папка карточек не изменена.";
// At start, when the card folder the shop set cannot be listed (a share that is down).
inline constexpr char16_t kCardFolderUnreachable[] =
    u"Папка карточек \"%1\" недоступна, карточки не прочитаны. Проверьте подключение к сети или измените "
    u"папку в настройках (Файл → Настройки…).";
// Follows the file message when Settings.ini could not be written.
inline constexpr char16_t kKeptForRun[] = u" Настройки действуют до выхода из программы.";
// When Settings.ini or the dialog held a text longer than the settings take.
inline constexpr char16_t kTextsCut[] =
    u"Слишком длинные тексты настроек сокращены: до 200 знаков, условия гарантии — до 4000 знаков.";
} // namespace SettingsTexts
