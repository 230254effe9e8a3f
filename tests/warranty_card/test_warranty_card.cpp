/*
 * Checks the text that WarrantyCardText::make puts on a warranty card, with no window or printer
 * involved. Each test hands it the buyer kPetrov, a sale built by purchase() and the periods from
 * terms(), then compares fields of the returned WarrantyCard with literal Russian text. The _data
 * methods fill tables whose columns are fetched by name, so one test body runs once for each row.
 */
#include "warranty_card.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Months count from 0 in card fields and in purchases, so the 1 here is February.
const CardFields kPetrov {u"Петров"_s, u"Иван"_s, u"Сергеевич"_s, u"1234567"_s, {}, u"7"_s, 1, u"1970"_s};

// month counts from 0: day 15, month 5 and year 2025 are printed as 15.06.2025. The sum is fixed,
// since no test here looks at it.
Purchase purchase(const QString& day, int month, const QString& year, const QString& goods, const QStringList& items)
{
    return Purchase {day, month, year, goods, u"25000"_s, items};
}

WarrantyTerms terms()
{
    // The two periods differ, so an end date shows which one was used: 24 months for Телевизор, 6
    // for goods with no entry.
    WarrantyTerms t;
    t.set({u"Телевизор"_s, 24, true});
    t.setDefaultMonths(6);
    return t;
}

const QStringList kCoupon1 {u"Отрывной талон на ремонт № 1"_s,
                            u"Изделие: ______________________  Серийный номер: ______________"_s,
                            u"Принято в ремонт: «___» ____________ 20___ г."_s,
                            u"Неисправность: ______________________________________________"_s,
                            u"Выдано из ремонта: «___» ____________ 20___ г."_s,
                            u"Мастер: ________________ (подпись)"_s};

} // namespace

// addColumn and QFETCH carry these types through QMetaType; the macro has to stand at global
// scope.
Q_DECLARE_METATYPE(Purchase)
Q_DECLARE_METATYPE(std::vector<WarrantyCard::Item>)

class TestWarrantyCard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void twoItems();
    void itemsAndEnds_data();
    void itemsAndEnds();
    void conditions_data();
    void conditions();
    void repairDaysAdded();
};

// Every line of a талон for a television with its remote, sold on 15.06.2025.
void TestWarrantyCard::twoItems()
{
    const WarrantyCard c = WarrantyCardText::make(
        {u"ООО «Ромашка»"_s, u"Адрес: г. Тверь"_s},
        u"Гарантийный срок — 24 месяца.\nРемонт в мастерской по адресу: г. Тверь."_s, kPetrov,
        purchase(u"15"_s, 5, u"2025"_s, u"Телевизор"_s, {u"Телевизор LG"_s, u"SN-123"_s, u"Пульт"_s, u"P-17"_s}),
        terms());
    QCOMPARE(c.shop, (QStringList {u"ООО «Ромашка»"_s, u"Адрес: г. Тверь"_s}));
    QCOMPARE(c.title, u"Гарантийный талон"_s);
    QCOMPARE(c.buyer, u"Покупатель: Петров Иван Сергеевич"_s);
    QCOMPARE(c.saleDate, u"Дата продажи: 15.06.2025"_s);
    QCOMPARE(c.goods, u"Товар: Телевизор"_s);
    // The four item lines are read in pairs, name then serial number. The period follows the
    // goods, Телевизор, not the item's name, so the remote gets 24 months too.
    QCOMPARE(c.items,
             (std::vector<WarrantyCard::Item> {{u"Телевизор LG"_s, u"SN-123"_s, u"15.06.2027"_s},
                                               {u"Пульт"_s, u"P-17"_s, u"15.06.2027"_s}}));
    QCOMPARE(c.conditionsTitle, u"Условия гарантии"_s);
    QCOMPARE(c.conditions,
             (QStringList {u"Гарантийный срок — 24 месяца."_s, u"Ремонт в мастерской по адресу: г. Тверь."_s}));
    QCOMPARE(c.seller, u"Продавец: ________________ (подпись)   ________________ (Ф. И. О.)"_s);
    QCOMPARE(c.stamp, u"М.П."_s);
    QCOMPARE(c.coupons.size(), size_t(3));
    QCOMPARE(c.coupons[0], kCoupon1);
    QCOMPARE(c.coupons[2][0], u"Отрывной талон на ремонт № 3"_s);
}

