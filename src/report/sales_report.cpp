/*
 * Gathers the report's figures in one pass over the purchases and writes them out as CSV. Each
 * purchase is counted as undated, passed over as outside the period, taken as an after-sale record
 * or added as a sale. A sale goes into the total, its month and its goods alike; a refund changes
 * the sums of the same three without counting as a purchase, and exchanges and repairs only raise
 * their counters. Months are found by position, counted from the period's first month.
 */
#include "sales_report.h"

#include "after_sale_record.h"
#include "csv_text.h"
#include "report_texts.h"
#include "user_texts.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <optional>

namespace {

using UserTexts::text;

// Numbers months without a break across years: December 2005 is 24071 and January 2006 is 24072,
// so a difference of two gives a distance in months.
int monthIndex(const QDate& d)
{
    return d.year() * 12 + d.month() - 1;
}

// The same number taken from a day key: 20060115 gives 2006 * 12 + 1 - 1 = 24072. It must agree
// with monthIndex, as build subtracts one from the other.
int monthIndexOfKey(int key)
{
    return key / 10000 * 12 + key / 100 % 100 - 1;
}

// Each call counts one purchase, which is why refunds change the sums directly instead of coming
// through here.
void add(SalesFigures& f, qint64 items, const Money& sum)
{
    ++f.purchases;
    f.items += items;
    f.sum += sum;
}

QStringList figureFields(const QString& first, const SalesFigures& f)
{
    return {first, QString::number(f.purchases), QString::number(f.items), Sales::formatMoney(f.sum)};
}

} // namespace

QString SalesReport::monthTitle(const Month& m)
{
    // The standalone form is the nominative, "январь", not the "января" used within a date.
    QString name = QLocale(QLocale::Russian, QLocale::Russia).standaloneMonthName(m.month, QLocale::LongFormat);
    // A table's rows start with a capital, as "Итого" does.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name + u' ' + QString::number(m.year);
}

namespace {

// The month is a position in report.months and is not checked here; build calls this only for days
// inside the period.
void countAfterSale(SalesReport& report, const AfterSale::Record& r, int month)
{
    switch (r.kind) {
    case AfterSale::Kind::Return: {
        const Money refund = Money::parse(r.refund);
        ++report.returns;
        // Added with the sign it was parsed with: a refund of -500 takes a total of 2000 to 1500.
        report.total.sum += refund;
        report.months[static_cast<size_t>(month)].figures.sum += refund;
        const QString name = text(ReportTexts::kReturns);
        auto at = std::find_if(report.goods.begin(), report.goods.end(),
                               [&name](const SalesReport::Goods& g) { return g.name == name; });
        // The row appears with the first return. It goes to the end because build remembers goods
        // by position, and a row put in earlier would shift those positions.
        if (at == report.goods.end())
            at = report.goods.insert(report.goods.end(), {name, {}});
        at->figures.sum += refund;
        break;
    }
    case AfterSale::Kind::Exchange:
        ++report.exchanges;
        break;
    case AfterSale::Kind::RepairIn:
        ++report.repairsTaken;
        break;
    case AfterSale::Kind::RepairOut:
        ++report.repairsGiven;
        break;
    }
}

} // namespace

