/*
 * Checks the state behind a purchase panel: the list of recorded purchases, the items of the
 * purchase on the panel, and a new purchase set aside while a recorded one is looked at. A draft
 * starts on a new purchase; showRecorded switches to a recorded line, and restoreParked or
 * startNewPurchase switches back. The tests follow that state through removals, edits and appended
 * purchases. The checks of typed boxes, for a purchase and for a card, are tested alongside by
 * comparing which missing or wrong box is told first.
 */
#include "card_check.h"
#include "card_format.h"
#include "purchase_draft.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Lets the two outcome enums travel through QTest data columns, where QFETCH takes them out by
// type.
Q_DECLARE_METATYPE(PurchaseCheck)
Q_DECLARE_METATYPE(CardCheck)

namespace {

// Items are a flat list of lines, name and serial number in turn, so two items take four lines.
// The month 5 set here is the one recordEdits expects to find again when no month is selected.
Purchase purchase(const QString& goods, const QStringList& items = {})
{
    Purchase p;
    p.day = u"15"_s;
    p.month = 5;
    p.year = u"2005"_s;
    p.goods = goods;
    p.sum = u"2500"_s;
    p.items = items;
    return p;
}

// Телевизор with two items, Утюг without, Чайник with one.
std::vector<Purchase> threePurchases()
{
    // The goods names differ, so a purchase can be recognised by its goods after a removal has
    // moved it.
    return {purchase(u"Телевизор"_s, {u"Телевизор"_s, u"A100"_s, u"Пульт"_s, u"P-17"_s}), purchase(u"Утюг"_s),
            purchase(u"Чайник"_s, {u"Чайник"_s, u"K-1"_s})};
}

QStringList goodsOf(const PurchaseDraft& draft)
{
    QStringList out;
    for (const Purchase& p : draft.purchases())
        out.append(p.goods);
    return out;
}

PendingPurchase typedNewPurchase()
{
    PendingPurchase p;
    // The cast assigns only the Purchase part; the surname and the phone belong to PendingPurchase
    // and are set separately below.
    static_cast<Purchase&>(p) = purchase(u"Холодильник"_s, {u"Холодильник"_s, u"X1"_s});
    p.surname = u"Петров"_s;
    p.homePhone = u"1234567"_s;
    return p;
}

} // namespace

// QTest runs a slot once for each row made by the slot of the same name with _data added, so the
// two must be renamed together. A slot without such a partner runs once. Every slot builds its own
// draft, and nothing is carried from one row to the next.
class TestPurchaseDraft : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void purchaseCheck_data();
    void purchaseCheck();
    void cardCheck_data();
    void cardCheck();

    void removePurchase_data();
    void removePurchase();
    void removeItem_data();
    void removeItem();
    void lineAfterRemoval_data();
    void lineAfterRemoval();

    void showAndRestoreParked();
    void recordEdits_data();
    void recordEdits();
    void takenInPurchasesFollowTheListed();
    void strayItemLineIsNotShown();
    void editItem();
};

