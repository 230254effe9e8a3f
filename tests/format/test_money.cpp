/*
 * Tests how Money reads a sum from text, shows it, adds it and orders it. Most rows go in as text
 * through Money::parse and are checked through toString or by comparing values; the formatting
 * test starts from a 64-bit count of kopecks instead. Many rows sit on either side of the limits
 * of that count, because results must stay exact across them and a value must be equal to itself
 * however it was reached.
 */
#include "card_format.h"
#include "money.h"

#include <QTest>
#include <limits>

using namespace Qt::Literals::StringLiterals;

// Qt Test picks up this overload to print both values when a QCOMPARE of Money fails. It frees the
// returned text with delete[], so the text must be a copy from qstrdup; the buffer behind
// qPrintable is gone once the statement ends.
char* toString(const Money& money)
{
    return qstrdup(qPrintable(money.toString()));
}

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// Turns the ordering into an int, which a table column can hold and which can be negated for the
// swapped pair.
int sign(std::strong_ordering o)
{
    return o < 0 ? -1 : o > 0 ? 1 : 0;
}

} // namespace

// The one reading of a stored sum and the one way of showing it, for the card, the receipt,
// the export and the report alike; exact however many digits a card holds.
class TestMoney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void format_data();
    void format();
    void add_data();
    void add();
    void order_data();
    void order();
};

// The shown column is in the form toString() gives without a separator: a comma, two digits of
// kopecks and no grouping.
void TestMoney::parse_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("whole") << u"2500"_s << u"2500,00"_s;
    QTest::newRow("comma fraction") << u"12,50"_s << u"12,50"_s;
    QTest::newRow("point, one digit") << u"12.5"_s << u"12,50"_s;
    QTest::newRow("leading zeros") << u"0150"_s << u"150,00"_s;
    QTest::newRow("no whole part") << u",5"_s << u"0,50"_s;
    QTest::newRow("empty") << QString() << u"0,00"_s;
    QTest::newRow("words") << u"сто"_s << u"0,00"_s;
    QTest::newRow("text after") << u" 99.50 руб"_s << u"99,50"_s;
    QTest::newRow("blanks and tabs around") << u" \t150\t "_s << u"150,00"_s;
    // Reading stops at the first character that cannot continue the number, so only the 1 before
    // the e counts.
    QTest::newRow("an exponent is text") << u"1e5"_s << u"1,00"_s;
    QTest::newRow("separator without digits") << u"7,"_s << u"7,00"_s;
    QTest::newRow("second separator stops") << u"1.2.3"_s << u"1,20"_s;
    QTest::newRow("negative") << u"-5"_s << u"-5,00"_s;
    QTest::newRow("plus") << u"+5"_s << u"5,00"_s;
    // The sign must stand directly before the number; with a blank between them nothing is read
    // and the sum is zero.
    QTest::newRow("blank after the sign") << u"- 5"_s << u"0,00"_s;
    // The sum rounds to zero kopecks, and the sign has to go with it, or this zero would be shown
    // as -0,00.
    QTest::newRow("no negative zero") << u"-0,001"_s << u"0,00"_s;

    // Beyond kopecks: half up, away from zero, carried into the roubles.
    QTest::newRow("half a kopeck up") << u"0,005"_s << u"0,01"_s;
    QTest::newRow("just under half") << u"0,00499"_s << u"0,00"_s;
    QTest::newRow("negative half a kopeck") << u"-0,005"_s << u"-0,01"_s;
    QTest::newRow("rounds into roubles") << u"1,999"_s << u"2,00"_s;
    // 99,5 kopecks round to 100, which carries through sixteen nines and makes the whole part one
    // digit longer.
    QTest::newRow("carried into a new digit") << u"9999999999999999,995"_s << u"10000000000000000,00"_s;

    // Around the most kopecks 64 bits hold (92233720368547758,07) and past it: once cut to
    // 9223372036854775 roubles by the export and the report while the receipt showed all.
    QTest::newRow("17 digits") << u"12345678901234567"_s << u"12345678901234567,00"_s;
    QTest::newRow("the largest count") << u"92233720368547758,07"_s << u"92233720368547758,07"_s;
    // This is 9223372036854775808 kopecks, one more than a qint64 holds, so the sum needs another
    // form than a plain count.
    QTest::newRow("one kopeck past it") << u"92233720368547758,08"_s << u"92233720368547758,08"_s;
    QTest::newRow("the smallest count") << u"-92233720368547758,08"_s << u"-92233720368547758,08"_s;
    QTest::newRow("one kopeck below it") << u"-92233720368547758,09"_s << u"-92233720368547758,09"_s;
    QTest::newRow("20 nines") << u"99999999999999999999"_s << u"99999999999999999999,00"_s;
    QTest::newRow("20 nines, negative") << u"-99999999999999999999"_s << u"-99999999999999999999,00"_s;
    QTest::newRow("30 digits, carried") << u"999999999999999999999999999999,995"_s
                                        << u"1000000000000000000000000000000,00"_s;
    // Long only in writing: the leading zeros must not make a small sum count as a huge one.
    QTest::newRow("leading zeros of a long sum") << u"000000000000000000001,5"_s << u"1,50"_s;
}

