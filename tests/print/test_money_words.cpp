/*
 * Checks how a typed sum of money is read, printed in figures and spelled out in Russian words.
 * Each data row holds the typed text and the two expected results. The text goes through
 * Money::parse once, and that one Money then feeds both toString and MoneyText::words, so a row
 * ties parsing, rounding and grammar together.
 */
#include "money.h"
#include "money_words.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestMoneyWords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sums_data();
    void sums();
};

// Qt Test pairs this with sums() by the _data suffix and runs sums() once for each row, so
// renaming one means renaming both.
void TestMoneyWords::sums_data()
{
    // QFETCH finds a column by this name and type, while a row fills the columns in the order they
    // are added here.
    QTest::addColumn<QString>("summa");
    QTest::addColumn<QString>("figures");
    QTest::addColumn<QString>("words");

    QTest::newRow("0") << u"0"_s << u"0,00"_s << u"Ноль рублей 00 копеек"_s;
    QTest::newRow("1") << u"1"_s << u"1,00"_s << u"Один рубль 00 копеек"_s;
    QTest::newRow("2") << u"2"_s << u"2,00"_s << u"Два рубля 00 копеек"_s;
    QTest::newRow("5") << u"5"_s << u"5,00"_s << u"Пять рублей 00 копеек"_s;
    // The last two digits choose the form: 11 takes "рублей" although it ends in 1, while 21 takes
    // "рубль".
    QTest::newRow("11") << u"11"_s << u"11,00"_s << u"Одиннадцать рублей 00 копеек"_s;
    QTest::newRow("21") << u"21"_s << u"21,00"_s << u"Двадцать один рубль 00 копеек"_s;
    QTest::newRow("112") << u"112"_s << u"112,00"_s << u"Сто двенадцать рублей 00 копеек"_s;
    // "Тысяча" is feminine and "рубль" masculine, so 1 001 needs both "одна" and "один".
    QTest::newRow("1 000") << u"1000"_s << u"1 000,00"_s << u"Одна тысяча рублей 00 копеек"_s;
    QTest::newRow("1 001") << u"1001"_s << u"1 001,00"_s << u"Одна тысяча один рубль 00 копеек"_s;
    QTest::newRow("2 500") << u"2500"_s << u"2 500,00"_s << u"Две тысячи пятьсот рублей 00 копеек"_s;
    QTest::newRow("2 500,50") << u"2500,50"_s << u"2 500,50"_s << u"Две тысячи пятьсот рублей 50 копеек"_s;
    QTest::newRow("22 000") << u"22000"_s << u"22 000,00"_s << u"Двадцать две тысячи рублей 00 копеек"_s;
    QTest::newRow("14 000") << u"14000"_s << u"14 000,00"_s << u"Четырнадцать тысяч рублей 00 копеек"_s;
    QTest::newRow("1 000 000") << u"1000000"_s << u"1 000 000,00"_s << u"Один миллион рублей 00 копеек"_s;
    QTest::newRow("1 234 567,89") << u"1234567,89"_s << u"1 234 567,89"_s
                                  << u"Один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь рублей "
                                     u"89 копеек"_s;
    QTest::newRow("5 000 000 000") << u"5000000000"_s << u"5 000 000 000,00"_s << u"Пять миллиардов рублей 00 копеек"_s;
    // The thousands group is 000 and must leave no word behind.
    QTest::newRow("3 000 002") << u"3000002"_s << u"3 000 002,00"_s << u"Три миллиона два рубля 00 копеек"_s;

    // Kopecks take their own forms.
    QTest::newRow("0,01") << u"0,01"_s << u"0,01"_s << u"Ноль рублей 01 копейка"_s;
    QTest::newRow("3,02") << u"3,02"_s << u"3,02"_s << u"Три рубля 02 копейки"_s;
    // Ends in 1 like 0,01, but 11 takes "копеек".
    QTest::newRow("7,11") << u"7,11"_s << u"7,11"_s << u"Семь рублей 11 копеек"_s;

    // The program's reading of a sum: "." as well as ",", leading zeros, text after the
    // number, nothing at all.
    QTest::newRow("point") << u"12.5"_s << u"12,50"_s << u"Двенадцать рублей 50 копеек"_s;
    QTest::newRow("leading zeros") << u"0150"_s << u"150,00"_s << u"Сто пятьдесят рублей 00 копеек"_s;
    QTest::newRow("text after") << u"99.50 руб"_s << u"99,50"_s << u"Девяносто девять рублей 50 копеек"_s;
    QTest::newRow("empty") << u""_s << u"0,00"_s << u"Ноль рублей 00 копеек"_s;
    QTest::newRow("no number") << u"сто"_s << u"0,00"_s << u"Ноль рублей 00 копеек"_s;
    QTest::newRow("blanks around") << u"  2500 "_s << u"2 500,00"_s << u"Две тысячи пятьсот рублей 00 копеек"_s;
    // Beyond kopecks: half up, carried into the roubles.
    QTest::newRow("9,995") << u"9,995"_s << u"10,00"_s << u"Десять рублей 00 копеек"_s;
    // The third decimal is 4, so the kopecks stay at 99, whereas 9,995 above becomes 10,00.
    QTest::newRow("999,994") << u"999,994"_s << u"999,99"_s << u"Девятьсот девяносто девять рублей 99 копеек"_s;
    QTest::newRow("negative") << u"-5"_s << u"-5,00"_s << u"Минус пять рублей 00 копеек"_s;
    // More digits than any name of a number: figures, never an overflow.
    const QString huge = u"1"_s + QString(39, u'0');
    // 10^39 exceeds even a 128-bit integer. The words keep the grouped digits but drop ",00" for
    // "00 копеек".
    QTest::newRow("40 digits") << huge << u"1 000 000 000 000 000 000 000 000 000 000 000 000 000,00"_s
                               << u"1 000 000 000 000 000 000 000 000 000 000 000 000 000 рублей 00 копеек"_s;
}

void TestMoneyWords::sums()
{
    QFETCH(QString, summa);
    QFETCH(QString, figures);
    QFETCH(QString, words);
    const Money money = Money::parse(summa);
    QCOMPARE(money.toString(u' '), figures);
    // A failed QCOMPARE returns at once, so the words are compared only when the figures match.
    QCOMPARE(MoneyText::words(money), words);
}

QTEST_GUILESS_MAIN(TestMoneyWords)
#include "test_money_words.moc"