void TestPurchaseDraft::purchaseCheck_data()
{
    QTest::addColumn<bool>("newPurchase");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("goods");
    QTest::addColumn<QString>("sum");
    QTest::addColumn<PurchaseCheck>("outcome");

    // The rows also fix the order of the checks: surname, day, year, goods, sum. In "no day" the
    // year, goods and sum are empty too, and still the day is the one told.
    const QString s = u"Петров"_s;
    QTest::newRow("all there") << true << s << u"2"_s << u"2006"_s << u"Утюг"_s << u"990"_s << PurchaseCheck::Passed;
    QTest::newRow("all empty: the surname first")
        << true << QString() << QString() << QString() << QString() << QString() << PurchaseCheck::NoSurname;
    QTest::newRow("recorded purchase needs no surname")
        << false << QString() << u"2"_s << u"2006"_s << u"Утюг"_s << u"990"_s << PurchaseCheck::Passed;
    // Only an empty box counts as missing; a single blank is accepted in the text boxes. The sum
    // has to be a number, hence the 1.
    QTest::newRow("blanks pass") << true << u" "_s << u" "_s << u" "_s << u" "_s << u"1"_s << PurchaseCheck::Passed;
    QTest::newRow("no day") << true << s << QString() << QString() << QString() << QString() << PurchaseCheck::NoDay;
    QTest::newRow("no year") << false << QString() << u"2"_s << QString() << u"Утюг"_s << u"990"_s
                             << PurchaseCheck::NoYear;
    QTest::newRow("no goods") << true << s << u"2"_s << u"2006"_s << QString() << QString() << PurchaseCheck::NoGoods;
    QTest::newRow("no sum") << true << s << u"2"_s << u"2006"_s << u"Утюг"_s << QString() << PurchaseCheck::NoSum;
    // Stored as typed, a sum must read back as typed.
    QTest::newRow("comma fraction") << true << s << u"2"_s << u"2006"_s << u"Утюг"_s << u"1500,50"_s
                                    << PurchaseCheck::Passed;
    QTest::newRow("point fraction") << true << s << u"2"_s << u"2006"_s << u"Утюг"_s << u"1500.5"_s
                                    << PurchaseCheck::Passed;
    // Digits on one side of the separator are enough: "15," passes, while "," alone below does
    // not.
    QTest::newRow("trailing separator") << true << s << u"2"_s << u"2006"_s << u"Утюг"_s << u"15,"_s
                                        << PurchaseCheck::Passed;
    QTest::newRow("two separators") << true << s << u"2"_s << u"2006"_s << u"Утюг"_s << u"1.000.000"_s
                                    << PurchaseCheck::SumNotNumber;
    QTest::newRow("separator alone") << true << s << u"2"_s << u"2006"_s << u"Утюг"_s << u","_s
                                     << PurchaseCheck::SumNotNumber;
    QTest::newRow("blank in the sum") << true << s << u"2"_s << u"2006"_s << u"Утюг"_s << u"1 500"_s
                                      << PurchaseCheck::SumNotNumber;
    QTest::newRow("minus") << true << s << u"2"_s << u"2006"_s << u"Утюг"_s << u"-5"_s << PurchaseCheck::SumNotNumber;
    // QChar::isDigit would accept these Arabic-Indic digits; as a sum they are refused.
    QTest::newRow("other digits") << true << s << u"2"_s << u"2006"_s << u"Утюг"_s << u"١٢"_s
                                  << PurchaseCheck::SumNotNumber;
}

void TestPurchaseDraft::purchaseCheck()
{
    QFETCH(bool, newPurchase);
    QFETCH(QString, surname);
    QFETCH(QString, day);
    QFETCH(QString, year);
    QFETCH(QString, goods);
    QFETCH(QString, sum);
    QFETCH(PurchaseCheck, outcome);

    PurchaseDraft draft;
    draft.setPurchases({purchase(u"Утюг"_s)});
    if (!newPurchase)
        draft.showRecorded(0, PendingPurchase());
    Purchase typed;
    typed.day = day;
    typed.year = year;
    typed.goods = goods;
    typed.sum = sum;
    QCOMPARE(draft.check(surname, typed), outcome);
}

void TestPurchaseDraft::cardCheck_data()
{
    QTest::addColumn<QStringList>("boxes"); // surname, name, day of birth, year of birth
    QTest::addColumn<CardCheck>("outcome");

    QTest::newRow("all there") << QStringList {u"Петров"_s, u"Иван"_s, u"7"_s, u"1970"_s} << CardCheck::Passed;
    QTest::newRow("blanks pass") << QStringList {u" "_s, u" "_s, u" "_s, u" "_s} << CardCheck::Passed;
    // Four empty strings, not an empty list: cardCheck reads boxes 0 to 3 by index.
    QTest::newRow("all empty: the surname first") << QStringList {{}, {}, {}, {}} << CardCheck::NoSurname;
    QTest::newRow("no name") << QStringList {u"Петров"_s, {}, {}, {}} << CardCheck::NoName;
    // The year is filled here and the day is not, so this row tells the two birth boxes apart.
    QTest::newRow("no day of birth") << QStringList {u"Петров"_s, u"Иван"_s, {}, u"1970"_s} << CardCheck::NoBirthDay;
    QTest::newRow("no year of birth") << QStringList {u"Петров"_s, u"Иван"_s, u"7"_s, {}} << CardCheck::NoBirthYear;
}

