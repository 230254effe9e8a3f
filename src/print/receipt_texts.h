#pragma once

#include <array>

// Texts of the sales receipt and its menu item.
namespace ReceiptTexts {
inline constexpr char16_t kMenuItem[] = u"&Печать чека…";
inline constexpr char16_t kTitle[] = u"Товарный чек № %1 от %2 г.";
// In the preview of a receipt not yet printed: the number is taken as it goes to paper.
inline constexpr char16_t kTitleUnnumbered[] = u"Товарный чек № (при печати) от %1 г.";
// A return's document: its own number and day, then the sale's, by its receipt when it
// had one.
inline constexpr char16_t kReturnTitle[] = u"Возврат № %1 от %2 г. по чеку № %3 от %4 г.";
inline constexpr char16_t kReturnTitleNoReceipt[] = u"Возврат № %1 от %2 г. по покупке от %3 г.";
inline constexpr char16_t kReturnTitleUnsold[] = u"Возврат № %1 от %2 г.";
// A return's number before it goes to paper.
inline constexpr char16_t kNumberPending[] = u"(при печати)";
inline constexpr char16_t kReturnTotal[] = u"Итого к возврату: ";
inline constexpr char16_t kAddress[] = u"Адрес: ";
inline constexpr char16_t kInn[] = u"ИНН: ";
inline constexpr char16_t kPhone[] = u"Телефон: ";
inline constexpr char16_t kSellerName[] = u"Продавец: ";
inline constexpr char16_t kBuyer[] = u"Покупатель: ";
inline constexpr char16_t kBuyerPhone[] = u"Телефон покупателя: ";
inline constexpr char16_t kGoods[] = u"Товар: ";
inline constexpr char16_t kSum[] = u"Сумма: ";
inline constexpr char16_t kRoubles[] = u" руб.";
inline constexpr char16_t kColumnNumber[] = u"№";
inline constexpr char16_t kColumnItem[] = u"Изделие";
inline constexpr char16_t kColumnCount[] = u"Кол-во";
inline constexpr char16_t kColumnSerial[] = u"Серийный номер";
// Between the serial numbers of one line.
inline constexpr char16_t kSerialSeparator[] = u", ";
inline constexpr char16_t kTotal[] = u"Итого: ";
inline constexpr char16_t kSeller[] = u"Продавец: ________________ (подпись)   ________________ (Ф. И. О.)";
inline constexpr char16_t kWarranty[] = u"Гарантия действительна при предъявлении этого чека.";
inline constexpr char16_t kPreviewTitle[] = u"Товарный чек";
inline constexpr char16_t kSavePdf[] = u"Сохранить в PDF…";
inline constexpr char16_t kPdfFileName[] = u"Товарный чек %1.pdf";
inline constexpr char16_t kPdfFileNameUnnumbered[] = u"Товарный чек от %1.pdf";
// Follows the file message when the journal could not give the receipt its number.
inline constexpr char16_t kNoNumber[] = u" Номер чека не выдан, чек не напечатан.";
inline constexpr char16_t kPdfFilter[] = u"PDF (*.pdf)";
inline constexpr char16_t kPrint[] = u"Печать…";
inline constexpr char16_t kPrintTip[] = u"Напечатать чек (%1)";
inline constexpr char16_t kSavePdfTip[] = u"Сохранить чек в файл PDF (%1)";
inline constexpr char16_t kPdfSaved[] = u"Чек сохранён: %1";
// The month in a date, in the genitive.
inline constexpr std::array<const char16_t*, 12> kMonths {u"января",   u"февраля", u"марта",  u"апреля",
                                                          u"мая",      u"июня",    u"июля",   u"августа",
                                                          u"сентября", u"октября", u"ноября", u"декабря"};
} // namespace ReceiptTexts
