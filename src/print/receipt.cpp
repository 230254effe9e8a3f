/*
 * Turns a purchase, the shop's settings and the buyer's fields into the finished text lines of a
 * receipt, with no layout. make builds a sale's receipt directly; for a return it calls itself on
 * a copy dressed as a sale, then replaces the title and the label of the total. returnedSaleIndex
 * finds the sale a return undoes, and the caller hands that sale back in to title and make. Long
 * text is shortened before it goes into a receipt line.
 */
#include "receipt.h"

#include "after_sale_record.h"
#include "money.h"
#include "money_words.h"
#include "receipt_texts.h"
#include "serial_history.h"

#include <QFileInfo>
#include <algorithm>

namespace {

QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
}

// The longest text the receipt lays out as it stands: a card's line or a setting may be
// far longer, and wrapping it would take the preview a long time and many pages.
constexpr qsizetype kLongestText = 300;

QString fitted(const QString& text)
{
    if (text.size() <= kLongestText)
        return text;
    // One place is kept for the ellipsis: 301 characters become 299 plus the ellipsis, 300 in all.
    // When the cut would fall inside a surrogate pair, one unit less is kept, so no half character
    // is left at the end.
    qsizetype keep = kLongestText - 1;
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + QChar(0x2026);
}

QString roubles(const Money& money)
{
    return money.toString(u' ') + s(ReceiptTexts::kRoubles);
}

} // namespace