void TestPurchaseDraft::cardCheck()
{
    QFETCH(QStringList, boxes);
    QFETCH(CardCheck, outcome);

    CardFields card;
    card.surname = boxes[0];
    card.name = boxes[1];
    card.birthDay = boxes[2];
    card.birthYear = boxes[3];
    // Neither the patronymic nor the phones are needed.
    QCOMPARE(checkCard(card), outcome);
}

void TestPurchaseDraft::removePurchase_data()
{
    QTest::addColumn<int>("shown"); // -1: the new purchase is on the panel
    QTest::addColumn<int>("removed");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<bool>("shownRemoved");
    QTest::addColumn<int>("shownAfter");

    const QStringList withoutFirst {u"Утюг"_s, u"Чайник"_s};
    // With a new purchase on the panel there is no shown line to move, so it stays at -1 whichever
    // line goes.
    QTest::newRow("first, new purchase on the panel") << -1 << 0 << withoutFirst << false << -1;
    QTest::newRow("last, new purchase on the panel")
        << -1 << 2 << QStringList {u"Телевизор"_s, u"Утюг"_s} << false << -1;
    QTest::newRow("above the shown one: it moves up") << 2 << 0 << withoutFirst << false << 1;
    QTest::newRow("below the shown one: it stays") << 0 << 1 << QStringList {u"Телевизор"_s, u"Чайник"_s} << false << 0;
    // When the shown purchase itself goes, removePurchase returns true and the draft falls back to
    // a new purchase, line -1.
    QTest::newRow("the shown one") << 1 << 1 << QStringList {u"Телевизор"_s, u"Чайник"_s} << true << -1;
}

// A removal leaves exactly the purchases still listed: no copy of the last one stays
// behind beyond the list.
void TestPurchaseDraft::removePurchase()
{
    QFETCH(int, shown);
    QFETCH(int, removed);
    QFETCH(QStringList, left);
    QFETCH(bool, shownRemoved);
    QFETCH(int, shownAfter);

    PurchaseDraft draft;
    draft.setPurchases(threePurchases());
    // For -1 nothing is called: setPurchases leaves the draft on a new purchase.
    if (shown >= 0)
        draft.showRecorded(shown, PendingPurchase());
    QCOMPARE(draft.removePurchase(removed), shownRemoved);
    QCOMPARE(draft.purchaseCount(), 2);
    QCOMPARE(goodsOf(draft), left);
    QCOMPARE(draft.shownLine(), shownAfter);
    QCOMPARE(draft.showingNewPurchase(), shownAfter < 0);
    // The purchases that moved up keep their items.
    for (const Purchase& p : draft.purchases()) {
        // Each remaining purchase is matched to its original by goods and compared whole, so items
        // left at their old line while the purchases moved up would show.
        for (const Purchase& original : threePurchases()) {
            if (original.goods == p.goods)
                QCOMPARE(p, original);
        }
    }

    draft.removePurchase(0);
    draft.removePurchase(0);
    QCOMPARE(draft.purchaseCount(), 0);
    QVERIFY(draft.purchases().empty());
}

void TestPurchaseDraft::removeItem_data()
{
    QTest::addColumn<int>("removed");
    QTest::addColumn<QStringList>("left");

    QTest::newRow("first") << 0 << QStringList {u"Б"_s, u"222"_s, u"В"_s, u"333"_s};
    QTest::newRow("middle") << 1 << QStringList {u"А"_s, u"111"_s, u"В"_s, u"333"_s};
    QTest::newRow("last") << 2 << QStringList {u"А"_s, u"111"_s, u"Б"_s, u"222"_s};
}