// Besides the shown text, this checks that nothing finer than a kopeck survives reading: 0,005 is
// shown as 0,01, and reading 0,01 must give an equal value.
void TestMoney::parse()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    const Money money = Money::parse(stored);
    QCOMPARE(money.toString(), shown);
    // The value is the one a card shows once opened, whatever form it is stored in.
    QCOMPARE(Money::parse(CardFile::normaliseSumma(stored)), money);
    // Read back from what it shows, it is the same value.
    QCOMPARE(Money::parse(shown), money);
}

// A null QChar as separator means no grouping. The roubles and kopecksPart columns hold
// magnitudes, so -1250 gives 12 and 50 and the sign appears only in the text.
void TestMoney::format_data()
{
    QTest::addColumn<qint64>("kopecks");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("roubles");
    QTest::addColumn<int>("kopecksPart");

    // The casts are needed: a row's values must have exactly the column's type, and a plain 0
    // would be an int.
    QTest::newRow("zero") << qint64(0) << QChar() << u"0,00"_s << u"0"_s << 0;
    // Kopecks are padded to two digits and an empty whole part is shown as 0, so 5 becomes 0,05.
    QTest::newRow("kopecks only") << qint64(5) << QChar() << u"0,05"_s << u"0"_s << 5;
    QTest::newRow("plain") << qint64(250000) << QChar() << u"2500,00"_s << u"2500"_s << 0;
    QTest::newRow("no-break spaces") << qint64(100000050) << QChar(0x00A0) << u"1\u00A0000\u00A0000,50"_s
                                     << u"1000000"_s << 50;
    QTest::newRow("blanks, as on the receipt")
        << qint64(123456789) << QChar(u' ') << u"1 234 567,89"_s << u"1234567"_s << 89;
    QTest::newRow("under a thousand") << qint64(99900) << QChar(u' ') << u"999,00"_s << u"999"_s << 0;
    QTest::newRow("negative") << qint64(-1250) << QChar() << u"-12,50"_s << u"12"_s << 50;
    QTest::newRow("negative, grouped") << qint64(-123456) << QChar(u' ') << u"-1 234,56"_s << u"1234"_s << 56;
    QTest::newRow("the largest") << kMax << QChar(u' ') << u"92 233 720 368 547 758,07"_s << u"92233720368547758"_s
                                 << 7;
    // The smallest qint64 has no positive counterpart, so its magnitude cannot be had by negating
    // it in the same type.
    QTest::newRow("the smallest") << kMin << QChar() << u"-92233720368547758,08"_s << u"92233720368547758"_s << 8;
}

void TestMoney::format()
{
    QFETCH(qint64, kopecks);
    QFETCH(QChar, separator);
    QFETCH(QString, text);
    QFETCH(QString, roubles);
    QFETCH(int, kopecksPart);
    const Money money = Money::fromKopecks(kopecks);
    QCOMPARE(money.toString(separator), text);
    QCOMPARE(money.roubles(), roubles);
    QCOMPARE(money.kopecksPart(), kopecksPart);
    // Zero must not count as negative.
    QCOMPARE(money.isNegative(), kopecks < 0);
}

