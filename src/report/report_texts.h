#pragma once

// Texts of the sales report.
namespace ReportTexts {
inline constexpr char16_t kMenuItem[] = u"&Отчёт о продажах…";
inline constexpr char16_t kTitle[] = u"Отчёт о продажах";
inline constexpr char16_t kFrom[] = u"с";
inline constexpr char16_t kTo[] = u"по";
inline constexpr char16_t kTotals[] = u"Покупок: %1, изделий: %2, на сумму %3 руб.";
inline constexpr char16_t kUndated[] = u"без даты: %1";
inline constexpr char16_t kPeriod[] = u"Период";
inline constexpr char16_t kPeriodRange[] = u"с %1 по %2";
inline constexpr char16_t kMonth[] = u"Месяц";
inline constexpr char16_t kGoods[] = u"Товар";
inline constexpr char16_t kPurchases[] = u"Покупок";
inline constexpr char16_t kItems[] = u"Изделий";
inline constexpr char16_t kSum[] = u"Сумма";
inline constexpr char16_t kTotal[] = u"Итого";
inline constexpr char16_t kNoDate[] = u"Без даты";
// After-sale records: the goods row of the refunds, and the counts beside the totals.
inline constexpr char16_t kReturns[] = u"Возвраты";
inline constexpr char16_t kReturnsCount[] = u"Возвратов";
inline constexpr char16_t kExchangesCount[] = u"Обменов";
inline constexpr char16_t kRepairsTakenCount[] = u"Принято в ремонт";
inline constexpr char16_t kRepairsGivenCount[] = u"Выдано из ремонта";
inline constexpr char16_t kAfterSale[] = u"Возвратов: %1, обменов: %2, принято в ремонт: %3, выдано из ремонта: %4";
inline constexpr char16_t kChartTitle[] = u"Сумма по месяцам, руб.";
inline constexpr char16_t kSaveCsv[] = u"Сохранить в CSV…";
inline constexpr char16_t kPrint[] = u"Печать…";
inline constexpr char16_t kClose[] = u"Закрыть";
inline constexpr char16_t kSortBy[] = u"По&рядок:";
// The goods table's orders, as the sort box offers them: column and direction below.
inline constexpr const char16_t* kSortOrders[] = {u"по сумме", u"по названию", u"по числу покупок",
                                                  u"по числу изделий"};
// Three letters, so twelve bars keep their labels whole.
inline constexpr const char16_t* kShortMonths[] = {u"янв", u"фев", u"мар", u"апр", u"май", u"июн",
                                                   u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"};
// A quarter under the chart's bars when months no longer fit; the year follows when the
// period spans several.
inline constexpr char16_t kQuarter[] = u"%1 кв.";
inline constexpr char16_t kDefaultName[] = u"Отчёт о продажах %1.csv";
} // namespace ReportTexts