void TestPurchaseDraft::removeItem()
{
    QFETCH(int, removed);
    QFETCH(QStringList, left);

    PurchaseDraft draft;
    // A fresh draft is on a new purchase without items, and addItem may be called on it straight
    // away.
    QCOMPARE(draft.itemLines(), QStringList());
    draft.addItem(u"А"_s, u"111"_s);
    draft.addItem(u"Б"_s, u"222"_s);
    draft.addItem(u"В"_s, u"333"_s);
    draft.removeItem(removed);
    QCOMPARE(draft.itemCount(), 2);
    QCOMPARE(draft.itemLines(), left);
    QCOMPARE(draft.itemName(1), left[2]);
    QCOMPARE(draft.itemSerialNumber(1), left[3]);

    // A new item follows the listed ones, whatever was removed before.
    draft.addItem(u"Г"_s, u"444"_s);
    QCOMPARE(draft.itemLines(), (left + QStringList {u"Г"_s, u"444"_s}));
    // The added item makes three again, so removing the first one three times empties the list.
    draft.removeItem(0);
    draft.removeItem(0);
    draft.removeItem(0);
    QCOMPARE(draft.itemLines(), QStringList());
}

// The line to select once one is removed: the same line, where the next entry has moved up, or the
// new last one if the last was removed. The expected values equal the smaller of line and
// countBefore - 2: for 2 of 3 that is 1, and for the only line it is -1, no selection.
void TestPurchaseDraft::lineAfterRemoval_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("countBefore");
    QTest::addColumn<int>("selected");

    QTest::newRow("first of three") << 0 << 3 << 0;
    QTest::newRow("middle of three") << 1 << 3 << 1;
    QTest::newRow("last of three") << 2 << 3 << 1;
    QTest::newRow("the only one") << 0 << 1 << -1;
}

void TestPurchaseDraft::lineAfterRemoval()
{
    QFETCH(int, line);
    QFETCH(int, countBefore);
    QFETCH(int, selected);
    QCOMPARE(PurchaseDraft::lineAfterRemoval(line, countBefore), selected);
}

// Follows one new purchase as it is set aside and brought back. The caller hands the typed boxes
// to showRecorded, which returns true when it has parked them, that is, when it leaves a new
// purchase. Between two recorded purchases it returns false and ignores the value handed in.
void TestPurchaseDraft::showAndRestoreParked()
{
    PurchaseDraft draft;
    draft.setPurchases(threePurchases());
    // Nothing parked yet: an empty new purchase comes back.
    QCOMPARE(draft.restoreParked(), PendingPurchase());

    const PendingPurchase typed = typedNewPurchase();
    // The items are entered in the draft as well, the same ones that typed carries, so the
    // comparison after restoring holds for both.
    draft.addItem(u"Холодильник"_s, u"X1"_s);
    QVERIFY(draft.showRecorded(0, typed));
    QCOMPARE(draft.shownLine(), 0);
    QCOMPARE(draft.itemLines(), threePurchases()[0].items);
    // Another recorded purchase parks nothing: the new one stays parked.
    QVERIFY(!draft.showRecorded(1, PendingPurchase()));
    // Утюг has no items; the lines of the purchase shown before must be cleared, not left
    // standing.
    QCOMPARE(draft.itemLines(), QStringList());

    const PendingPurchase back = draft.restoreParked();
    QVERIFY(draft.showingNewPurchase());
    QCOMPARE(back.surname, typed.surname);
    QCOMPARE(back.homePhone, typed.homePhone);
    QCOMPARE(static_cast<const Purchase&>(back), static_cast<const Purchase&>(typed));
    QCOMPARE(draft.itemLines(), typed.items);

    // A new purchase started leaves the parked one where it is.
    draft.startNewPurchase();
    QCOMPARE(draft.itemLines(), QStringList());
    // Restoring does not use up the parked purchase: it was already restored once above and comes
    // back a second time.
    QCOMPARE(draft.restoreParked().surname, typed.surname);
}

