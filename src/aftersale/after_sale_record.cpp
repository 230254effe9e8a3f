/*
 * Translates between an after-sale record and the ordinary purchase that stores it, and words both
 * for display. The table of forms drives both directions: writing picks the row by kind, reading
 * finds it by goods name and then checks the item lines and the sum. What fails a check is no
 * record, and the table and list texts then fall back to the plain goods name. Nothing here
 * touches a card; callers pass purchases in and take them out.
 */
#include "after_sale_record.h"

#include "after_sale_texts.h"
#include "card_format.h"
#include "money.h"

namespace AfterSale {

namespace {

struct Form
{
    Kind kind;
    const char16_t* goods;
    const char16_t* shown;
    int itemLines;
};

// The last column is the number of item lines a purchase must have to be read as that kind: a name
// and a serial number per item, so 4 for an exchange.
constexpr Form kForms[] = {
    {Kind::Return, AfterSaleTexts::kReturnGoods, AfterSaleTexts::kReturn, 2},
    {Kind::Exchange, AfterSaleTexts::kExchangeGoods, AfterSaleTexts::kExchange, 4},
    {Kind::RepairIn, AfterSaleTexts::kRepairInGoods, AfterSaleTexts::kRepairIn, 2},
    {Kind::RepairOut, AfterSaleTexts::kRepairOutGoods, AfterSaleTexts::kRepairOut, 2},
};

const Form& formOf(Kind kind)
{
    for (const Form& f : kForms) {
        if (f.kind == kind)
            return f;
    }
    // Reached only by a kind without a row; each of the four has one.
    return kForms[0];
}

// The form the goods name is written in, and where its fault begins (repair in only).
const Form* formOfGoods(QStringView goods, QStringView* fault)
{
    for (const Form& f : kForms) {
        // An exact name is enough for each kind. «¤Приём в ремонт¤ нет звука» gives the fault «нет
        // звука», while the marker with a lone blank after it matches nothing, as the size test
        // wants at least one character of fault.
        const QStringView marker(f.goods);
        if (goods == marker) {
            *fault = QStringView();
            return &f;
        }
        // Only the intake carries text after its name, after exactly one blank.
        if (f.kind == Kind::RepairIn && goods.size() > marker.size() + 1 && goods.startsWith(marker) &&
            goods[marker.size()] == QLatin1Char(' ')) {
            *fault = goods.sliced(marker.size() + 1);
            return &f;
        }
    }
    return nullptr;
}

} // namespace

// Looks at the goods name alone, so it can say yes to a purchase that read() refuses for its sum
// or item lines.
bool isRecord(QStringView goods)
{
    QStringView fault;
    return goods.startsWith(QChar(kMark)) && formOfGoods(goods, &fault);
}

std::optional<Record> read(QStringView goods, QStringView sum, const QStringList& itemLines)
{
    if (!goods.startsWith(QChar(kMark)))
        return std::nullopt;
    QStringView fault;
    const Form* form = formOfGoods(goods, &fault);
    if (!form || itemLines.size() != form->itemLines)
        return std::nullopt;
    // The sum written is the only one read: a record whose sum was changed by hand is a
    // purchase again, rather than a record that does not say what it was written to say.
    if (form->kind == Kind::Return
            ? storedRefund(sum.startsWith(QLatin1Char('-')) ? sum.sliced(1) : QStringView()) != sum
            : sum != QLatin1String("0"))
        return std::nullopt;
    // The line count checked above makes these indexes valid. The serial number ties a record to
    // its sale, so it may not be empty; the item's name may.
    if (itemLines[1].isEmpty() || (form->kind == Kind::Exchange && itemLines[3].isEmpty()))
        return std::nullopt;
    Record r;
    r.kind = form->kind;
    r.item = itemLines[0];
    r.serial = itemLines[1];
    if (form->kind == Kind::Exchange) {
        r.newItem = itemLines[2];
        r.newSerial = itemLines[3];
    }
    if (form->kind == Kind::Return)
        r.refund = sum.toString();
    r.fault = fault.toString();
    return r;
}

std::optional<Record> read(const Purchase& purchase)
{
    // The other overload knows no date, so the date is filled in here.
    std::optional<Record> r = read(purchase.goods, purchase.sum, purchase.items);
    if (r) {
        r->day = purchase.day;
        r->month = purchase.month;
        r->year = purchase.year;
    }
    return r;
}

Purchase write(const Record& record)
{
    const Form& form = formOf(record.kind);
    Purchase p;
    p.day = record.day;
    p.month = record.month;
    p.year = record.year;
    p.goods = QString::fromUtf16(form.goods);
    if (record.kind == Kind::RepairIn && !record.fault.isEmpty())
        p.goods += QLatin1Char(' ') + record.fault;
    // The refund goes in as it is, so it has to come from storedRefund(): read() compares the sum
    // with that function's result.
    p.sum = record.kind == Kind::Return ? record.refund : QStringLiteral("0");
    p.items = {record.item, record.serial};
    if (record.kind == Kind::Exchange)
        p.items << record.newItem << record.newSerial;
    return p;
}

QString storedRefund(QStringView typed)
{
    const QStringView t = typed.trimmed();
    const Money::Written w = Money::scan(t);
    // Refuses a typed sign, leftover text and input without digits; the minus is added below, and
    // a second one must not get in.
    if (t.isEmpty() || w.sign || !w.rest.isEmpty() || (w.whole.isEmpty() && w.fraction.isEmpty()))
        return QString();
    const QString negative = QLatin1Char('-') + t.toString();
    const QString stored = CardFile::normaliseSumma(negative);
    // Written as the card's reading would give it back; zero is no refund.
    return Money::parse(stored).isNegative() ? stored : QString();
}

QString describe(const Record& record)
{
    QString out = QString::fromUtf16(formOf(record.kind).shown) + QString::fromUtf16(AfterSaleTexts::kKindSeparator) +
        record.item + QLatin1Char(' ') + record.serial;
    if (record.kind == Kind::Exchange)
        out += QString::fromUtf16(AfterSaleTexts::kExchangedFor) + record.newSerial;
    return out;
}

QString shownGoods(QStringView goods, QStringView sum, const QStringList& itemLines)
{
    const std::optional<Record> r = read(goods, sum, itemLines);
    if (!r)
        return goods.toString();
    QString out = QString::fromUtf16(formOf(r->kind).shown);
    if (!r->fault.isEmpty())
        out += QString::fromUtf16(AfterSaleTexts::kKindSeparator) + r->fault;
    return out;
}

QString listLine(int number, const Purchase& purchase)
{
    if (const std::optional<Record> r = read(purchase.goods, purchase.sum, purchase.items))
        return purchaseLine(number, describe(*r));
    return purchaseLine(number, purchase.goods);
}

} // namespace AfterSale
