/*
 * Holds the in-memory purchase records and the project's own Windows-1251 table to their expected
 * behaviour. The first tests fill, clear and read the item lines of Purchase and PendingPurchase,
 * both driven with the same inputs, so the two types must keep the same rules. The codec tests go
 * from bytes to text and back: the whole byte range first, then a comparison with Qt's decoder
 * where there is one, then a few known words, and last the texts that have no bytes at all. No
 * test depends on what another one left behind.
 */
#include "cp1251.h"
#include "purchase.h"

#include <QStringDecoder>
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
    void everyByteRoundTrips();
    void tableAgreesWithSystemCodec();
    void knownBytes_data();
    void knownBytes();
    void canEncode_data();
    void canEncode();
};

void TestTovarCp1251::freshObjects()
{
    // The strings start empty by themselves; month is a plain number and has a defined value here
    // only if the type gives it one.
    const Purchase t;
    QCOMPARE(t.itemLineCount(), 0);
    QCOMPARE(t.month, 0);
    QVERIFY(t.day.isEmpty() && t.year.isEmpty() && t.goods.isEmpty() && t.sum.isEmpty());
    QVERIFY(t.itemLines().isEmpty());

    const PendingPurchase n;
    QCOMPARE(n.itemLineCount(), 0);
    QCOMPARE(n.month, 0);
    QVERIFY(n.surname.isEmpty() && n.homePhone.isEmpty() && n.workPhone.isEmpty());
    QVERIFY(n.day.isEmpty() && n.year.isEmpty() && n.goods.isEmpty() && n.sum.isEmpty());
}

void TestTovarCp1251::itemLinesInOrder()
{
    Purchase t;
    t.addItemLine(u"Монитор"_qs);
    t.addItemLine(u"123"_qs);
    QCOMPARE(t.itemLineCount(), 2);
    QCOMPARE(t.itemLine(0), u"Монитор"_qs);
    QCOMPARE(t.itemLine(1), u"123"_qs);

    PendingPurchase n;
    n.addItemLine(u"Монитор"_qs);
    n.addItemLine(u"123"_qs);
    QCOMPARE(n.itemLineCount(), 2);
    QCOMPARE(n.itemLine(0), u"Монитор"_qs);
    QCOMPARE(n.itemLine(1), u"123"_qs);
}

void TestTovarCp1251::clearThenRefill()
{
    Purchase t;
    PendingPurchase n;
    for (int i = 0; i < 6; ++i) {
        t.addItemLine(QString::number(i));
        n.addItemLine(QString::number(i));
    }
    // Six lines are in place, so a clear that left any behind would show in the count or put the
    // next line at index 6 instead of 0.
    t.clearItems();
    n.clearItems();
    QCOMPARE(t.itemLineCount(), 0);
    QCOMPARE(n.itemLineCount(), 0);
    t.addItemLine(u"Пульт"_qs);
    n.addItemLine(u"Пульт"_qs);
    QCOMPARE(t.itemLineCount(), 1);
    QCOMPARE(t.itemLine(0), u"Пульт"_qs);
    QCOMPARE(n.itemLineCount(), 1);
    QCOMPARE(n.itemLine(0), u"Пульт"_qs);
}

void TestTovarCp1251::emptyLineIsAnItem()
{
    Purchase t;
    // A null QString compares equal to an empty one, so the count of 2 is what proves that the
    // line was kept.
    t.addItemLine(QString());
    t.addItemLine(u"A1"_qs);
    QCOMPARE(t.itemLineCount(), 2);
    QCOMPARE(t.itemLine(0), QString());
    QCOMPARE(t.itemLine(1), u"A1"_qs);
}

void TestTovarCp1251::readOutsideTheLinesGivesNothing()
{
    Purchase t;
    t.addItemLine(u"x"_qs);
    // With one line stored, 1 is the first index past the end and -1 the first below the start;
    // both must give an empty text.
    QCOMPARE(t.itemLine(1), QString());
    QCOMPARE(t.itemLine(-1), QString());
    PendingPurchase n;
    QCOMPARE(n.itemLine(0), QString());
}