// The rows cross the 64-bit limits in both directions: sums that grow past them, and huge sums
// that cancel down to small ones.
void TestMoney::add_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("sum");

    QTest::newRow("fractions") << u"0,10"_s << u"12.5"_s << u"12,60"_s;
    QTest::newRow("to zero") << u"-5"_s << u"5"_s << u"0,00"_s;
    // Where a 64-bit count would wrap round to the other sign.
    QTest::newRow("past the largest") << u"92233720368547758,07"_s << u"0,01"_s << u"92233720368547758,08"_s;
    QTest::newRow("past the smallest") << u"-92233720368547758,08"_s << u"-0,01"_s << u"-92233720368547758,09"_s;
    QTest::newRow("the largest, twice") << u"92233720368547758,07"_s << u"92233720368547758,07"_s
                                        << u"184467440737095516,14"_s;
    QTest::newRow("huge and small") << u"99999999999999999999"_s << u"0,01"_s << u"99999999999999999999,01"_s;
    QTest::newRow("huge, carried") << u"99999999999999999999,99"_s << u"0,01"_s << u"100000000000000000000,00"_s;
    // Both terms are beyond 64 bits but the result is 1,00, which add() also requires to equal a
    // plainly read 1,00.
    QTest::newRow("back within range") << u"99999999999999999999"_s << u"-99999999999999999998"_s << u"1,00"_s;
    QTest::newRow("back to the largest") << u"92233720368547758,08"_s << u"-0,01"_s << u"92233720368547758,07"_s;
    // The second term is the larger in magnitude, so the result takes its sign:
    // 99999999999999999999 less 199999999999999999999 leaves -100000000000000000000.
    QTest::newRow("huge less huger") << u"99999999999999999999"_s << u"-199999999999999999999"_s
                                     << u"-100000000000000000000,00"_s;
    // Taking one kopeck borrows through all twenty zeros, and the whole part becomes one digit
    // shorter.
    QTest::newRow("huge, borrowed") << u"100000000000000000000"_s << u"-0,01"_s << u"99999999999999999999,99"_s;
    QTest::newRow("huge less itself") << u"-123456789012345678901234567890"_s << u"123456789012345678901234567890"_s
                                      << u"0,00"_s;
}

// Checks the sum as text and as a value, in both orders of the terms, and then that += gives the
// same as +.
void TestMoney::add()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, sum);
    const Money x = Money::parse(a);
    const Money y = Money::parse(b);
    QCOMPARE((x + y).toString(), sum);
    QCOMPARE(y + x, x + y);
    // Equal sums are equal however they were reached.
    QCOMPARE(x + y, Money::parse(sum));
    Money total = x;
    total += y;
    QCOMPARE(total, x + y);
}

void TestMoney::order_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");

    QTest::newRow("small") << u"5"_s << u"12,50"_s << -1;
    QTest::newRow("equal in other forms") << u"12,5"_s << u"0012.50 руб"_s << 0;
    QTest::newRow("huge above the largest") << u"92233720368547758,08"_s << u"92233720368547758,07"_s << 1;
    QTest::newRow("huge below the smallest") << u"-92233720368547758,09"_s << u"-92233720368547758,08"_s << -1;
    QTest::newRow("huge positive above negative") << u"99999999999999999999"_s << u"-99999999999999999999"_s << 1;
    // The longer number is the greater, although its first digit, 1, is below 9; comparing digits
    // from the left without regard to length would get this wrong.
    QTest::newRow("huge, by length") << u"99999999999999999999"_s << u"100000000000000000000"_s << -1;
    QTest::newRow("huge, same length") << u"99999999999999999998"_s << u"99999999999999999999"_s << -1;
    // For negative sums the rule turns round: the longer number is the lesser.
    QTest::newRow("huge negative, by length") << u"-99999999999999999999"_s << u"-100000000000000000000"_s << 1;
    // The leading zero adds nothing and the ,001 rounds away, so both texts read as the same sum.
    QTest::newRow("huge, equal") << u"99999999999999999999"_s << u"099999999999999999999,001"_s << 0;
}

// Equality is checked apart from the ordering because == does not go through <=> in C++, so the
// two could disagree.
void TestMoney::order()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const Money x = Money::parse(a);
    const Money y = Money::parse(b);
    QCOMPARE(sign(x <=> y), order);
    QCOMPARE(sign(y <=> x), -order);
    QCOMPARE(x == y, order == 0);
}

// Runs the tests under a QCoreApplication, without the GUI part of Qt.
QTEST_GUILESS_MAIN(TestMoney)
#include "test_money.moc"