// recordEdits returns whether the goods name differs from the stored one. Case counts here: "утюг"
// for "Утюг" is a change, while a new sum alone is none.
void TestPurchaseDraft::recordEdits_data()
{
    QTest::addColumn<QString>("goods");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("goodsChanged");
    QTest::addColumn<int>("storedMonth");

    QTest::newRow("sum only") << u"Утюг"_s << 2 << false << 2;
    QTest::newRow("goods renamed") << u"Монитор"_s << 2 << true << 2;
    QTest::newRow("goods in another case") << u"утюг"_s << 2 << true << 2;
    // A stored month outside the list shows no selection; it is kept rather than written as -1.
    QTest::newRow("no month selected") << u"Утюг"_s << -1 << false << 5;
}

void TestPurchaseDraft::recordEdits()
{
    QFETCH(QString, goods);
    QFETCH(int, month);
    QFETCH(bool, goodsChanged);
    QFETCH(int, storedMonth);

    PurchaseDraft draft;
    draft.setPurchases(threePurchases());
    draft.showRecorded(1, PendingPurchase());
    // The stored Утюг had no items, so finding these two lines afterwards shows that the items are
    // recorded with the other boxes.
    Purchase typed = purchase(goods, {u"Утюг"_s, u"U-1"_s});
    typed.month = month;
    typed.sum = u"1000"_s;
    QCOMPARE(draft.recordEdits(typed), goodsChanged);
    QCOMPARE(draft.purchase(1).goods, goods);
    QCOMPARE(draft.purchase(1).sum, u"1000"_s);
    QCOMPARE(draft.purchase(1).month, storedMonth);
    QCOMPARE(draft.purchase(1).items, typed.items);
    // Its neighbours are untouched.
    QCOMPARE(draft.purchase(0), threePurchases()[0]);
    QCOMPARE(draft.purchase(2), threePurchases()[2]);
    QCOMPARE(draft.purchaseCount(), 3);
}

void TestPurchaseDraft::takenInPurchasesFollowTheListed()
{
    PurchaseDraft draft;
    draft.setPurchases({});
    QCOMPARE(draft.purchaseCount(), 0);
    // This Пылесос must be gone later: setPurchases replaces the whole list, including what was
    // appended before it.
    draft.appendPurchases({purchase(u"Пылесос"_s)});
    draft.setPurchases(threePurchases());
    draft.removePurchase(2);
    draft.appendPurchases({purchase(u"Пылесос"_s), purchase(u"Утюг"_s)});
    QCOMPARE(goodsOf(draft), (QStringList {u"Телевизор"_s, u"Утюг"_s, u"Пылесос"_s, u"Утюг"_s}));
}

void TestPurchaseDraft::strayItemLineIsNotShown()
{
    PurchaseDraft draft;
    // Three lines make one full pair and one name without a serial number, so the count of items
    // is 3 / 2 rounded down, 1.
    draft.setPurchases({purchase(u"Утюг"_s, {u"Утюг"_s, u"U-1"_s, u"Шнур"_s})});
    draft.showRecorded(0, PendingPurchase());
    QCOMPARE(draft.itemCount(), 1);
    QCOMPARE(draft.itemLines(), (QStringList {u"Утюг"_s, u"U-1"_s}));
    // The card keeps its odd line until the purchase is recorded again.
    QCOMPARE(draft.purchase(0).itemLineCount(), 3);
}

void TestPurchaseDraft::editItem()
{
    PurchaseDraft draft;
    draft.addItem(u"А"_s, u"111"_s);
    draft.addItem(u"Б"_s, u"222"_s);
    // editItem returns whether anything changed: the same name and number give false, a new number
    // alone gives true. An emptied name is accepted too and keeps its line, so the pairs stay
    // aligned.
    QVERIFY(!draft.editItem(1, u"Б"_s, u"222"_s));
    QVERIFY(draft.editItem(1, u"Б"_s, u"999"_s));
    QVERIFY(draft.editItem(0, QString(), u"111"_s));
    QCOMPARE(draft.itemLines(), (QStringList {QString(), u"111"_s, u"Б"_s, u"999"_s}));
}

QTEST_APPLESS_MAIN(TestPurchaseDraft)
#include "test_purchase_draft.moc"