void TestTovarCp1251::noSixteenBitLimit()
{
    PendingPurchase n;
    for (int i = 0; i < 70000; ++i)
        n.addItemLine(QString::number(i));
    QCOMPARE(n.itemLineCount(), 70000);
    QCOMPARE(n.itemLine(65536), u"65536"_qs);
}

void TestTovarCp1251::purchaseLine_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("tovar");
    QTest::addColumn<QString>("line");
    QTest::newRow("third") << 3 << u"Телевизор"_qs << u" 3 Телевизор"_qs;
    // The blank after the number stays even when there is nothing to follow it.
    QTest::newRow("empty goods") << 12 << QString() << u" 12 "_qs;
    QTest::newRow("past 16 bits") << 40000 << u"Утюг"_qs << u" 40000 Утюг"_qs;
}

void TestTovarCp1251::purchaseLine()
{
    QFETCH(int, number);
    QFETCH(QString, tovar);
    QFETCH(QString, line);
    // The leading :: is needed: the plain name would find this class's own slot, which takes no
    // arguments.
    QCOMPARE(::purchaseLine(number, tovar), line);
}

void TestTovarCp1251::everyByteRoundTrips()
{
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    const QString text = Cp1251::decode(all);
    QCOMPARE(text.size(), 256);
    QVERIFY(Cp1251::canEncode(text));
    QCOMPARE(Cp1251::encode(text), all);
    // No two bytes share a character, or one of them would come back as the other.
    QCOMPARE(QSet<QChar>(text.begin(), text.end()).size(), 256);
}

// The table is the project's own; where Qt has ICU, ICU's Windows-1251 is the witness.
void TestTovarCp1251::tableAgreesWithSystemCodec()
{
    QStringDecoder icu("windows-1251");
    if (!icu.isValid())
        QSKIP("this Qt has no Windows-1251 of its own (no ICU)");
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        const QString theirs = icu.decode(QByteArrayView(&byte, 1));
        // Each byte is decoded on its own; nothing kept from one may colour the next.
        icu.resetState();
        const QString ours = Cp1251::decode(QByteArrayView(&byte, 1));
        // 0x98 included: it has no character, and both give it U+0098.
        QVERIFY2(theirs == ours, qPrintable(QString::number(b, 16)));
    }
}

void TestTovarCp1251::knownBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("surname") << QByteArray("\xcf\xe5\xf2\xf0\xee\xe2") << u"Петров"_qs;
    // These two letters lie outside the unbroken run 0xC0 to 0xFF that holds the rest of the
    // Russian alphabet, so they need entries of their own.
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
    // A text of one character, U+0000, and not an empty text.
    QTest::newRow("nul") << QString(QChar(0)) << true;
    QTest::newRow("check mark") << u"✓"_qs << false;
    QTest::newRow("chinese") << u"电视"_qs << false;
    // Two QChars, a surrogate pair; neither half can be encoded, so the check by character agrees
    // with the check of the whole.
    QTest::newRow("emoji") << u"📺"_qs << false;
    QTest::newRow("replacement char") << QString(QChar::ReplacementCharacter) << false;
    QTest::newRow("one bad among good") << u"Утюг✓"_qs << false;
}

void TestTovarCp1251::canEncode()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QCOMPARE(Cp1251::canEncode(text), ok);
    // Starts true, so the empty text counts as encodable, as the "empty" row expects.
    bool each = true;
    for (QChar c : text)
        each = each && Cp1251::canEncode(c);
    QCOMPARE(each, ok);
    // The way back is asked for only where every character has a byte; what encode makes of other
    // texts is left open here.
    if (ok)
        QCOMPARE(Cp1251::decode(Cp1251::encode(text)), text);
}

QTEST_GUILESS_MAIN(TestTovarCp1251)
#include "test_purchase_cp1251.moc"
