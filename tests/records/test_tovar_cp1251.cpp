/*
 * Checks two separate things: the item lists of TovarCls and NewTovarCls, with the purchase
 * storage in Declare, and the Cp1251 conversion between QString and single bytes. QtTest runs the
 * private slots as tests, and a slot with a _data partner runs once for each row its partner adds.
 * The slots share no state, because each builds its own objects, so one can be run alone or in a
 * different order.
 */
#include "cp1251.h"
#include "declare.h"
#include "tovar.h"

#include <QtTest>

class TestTovarCp1251 : public QObject
{
    Q_OBJECT

private slots:
    void freshObjects();
    void itemLinesInOrder();
    void clearThenRefill();
    void emptyLineIsAnItem();
    void readOutsideTheLinesGivesNothing();
    void noSixteenBitLimit();
    void purchaseLine_data();
    void purchaseLine();
    void neverFilledPurchaseIsEmpty();
    void everyByteRoundTrips();
    void knownBytes_data();
    void knownBytes();
    void canEncode_data();
    void canEncode();
};

void TestTovarCp1251::freshObjects()
{
    const TovarCls t;
    QCOMPARE(t.ListCount(), 0);
    QCOMPARE(t.Mesac, 0);
    QVERIFY(t.Day.isEmpty() && t.God.isEmpty() && t.Tovar.isEmpty() && t.Summa.isEmpty());
    QVERIFY(t.itemLines().isEmpty());

    const NewTovarCls n;
    QCOMPARE(n.ListCount(), 0);
    QCOMPARE(n.Mesac, 0);
    QVERIFY(n.Familiya.isEmpty() && n.Telephon1.isEmpty() && n.Telephon2.isEmpty());
    QVERIFY(n.Day.isEmpty() && n.God.isEmpty() && n.Tovar.isEmpty() && n.Summa.isEmpty());
}

void TestTovarCp1251::itemLinesInOrder()
{
    TovarCls t;
    t.NewIzdelie(u"Монитор"_qs);
    t.NewIzdelie(u"123"_qs);
    QCOMPARE(t.ListCount(), 2);
    QCOMPARE(t.List(0), u"Монитор"_qs);
    QCOMPARE(t.List(1), u"123"_qs);

    NewTovarCls n;
    n.NewIzdelie(u"Монитор"_qs);
    n.NewIzdelie(u"123"_qs);
    QCOMPARE(n.ListCount(), 2);
    QCOMPARE(n.List(0), u"Монитор"_qs);
    QCOMPARE(n.List(1), u"123"_qs);
}

void TestTovarCp1251::clearThenRefill()
{
    TovarCls t;
    NewTovarCls n;
    for (int i = 0; i < 6; ++i) {
        t.NewIzdelie(QString::number(i));
        n.NewIzdelie(QString::number(i));
    }
    t.Clear();
    n.Clear();
    QCOMPARE(t.ListCount(), 0);
    QCOMPARE(n.ListCount(), 0);
    // After Clear() the next line has to land at index 0. A leftover from the loop would show
    // there as "0" or push the count above 1.
    t.NewIzdelie(u"Пульт"_qs);
    n.NewIzdelie(u"Пульт"_qs);
    QCOMPARE(t.ListCount(), 1);
    QCOMPARE(t.List(0), u"Пульт"_qs);
    QCOMPARE(n.ListCount(), 1);
    QCOMPARE(n.List(0), u"Пульт"_qs);
}

void TestTovarCp1251::emptyLineIsAnItem()
{
    TovarCls t;
    t.NewIzdelie(QString());
    t.NewIzdelie(u"A1"_qs);
    QCOMPARE(t.ListCount(), 2);
    // List() gives an empty string for a missing line too, so this alone proves little. The count
    // of 2 and "A1" at index 1 show that the blank line was stored.
    QCOMPARE(t.List(0), QString());
    QCOMPARE(t.List(1), u"A1"_qs);
}

void TestTovarCp1251::readOutsideTheLinesGivesNothing()
{
    TovarCls t;
    t.NewIzdelie(u"x"_qs);
    QCOMPARE(t.List(1), QString());
    QCOMPARE(t.List(-1), QString());
    NewTovarCls n;
    QCOMPARE(n.List(0), QString());
}