void TestWarrantyCard::itemsAndEnds_data()
{
    // In the first row the end is cut to the length of its month: 31.08.2025 plus 6 months would
    // be 31 February, so it becomes 28.02.2026.
    QTest::addColumn<Purchase>("sold");
    QTest::addColumn<QString>("saleDate");
    QTest::addColumn<std::vector<WarrantyCard::Item>>("items");
    // Goods without a period of their own take the default, 6 months here.
    QTest::newRow("default period, month end")
        << purchase(u"31"_s, 7, u"2025"_s, u"Утюг"_s, {u"Утюг"_s, u"U-1"_s}) << u"Дата продажи: 31.08.2025"_s
        << std::vector<WarrantyCard::Item> {{u"Утюг"_s, u"U-1"_s, u"28.02.2026"_s}};
    // The goods still match the entry Телевизор in spite of the small letter and the trailing
    // blank: 24 months from 29.02.2024 give 28.02.2026, while the default 6 would end in August
    // 2024.
    QTest::newRow("leap day") << purchase(u"29"_s, 1, u"2024"_s, u"телевизор "_s, {u"ТВ"_s, u"A-1"_s})
                              << u"Дата продажи: 29.02.2024"_s
                              << std::vector<WarrantyCard::Item> {{u"ТВ"_s, u"A-1"_s, u"28.02.2026"_s}};
    // 30 February is no date: day and month are printed as they came, without padding, and the
    // item says so in place of an end.
    QTest::newRow("no date") << purchase(u"30"_s, 1, u"2025"_s, u"Утюг"_s, {u"Утюг"_s, u"U-1"_s})
                             << u"Дата продажи: 30.2.2025"_s
                             << std::vector<WarrantyCard::Item> {{u"Утюг"_s, u"U-1"_s, u"без даты"_s}};
    // With no item lines the goods themselves make one item, with an empty serial number.
    QTest::newRow("goods without items") << purchase(u"3"_s, 0, u"2026"_s, u"Утюг"_s, {})
                                         << u"Дата продажи: 03.01.2026"_s
                                         << std::vector<WarrantyCard::Item> {{u"Утюг"_s, QString(), u"03.07.2026"_s}};
    // Шнур has no serial line after it to make a pair, so it yields no item.
    QTest::newRow("odd last line") << purchase(u"3"_s, 0, u"2026"_s, u"Утюг"_s, {u"Утюг"_s, u"U-1"_s, u"Шнур"_s})
                                   << u"Дата продажи: 03.01.2026"_s
                                   << std::vector<WarrantyCard::Item> {{u"Утюг"_s, u"U-1"_s, u"03.07.2026"_s}};
}

void TestWarrantyCard::itemsAndEnds()
{
    QFETCH(Purchase, sold);
    QFETCH(QString, saleDate);
    QFETCH(std::vector<WarrantyCard::Item>, items);
    const WarrantyCard c = WarrantyCardText::make({}, QString(), kPetrov, sold, terms());
    QCOMPARE(c.saleDate, saleDate);
    QCOMPARE(c.items, items);
}

// The card's repairs after the sale lengthen the warranty of the item repaired only.
void TestWarrantyCard::repairDaysAdded()
{
    const Purchase sold =
        purchase(u"15"_s, 5, u"2025"_s, u"Телевизор"_s, {u"Телевизор"_s, u"A100200"_s, u"Пульт"_s, u"P-17"_s});
    // A repair is recorded as two further purchases with marked goods text and the name and serial
    // number of the item. From 1 to 15 July is 14 days, so the end moves from 15.06.2027 to
    // 29.06.2027.
    const Purchase in {u"1"_s, 6, u"2025"_s, u"¤Приём в ремонт¤ нет звука"_s, u"0"_s, {u"Телевизор"_s, u"A100200"_s}};
    const Purchase out {u"15"_s, 6, u"2025"_s, u"¤Выдача из ремонта¤"_s, u"0"_s, {u"Телевизор"_s, u"A100200"_s}};
    const std::vector<Purchase> card {sold, in, out};
    // The 0 is the index of the sale in card; the repair entries stand after it.
    const WarrantyCard c = WarrantyCardText::make({}, QString(), kPetrov, sold, terms(), card, 0);
    QCOMPARE(c.items,
             (std::vector<WarrantyCard::Item> {{u"Телевизор"_s, u"A100200"_s, u"29.06.2027"_s},
                                               {u"Пульт"_s, u"P-17"_s, u"15.06.2027"_s}}));
    // A talon for the purchase just written: nothing after it yet.
    QCOMPARE(WarrantyCardText::make({}, QString(), kPetrov, sold, terms(), card, -1).items[0].end, u"15.06.2027"_s);
}

void TestWarrantyCard::conditions_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("the shop's own, blank lines dropped")
        << u"  Гарантия 1 год.\n\nРемонт в мастерской.  \n"_s
        << QStringList {u"Гарантия 1 год."_s, u"Ремонт в мастерской."_s};
    QTest::newRow("blank prints none") << u" \n "_s << QStringList();
}

void TestWarrantyCard::conditions()
{
    QFETCH(QString, set);
    QFETCH(QStringList, printed);
    const WarrantyCard c =
        WarrantyCardText::make({}, set, kPetrov, purchase(u"3"_s, 0, u"2026"_s, u"Утюг"_s, {}), terms());
    QCOMPARE(c.conditions, printed);
}

QTEST_APPLESS_MAIN(TestWarrantyCard)
#include "test_warranty_card.moc"
