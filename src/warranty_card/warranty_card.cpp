/*
 * Builds the finished lines of a warranty card from a purchase, its buyer and the shop's terms, so
 * that the layout needs no dates or rules. make reads the sale date once, and its validity decides
 * the printed sale date, the end of the warranty and whether repair days are looked up.
 */
#include "warranty_card.h"

#include "purchase_date.h"
#include "serial_history.h"
#include "warranty_card_texts.h"
#include "warranty_rules.h"

namespace {

QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

QString dayText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

// A date the card holds but that is no date is printed as the card holds it.
QString saleDateText(const Purchase& p, const QDate& sold)
{
    if (sold.isValid())
        return dayText(sold);
    // The month is counted from 0, so a stored 5 is printed as 6.
    return p.day.trimmed() + u'.' + QString::number(p.month + 1) + u'.' + p.year.trimmed();
}

} // namespace

namespace WarrantyCardText {

WarrantyCard make(const QStringList& shop,
                  const QString& conditions,
                  const CardFields& buyer,
                  const Purchase& purchase,
                  const WarrantyTerms& terms,
                  const std::vector<Purchase>& card,
                  int number)
{
    using namespace WarrantyCardTexts;
    WarrantyCard c;
    c.shop = shop;
    c.title = s(kTitle);

    QStringList name;
    // Blank parts are left out so that the join does not produce double blanks.
    for (const QString& part : {buyer.surname, buyer.name, buyer.patronymic})
        if (!part.trimmed().isEmpty())
            name.append(part.trimmed());
    c.buyer = s(kBuyer) + name.join(u' ');

    const QDate sold = PurchaseDate::date(purchase.day, purchase.month, purchase.year);
    c.saleDate = s(kSaleDate) + saleDateText(purchase, sold);
    c.goods = s(kGoods) + purchase.goods;

    // An unreadable sale date leaves endDay null; the items then show the undated words instead.
    const QDate endDay = sold.isValid() ? Warranty::endOf(sold, terms.termOf(purchase.goods).months) : QDate();
    const QString end = sold.isValid() ? dayText(endDay) : s(kUndated);
    // Without a valid place among the card's purchases, as with the default -1, no repairs are
    // looked up.
    const bool placed = number >= 0 && number < static_cast<int>(card.size());
    // A stray odd last line has no partner, as on the purchase panel.
    for (int k = 0; k < purchase.itemLineCount() / 2; ++k) {
        const QString serial = purchase.itemLine(2 * k + 1);
        const int repairDays = placed && sold.isValid() && !serial.trimmed().isEmpty()
            ? AfterSale::stateOf(card, serial, number).repairDays
            : 0;
        // Each item has its own end: 15.06.2026 with 10 repair days becomes 25.06.2026, while an
        // item without repairs keeps the common date. repairDays is above 0 only when the sale
        // date is valid, so endDay is a real date here.
        c.items.push_back(
            {purchase.itemLine(2 * k), serial, repairDays > 0 ? dayText(endDay.addDays(repairDays)) : end});
    }
    // Goods sold without items are under warranty all the same.
    if (c.items.empty())
        c.items.push_back({purchase.goods, QString(), end});

    c.conditionsTitle = s(kConditions);
    // Blank lines between paragraphs are dropped.
    for (const QString& line : conditions.split(u'\n'))
        if (!line.trimmed().isEmpty())
            c.conditions.append(line.trimmed());
    c.seller = s(kSeller);
    c.stamp = s(kStamp);

    for (int n = 1; n <= kCoupons; ++n)
        c.coupons.push_back({s(kCoupon).arg(n), s(kCouponItem), s(kCouponReceived), s(kCouponFault), s(kCouponReturned),
                             s(kCouponSignature)});
    return c;
}

} // namespace WarrantyCardText
