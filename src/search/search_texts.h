/*
 * Holds the search window's Russian wording as UTF-16 constants that the callers turn into
 * QString. Some are fragments put together around numbers, so their leading and trailing spaces
 * count.
 */
#pragma once

// Captions and messages of the search window.
namespace SearchTexts {
inline constexpr char16_t kMenuItem[] = u"&Поиск";
inline constexpr char16_t kTitle[] = u"Поиск";
inline constexpr char16_t kNothingFound[] = u"Ничего не найдено.";
inline constexpr char16_t kFound[] = u"Найдено: ";
// Used with kOf when the list is cut: for 1200 hits, this, 500, kOf, then 1200.
inline constexpr char16_t kShownFirst[] = u"Показаны первые ";
inline constexpr char16_t kOf[] = u" из ";
inline constexpr char16_t kReadAt[] = u"Карточки прочитаны: ";
inline constexpr char16_t kReading[] = u"Карточки читаются…";
inline constexpr char16_t kStillReading[] = u"Карточки ещё читаются…";
inline constexpr char16_t kOtherLayout[] = u"Найдено в другой раскладке: ";
// After the count, when rows found in the other layout are shown.
inline constexpr char16_t kOtherLayoutNote[] = u" (курсивом — найдено в другой раскладке)";
inline constexpr char16_t kNewPurchase[] = u"&Новая покупка";
inline constexpr char16_t kNewPurchaseTip[] = u"Покупка для этого покупателя на панели главного окна (Ctrl+Shift+N)";
inline constexpr char16_t kQueryHint[] = u"Серийный номер, телефон, фамилия или товар";
// Indexed by column number, so the order must follow SearchModel::Column; the build checks the
// number of captions, not their order.
inline constexpr const char16_t* kColumns[] = {u"Покупатель", u"Телефон",        u"Дата покупки", u"Товар",
                                               u"Изделие",    u"Серийный номер", u"Гарантия"};
} // namespace SearchTexts
