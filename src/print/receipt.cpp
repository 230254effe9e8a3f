#include "receipt.h"

#include "after_sale_record.h"
#include "money.h"
#include "money_words.h"
#include "receipt_texts.h"
#include "serial_history.h"

#include <QFileInfo>

namespace {

QString s(const char16_t* text)
{
    return QString::fromUtf16(text);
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
    qsizetype zeros = 0;
    while (zeros < base.size() - 1 && base[zeros] == u'0')
        ++zeros;
    return base.mid(zeros);
}

QString date(const QString& day, int month, const QString& year)
{
    if (month >= 0 && month < static_cast<int>(ReceiptTexts::kMonths.size()))
        return day.trimmed() + u' ' + s(ReceiptTexts::kMonths[static_cast<size_t>(month)]) + u' ' + year.trimmed();
    return day.trimmed() + u'.' + QString::number(month + 1) + u'.' + year.trimmed();
}

QStringList shopLines(const AppSettings& shop)
{
    QStringList lines;
    if (!shop.shopName.trimmed().isEmpty())
        lines.append(shop.shopName.trimmed());
    if (!shop.address.trimmed().isEmpty())
        lines.append(s(ReceiptTexts::kAddress) + shop.address.trimmed());
    if (!shop.inn.trimmed().isEmpty())
        lines.append(s(ReceiptTexts::kInn) + shop.inn.trimmed());
    if (!shop.phone.trimmed().isEmpty())
        lines.append(s(ReceiptTexts::kPhone) + shop.phone.trimmed());
    return lines;
}

namespace {

Receipt returnReceipt(const AppSettings& shop,
                      const CardFields& buyer,
                      const QString& fileName,
                      int purchaseNumber,
                      const Purchase& purchase,
                      const AfterSale::Record& back,
                      const std::vector<Purchase>& card)
{
    // Laid out as the sale's receipt, then told apart from it.
    Purchase asSale = purchase;
    asSale.goods = back.item;
    asSale.sum = back.refund.startsWith(u'-') ? back.refund.sliced(1) : back.refund;
    const AfterSale::SerialState sold = AfterSale::stateOf(card, back.serial, purchaseNumber - 1);
    const bool found = sold.begun >= 0 && sold.begun < purchaseNumber - 1;
    if (found)
        asSale.goods = card[static_cast<size_t>(sold.begun)].goods;
    Receipt r = make(shop, buyer, fileName, purchaseNumber, asSale);
    const QString day = date(purchase.day, purchase.month, purchase.year);
    if (found) {
        const Purchase& sale = card[static_cast<size_t>(sold.begun)];
        r.title = s(ReceiptTexts::kReturnTitle)
                      .arg(cardNumber(fileName), QString::number(purchaseNumber), day, QString::number(sold.begun + 1),
                           date(sale.day, sale.month, sale.year));
    } else {
        r.title = s(ReceiptTexts::kReturnTitleUnsold).arg(cardNumber(fileName), QString::number(purchaseNumber), day);
    }
    r.total = s(ReceiptTexts::kReturnTotal) + r.total.sliced(s(ReceiptTexts::kTotal).size());
    return r;
}

} // namespace

Receipt make(const AppSettings& shop,
             const CardFields& buyer,
             const QString& fileName,
             int purchaseNumber,
             const Purchase& purchase,
             const std::vector<Purchase>& card)
{
    if (const std::optional<AfterSale::Record> back = AfterSale::read(purchase);
        back && back->kind == AfterSale::Kind::Return)
        return returnReceipt(shop, buyer, fileName, purchaseNumber, purchase, *back, card);
    Receipt r;
    r.shop = shopLines(shop);

    r.title = s(ReceiptTexts::kTitle)
                  .arg(cardNumber(fileName), QString::number(purchaseNumber),
                       date(purchase.day, purchase.month, purchase.year));

    QStringList name;
    for (const QString& part : {buyer.surname, buyer.name, buyer.patronymic})
        if (!part.trimmed().isEmpty())
            name.append(part.trimmed());
    r.buyer = s(ReceiptTexts::kBuyer) + name.join(u' ');
    QStringList phones;
    for (const QString& phone : {buyer.homePhone, buyer.workPhone})
        if (!phone.trimmed().isEmpty())
            phones.append(phone.trimmed());
    if (!phones.isEmpty())
        r.buyerPhone = s(ReceiptTexts::kBuyerPhone) + phones.join(QStringLiteral(", "));

    const Money money = Money::parse(purchase.sum);
    r.goods = s(ReceiptTexts::kGoods) + purchase.goods;
    r.sum = s(ReceiptTexts::kSum) + roubles(money);
    // A stray odd last line has no partner, as on the purchase panel.
    for (int k = 0; k < purchase.itemLineCount() / 2; ++k)
        r.items.emplace_back(purchase.itemLine(2 * k), purchase.itemLine(2 * k + 1));
    r.total = s(ReceiptTexts::kTotal) + roubles(money);
    r.words = MoneyText::words(money);
    return r;
}

} // namespace ReceiptText