void TestTovarCp1251::noSixteenBitLimit()
{
    NewTovarCls n;
    for (int i = 0; i < 70000; ++i)
        n.NewIzdelie(QString::number(i));
    QCOMPARE(n.ListCount(), 70000);
    // Cut to 16 bits, index 65536 would become 0 and return "0".
    QCOMPARE(n.List(65536), u"65536"_qs);
}

void TestTovarCp1251::purchaseLine_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("tovar");
    QTest::addColumn<QString>("line");
    QTest::newRow("third") << 3 << u"Телевизор"_qs << u" 3 Телевизор"_qs;
    // With no goods name the separating space stays, so the line ends in a blank.
    QTest::newRow("empty goods") << 12 << QString() << u" 12 "_qs;
    QTest::newRow("past 16 bits") << 40000 << u"Утюг"_qs << u" 40000 Утюг"_qs;
}

void TestTovarCp1251::purchaseLine()
{
    QFETCH(int, number);
    QFETCH(QString, tovar);
    QFETCH(QString, line);
    // The leading :: is required: inside the class, plain purchaseLine means this slot, which
    // takes no arguments and hides the free function.
    QCOMPARE(::purchaseLine(number, tovar), line);
}

void TestTovarCp1251::neverFilledPurchaseIsEmpty()
{
    Declare d;
    QVERIFY(d.Purchases.empty());
    TovarCls& p = d.purchase(2);
    // Asking an empty list for index 2 creates elements 0, 1 and 2. The later call for index 0
    // finds its element and must not grow the list.
    QCOMPARE(d.Purchases.size(), size_t(3));
    QCOMPARE(p, TovarCls());
    p.Tovar = u"Утюг"_qs;
    // Kept in the element once made.
    QCOMPARE(d.purchase(2).Tovar, u"Утюг"_qs);
    QCOMPARE(d.purchase(0), TovarCls());
    QCOMPARE(d.Purchases.size(), size_t(3));
}

void TestTovarCp1251::everyByteRoundTrips()
{
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    const QString text = Cp1251::decode(all);
    // One character for each byte, including 0x98, which Windows-1251 leaves unassigned but which
    // must still encode back to itself.
    QCOMPARE(text.size(), 256);
    QVERIFY(Cp1251::canEncode(text));
    QCOMPARE(Cp1251::encode(text), all);
    // No two bytes share a character, or one of them would come back as the other.
    QCOMPARE(QSet<QChar>(text.begin(), text.end()).size(), 256);
}

void TestTovarCp1251::knownBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("surname") << QByteArray("\xcf\xe5\xf2\xf0\xee\xe2") << u"Петров"_qs;
    // Ё and ё lie outside the unbroken run of А to я at 0xC0 to 0xFF, so adding a fixed offset
    // would not convert them.
    QTest::newRow("yo") << QByteArray("\xa8\xb8") << u"Ёё"_qs;
    QTest::newRow("euro, numero") << QByteArray("\x88\xb9") << u"€№"_qs;
    QTest::newRow("ascii") << QByteArray("A100200 P-17") << u"A100200 P-17"_qs;
}

void TestTovarCp1251::knownBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Cp1251::decode(bytes), text);
    QCOMPARE(Cp1251::encode(text), bytes);
}

void TestTovarCp1251::canEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::newRow("cyrillic") << u"Телевизор Ёлка"_qs << true;
    QTest::newRow("euro") << u"€"_qs << true;
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("nul") << QString(QChar(0)) << true;
    QTest::newRow("check mark") << u"✓"_qs << false;
    QTest::newRow("chinese") << u"电视"_qs << false;
    // In UTF-16 this is a surrogate pair, so the loop in canEncode() meets two halves and both are
    // tested separately.
    QTest::newRow("emoji") << u"📺"_qs << false;
    QTest::newRow("replacement char") << QString(QChar::ReplacementCharacter) << false;
    QTest::newRow("one bad among good") << u"Утюг✓"_qs << false;
}

void TestTovarCp1251::canEncode()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(Cp1251::canEncode(text), ok);
    // The overload for one character must agree with the one for a whole text. Empty text skips
    // the loop and leaves this true, as its row expects.
    bool each = true;
    for (QChar c : text)
        each = each && Cp1251::canEncode(c);
    QCOMPARE(each, ok);
    if (ok)
        QCOMPARE(Cp1251::decode(Cp1251::encode(text)), text);
}

// A core application is enough here, so the test needs no display.
QTEST_GUILESS_MAIN(TestTovarCp1251)
#include "test_tovar_cp1251.moc"
