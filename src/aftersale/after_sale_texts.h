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

namespace AfterSaleTexts {
// Правка and the search window's rows.
inline constexpr char16_t kReturnMenu[] = u"&Возврат…";
inline constexpr char16_t kExchangeMenu[] = u"&Обмен…";
inline constexpr char16_t kRepairInMenu[] = u"Приём в &ремонт…";
inline constexpr char16_t kRepairOutMenu[] = u"Вы&дача из ремонта…";

// The dialog; its title is the kind («Возврат»).
inline constexpr char16_t kItemSold[] = u"%1 %2, продано %3";
inline constexpr char16_t kItemGiven[] = u"%1 %2, выдано по обмену %3";
inline constexpr char16_t kDate[] = u"&Дата:";
inline constexpr char16_t kRefund[] = u"&Сумма возврата:";
inline constexpr char16_t kNewSerial[] = u"&Серийный номер нового изделия:";
inline constexpr char16_t kFault[] = u"&Неисправность со слов покупателя:";
inline constexpr char16_t kOk[] = u"OK";
inline constexpr char16_t kCancel[] = u"Отмена";

// The status bar, for the item selected on the card.
inline constexpr char16_t kItemStatus[] = u"Гарантия: ";

// Messages.
inline constexpr char16_t kNoItem[] = u"Выберите изделие: в покупке на карточке или в окне поиска.";
inline constexpr char16_t kNoRefund[] = u"Сумма возврата должна быть числом больше нуля.";
inline constexpr char16_t kNoNewSerial[] = u"Введите серийный номер нового изделия.";
inline constexpr char16_t kNotInRepair[] = u"Изделие %1 не в ремонте.";
inline constexpr char16_t kAlreadyInRepair[] = u"Изделие %1 в ремонте с %2.";
inline constexpr char16_t kWasReturned[] = u"Изделие %1 возвращено %2.";
inline constexpr char16_t kWasExchanged[] = u"Изделие %1 обменяно %2.";
// Message-box questions, Yes/No with No the default.
// %3 is the buyer with the sentence's full stop: «Петрову И. С.», «Петрову.».
inline constexpr char16_t kSoldQuestion[] = u"Изделие %1 продано %2 %3 Всё равно записать?";
inline constexpr char16_t kReturnedQuestion[] = u"Изделие %1 продано %2 %3 и возвращено %4. Всё равно записать?";
inline constexpr char16_t kExchangedQuestion[] = u"Изделие %1 продано %2 %3 и обменяно %4. Всё равно записать?";
inline constexpr char16_t kTwiceQuestion[] = u"Изделие %1 дважды в этой покупке. Всё равно записать?";
} // namespace AfterSaleTexts