namespace ReceiptText {

QString cardNumber(const QString& fileName)
{
    QString base = QFileInfo(fileName).completeBaseName();
    bool digits = !base.isEmpty();
    for (const QChar c : base)
        digits = digits && c >= u'0' && c <= u'9';
    if (!digits)
        return base;
    // Stops before the last digit, so "0000" gives "0" and not an empty string.
    qsizetype zeros = 0;
    while (zeros < base.size() - 1 && base[zeros] == u'0')
        ++zeros;
    return base.mid(zeros);
}

QString date(const QString& day, int month, const QString& year)
{
    if (month >= 0 && month < static_cast<int>(ReceiptTexts::kMonths.size()))
        return day.trimmed() + u' ' + s(ReceiptTexts::kMonths[static_cast<size_t>(month)]) + u' ' + year.trimmed();
    // month counts from 0, hence the + 1: day 3, month -1, year 2006 gives "3.0.2006".
    return day.trimmed() + u'.' + QString::number(month + 1) + u'.' + year.trimmed();
}

QStringList shopLines(const AppSettings& shop)
{
    QStringList lines;
    if (!shop.shopName.trimmed().isEmpty())
        lines.append(fitted(shop.shopName.trimmed()));
    if (!shop.address.trimmed().isEmpty())
        lines.append(s(ReceiptTexts::kAddress) + fitted(shop.address.trimmed()));
    if (!shop.inn.trimmed().isEmpty())
        lines.append(s(ReceiptTexts::kInn) + fitted(shop.inn.trimmed()));
    if (!shop.phone.trimmed().isEmpty())
        lines.append(s(ReceiptTexts::kPhone) + fitted(shop.phone.trimmed()));
    return lines;
}

namespace {

// The refund as the sum paid out: stored negative, printed as an amount.
QString refundOf(const AfterSale::Record& back)
{
    return back.refund.startsWith(u'-') ? back.refund.sliced(1) : back.refund;
}

QString returnTitle(qint64 number, const Purchase& purchase, const std::optional<ReturnedSale>& sale)
{
    const QString shown = number > 0 ? QString::number(number) : s(ReceiptTexts::kNumberPending);
    const QString day = fitted(date(purchase.day, purchase.month, purchase.year));
    if (!sale)
        return s(ReceiptTexts::kReturnTitleUnsold).arg(shown, day);
    const QString saleDay = fitted(date(sale->sale.day, sale->sale.month, sale->sale.year));
    // The sale was found but has no receipt number to name, so the title gives its date only.
    if (sale->number <= 0)
        return s(ReceiptTexts::kReturnTitleNoReceipt).arg(shown, day, saleDay);
    return s(ReceiptTexts::kReturnTitle).arg(shown, day, QString::number(sale->number), saleDay);
}

} // namespace

std::optional<size_t> returnedSaleIndex(const std::vector<Purchase>& card, int place, const Purchase& purchase)
{
    const std::optional<AfterSale::Record> back = AfterSale::read(purchase);
    if (!back || back->kind != AfterSale::Kind::Return || place < 1)
        return std::nullopt;
    const AfterSale::SerialState sold = AfterSale::stateOf(card, back->serial, place - 1);
    // place is 1-based, so place - 1 is the return's own index, and the sale must lie before it:
    // for a return at place 3 only indexes 0 and 1 are accepted.
    if (sold.begun < 0 || sold.begun >= place - 1)
        return std::nullopt;
    return static_cast<size_t>(sold.begun);
}

QString title(qint64 number, const Purchase& purchase, const std::optional<ReturnedSale>& sale)
{
    if (const std::optional<AfterSale::Record> back = AfterSale::read(purchase);
        back && back->kind == AfterSale::Kind::Return)
        return returnTitle(number, purchase, sale);
    const QString when = fitted(date(purchase.day, purchase.month, purchase.year));
    if (number <= 0)
        return s(ReceiptTexts::kTitleUnnumbered).arg(when);
    return s(ReceiptTexts::kTitle).arg(QString::number(number), when);
}

std::vector<ReceiptItem> itemsByName(const Purchase& purchase)
{
    std::vector<ReceiptItem> items;
    // A stray odd last line has no partner, as on the purchase panel.
    for (int k = 0; k < purchase.itemLineCount() / 2; ++k) {
        const QString name = purchase.itemLine(2 * k);
        const QString serial = purchase.itemLine(2 * k + 1);
        // Names are compared whole, before make shortens them, so two long names that differ only
        // near the end stay separate lines.
        auto line = std::find_if(items.begin(), items.end(), [&](const ReceiptItem& i) { return i.name == name; });
        if (line == items.end())
            line = items.insert(items.end(), ReceiptItem {name, 0, {}});
        // The count rises even when the serial is blank, so a line can have fewer serials than its
        // count.
        ++line->count;
        if (!serial.trimmed().isEmpty())
            line->serials.append(fitted(serial));
    }
    return items;
}

Receipt make(const AppSettings& shop,
             const CardFields& buyer,
             qint64 number,
             const Purchase& purchase,
             const std::optional<ReturnedSale>& sale)
{
    if (const std::optional<AfterSale::Record> back = AfterSale::read(purchase);
        back && back->kind == AfterSale::Kind::Return) {
        // Laid out as the sale's receipt, then told apart from it.
        Purchase asSale = purchase;
        // The call below has to land in the sale branch: AfterSale::read must find no return in
        // this copy, or make would call itself without end. The item lines stay those of the
        // return.
        asSale.goods = sale ? sale->sale.goods : back->item;
        asSale.sum = refundOf(*back);
        Receipt r = make(shop, buyer, number, asSale);
        r.title = returnTitle(number, purchase, sale);
        // r.total starts with exactly kTotal, so slicing off that many characters leaves the
        // amount, which then gets the refund's label. The total set at the end of make has to keep
        // that prefix.
        r.total = s(ReceiptTexts::kReturnTotal) + r.total.sliced(s(ReceiptTexts::kTotal).size());
        return r;
    }
    Receipt r;
    r.shop = shopLines(shop);
    r.title = title(number, purchase);
    if (!shop.seller.trimmed().isEmpty())
        r.seller = s(ReceiptTexts::kSellerName) + fitted(shop.seller.trimmed());

    QStringList name;
    for (const QString& part : {buyer.surname, buyer.name, buyer.patronymic})
        if (!part.trimmed().isEmpty())
            name.append(part.trimmed());
    r.buyer = s(ReceiptTexts::kBuyer) + fitted(name.join(u' '));
    QStringList phones;
    for (const QString& phone : {buyer.homePhone, buyer.workPhone})
        if (!phone.trimmed().isEmpty())
            phones.append(phone.trimmed());
    if (!phones.isEmpty())
        r.buyerPhone = s(ReceiptTexts::kBuyerPhone) + fitted(phones.join(QStringLiteral(", ")));

    const Money money = Money::parse(purchase.sum);
    r.goods = s(ReceiptTexts::kGoods) + fitted(purchase.goods);
    // A sum may have as many digits as its line holds, and its words then as many figures.
    r.sum = s(ReceiptTexts::kSum) + fitted(roubles(money));
    r.items = itemsByName(purchase);
    for (ReceiptItem& item : r.items)
        item.name = fitted(item.name);
    r.total = s(ReceiptTexts::kTotal) + fitted(roubles(money));
    r.words = fitted(MoneyText::words(money));
    return r;
}

} // namespace ReceiptText
