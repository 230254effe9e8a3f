/*
 * Holds the Russian wording of the printed warranty slip, its tear-off repair coupon and the menu,
 * preview and PDF messages as UTF-16 constants, in which %1 marks the place of a value to be
 * filled in before the text is used.
 */
#pragma once

// Texts of the гарантийный талон and its menu item.
namespace WarrantyCardTexts {
// The ampersand makes Г the menu mnemonic and is not drawn.
inline constexpr char16_t kMenuItem[] = u"&Гарантийный талон…";
inline constexpr char16_t kTitle[] = u"Гарантийный талон";
// The trailing space parts the label from a value put straight after it.
inline constexpr char16_t kBuyer[] = u"Покупатель: ";
inline constexpr char16_t kSaleDate[] = u"Дата продажи: ";
inline constexpr char16_t kGoods[] = u"Товар: ";
inline constexpr char16_t kColumnNumber[] = u"№";
inline constexpr char16_t kColumnItem[] = u"Изделие";
inline constexpr char16_t kColumnSerial[] = u"Серийный номер";
inline constexpr char16_t kColumnEnd[] = u"Гарантия до";
inline constexpr char16_t kUndated[] = u"без даты";
inline constexpr char16_t kConditions[] = u"Условия гарантии";
inline constexpr char16_t kSeller[] = u"Продавец: ________________ (подпись)   ________________ (Ф. И. О.)";
inline constexpr char16_t kStamp[] = u"М.П.";
inline constexpr char16_t kCutLine[] = u"- - - - - - - - - - - - - - - - линия отреза - - - - - - - - - - - - - - - -";
// With 2 for %1 the line reads «Отрывной талон на ремонт № 2».
inline constexpr char16_t kCoupon[] = u"Отрывной талон на ремонт № %1";
inline constexpr char16_t kCouponItem[] = u"Изделие: ______________________  Серийный номер: ______________";
inline constexpr char16_t kCouponReceived[] = u"Принято в ремонт: «___» ____________ 20___ г.";
inline constexpr char16_t kCouponFault[] = u"Неисправность: ______________________________________________";
inline constexpr char16_t kCouponReturned[] = u"Выдано из ремонта: «___» ____________ 20___ г.";
inline constexpr char16_t kCouponSignature[] = u"Мастер: ________________ (подпись)";
inline constexpr char16_t kPreviewTitle[] = u"Гарантийный талон";
// With 15 for %1 the name is «Гарантийный талон 15.pdf», so the value must hold no character that
// file names forbid, such as a slash.
inline constexpr char16_t kPdfFileName[] = u"Гарантийный талон %1.pdf";
inline constexpr char16_t kPrintTip[] = u"Напечатать гарантийный талон (%1)";
inline constexpr char16_t kSavePdfTip[] = u"Сохранить гарантийный талон в файл PDF (%1)";
inline constexpr char16_t kPdfSaved[] = u"Гарантийный талон сохранён: %1";
} // namespace WarrantyCardTexts