SalesReport SalesReport::build(const PurchaseSource& source, const Sales::Period& period)
{
    SalesReport report;
    report.period = period;
    // Without a usable period there are no months to size, yet undated purchases are still
    // counted, just as they are for a valid one.
    if (!period.from.isValid() || !period.to.isValid() || period.from > period.to) {
        source([&](const IndexedPurchase& p) {
            if (!Sales::purchaseDayKey(p.day, p.month, p.year))
                ++report.undated;
        });
        return report;
    }
    const int firstMonth = monthIndex(period.from);
    const int lastMonth = monthIndex(period.to);
    const int firstKey = Sales::dayKey(period.from);
    const int lastKey = Sales::dayKey(period.to);
    // Both end months belong to the period: November 2005 to January 2006 is 24070 to 24072, three
    // entries. In the loop 24071 turns back into year 2005 and month 12.
    report.months.resize(static_cast<size_t>(lastMonth - firstMonth) + 1);
    for (int m = firstMonth; m <= lastMonth; ++m)
        report.months[static_cast<size_t>(m - firstMonth)] = {m / 12, m % 12 + 1, {}};

    // Most purchases repeat a name exactly: that lookup comes first, and only a name not
    // seen in this spelling yet is folded to find its goods.
    QHash<QString, int> bySpelling;
    QHash<QString, int> byFolded;
    source([&](const IndexedPurchase& p) {
        const int key = Sales::purchaseDayKey(p.day, p.month, p.year);
        // A key of zero means the date could not be read. It is tested before the range, which
        // would otherwise drop the purchase uncounted.
        if (!key) {
            ++report.undated;
            return;
        }
        // Keys grow with the date, and both end days are included. Past this point the month's
        // position is sure to lie within report.months.
        if (key < firstKey || key > lastKey)
            return;
        // Must come before the sale is counted, or a return or repair would be added as a
        // purchase.
        if (const std::optional<AfterSale::Record> r = AfterSale::read(p.goods, p.sum, p.itemLines)) {
            countAfterSale(report, *r, monthIndexOfKey(key) - firstMonth);
            return;
        }
        const qint64 items = Sales::itemCount(p.itemLines);
        const Money sum = Money::parse(p.sum);
        add(report.total, items, sum);
        add(report.months[static_cast<size_t>(monthIndexOfKey(key) - firstMonth)].figures, items, sum);

        auto spelled = bySpelling.constFind(p.goods);
        int g = 0;
        // If "Стол" came first and "стол" follows, the exact lookup misses, the folded one finds
        // the row of "Стол", and the new spelling is stored for it too. The row keeps the name
        // first met.
        if (spelled != bySpelling.constEnd()) {
            g = *spelled;
        } else {
            const QString folded = p.goods.toLower();
            auto known = byFolded.constFind(folded);
            if (known != byFolded.constEnd()) {
                g = *known;
            } else {
                g = static_cast<int>(report.goods.size());
                report.goods.push_back({p.goods, {}});
                byFolded.insert(folded, g);
            }
            bySpelling.insert(p.goods, g);
        }
        // Goods are held by index, not by pointer, since the vector may move its rows as it grows.
        add(report.goods[static_cast<size_t>(g)].figures, items, sum);
    });
    return report;
}

QString SalesReport::afterSaleLine() const
{
    if (returns == 0 && exchanges == 0 && repairsTaken == 0 && repairsGiven == 0)
        return QString();
    return text(ReportTexts::kAfterSale).arg(returns).arg(exchanges).arg(repairsTaken).arg(repairsGiven);
}

QByteArray SalesReport::toCsv() const
{
    QByteArray out = CsvText::byteOrderMark();
    const QString range =
        text(ReportTexts::kPeriodRange)
            .arg(period.from.toString(QStringLiteral("dd.MM.yyyy")), period.to.toString(QStringLiteral("dd.MM.yyyy")));
    CsvText::appendRow(out, {text(ReportTexts::kPeriod), range});
    CsvText::appendRow(out, {});
    // The empty first cell is replaced in each copy by the caption of that table.
    const QStringList heading {QString(), text(ReportTexts::kPurchases), text(ReportTexts::kItems),
                               text(ReportTexts::kSum)};
    QStringList monthHeading = heading;
    monthHeading[0] = text(ReportTexts::kMonth);
    CsvText::appendRow(out, monthHeading);
    // Every month is written, also one without sales, with the number padded to two digits, as in
    // 01.2006.
    for (const Month& m : months)
        CsvText::appendRow(
            out, figureFields(QStringLiteral("%1.%2").arg(m.month, 2, 10, QLatin1Char('0')).arg(m.year), m.figures));
    CsvText::appendRow(out, figureFields(text(ReportTexts::kTotal), total));
    CsvText::appendRow(out, {text(ReportTexts::kNoDate), QString::number(undated)});
    // Only where the period has any, so a report without them reads as it always did.
    const std::pair<const char16_t*, qint64> afterSale[] = {{ReportTexts::kReturnsCount, returns},
                                                            {ReportTexts::kExchangesCount, exchanges},
                                                            {ReportTexts::kRepairsTakenCount, repairsTaken},
                                                            {ReportTexts::kRepairsGivenCount, repairsGiven}};
    for (const auto& [caption, count] : afterSale) {
        if (count > 0)
            CsvText::appendRow(out, {text(caption), QString::number(count)});
    }
    CsvText::appendRow(out, {});
    QStringList goodsHeading = heading;
    goodsHeading[0] = text(ReportTexts::kGoods);
    CsvText::appendRow(out, goodsHeading);
    // Written in the order the report holds; the window puts its table's order in before it calls
    // this.
    for (const Goods& g : goods)
        CsvText::appendRow(out, figureFields(g.name, g.figures));
    return out;
}
