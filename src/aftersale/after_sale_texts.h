#pragma once

// The after-sale records' texts: how a card stores each kind, how the purchase list and
// the warranty column show them, the actions and their questions.
namespace AfterSaleTexts {
// The goods name a record is stored under. The sign ¤ is on no keyboard, so no goods name
// typed on the panel starts with it.
inline constexpr char16_t kReturnGoods[] = u"¤Возврат¤";
inline constexpr char16_t kExchangeGoods[] = u"¤Обмен¤";
inline constexpr char16_t kRepairInGoods[] = u"¤Приём в ремонт¤";
inline constexpr char16_t kRepairOutGoods[] = u"¤Выдача из ремонта¤";

// As the purchase list shows a record: «Возврат: Телевизор SN123».
inline constexpr char16_t kReturn[] = u"Возврат";
inline constexpr char16_t kExchange[] = u"Обмен";
inline constexpr char16_t kRepairIn[] = u"Приём в ремонт";
inline constexpr char16_t kRepairOut[] = u"Выдача из ремонта";
inline constexpr char16_t kKindSeparator[] = u": ";
inline constexpr char16_t kExchangedFor[] = u" на ";

// The warranty column.
inline constexpr char16_t kReturned[] = u"возвращён ";
inline constexpr char16_t kExchanged[] = u"обменян ";
inline constexpr char16_t kInRepair[] = u"в ремонте с %1 (%2 дн.)";
inline constexpr char16_t kRepairDays[] = u"; в ремонте было %1 дн.";
} // namespace AfterSaleTexts
