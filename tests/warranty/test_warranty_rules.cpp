/*
 * Checks the warranty's date rules: when a period ends, which text a sale gets on a given day, and
 * how the date parts of a card are read. statusOf() works out a status, from which statusText()
 * makes the short text and fullStatusText() the longer one for the tool tip. Today's date is
 * passed in with each case, so the results don't depend on the clock. The tables hold the edges of
 * each rule, mostly the last day inside and the first day outside.
 */
#include "warranty_rules.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestWarrantyRules : public QObject
{
    Q_OBJECT
private slots:
    void endOf_data();
    void endOf();
    void status_data();
    void status();
    void cardDate_data();
    void cardDate();
};

// The end falls on the same day of the month as the sale; where the month reached is too short, on
// its last day.
void TestWarrantyRules::endOf_data()
{
    QTest::addColumn<QDate>("sold");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDate>("end");
    QTest::newRow("same day two years on") << QDate(2025, 6, 15) << 24 << QDate(2027, 6, 15);
    QTest::newRow("29 February, no 29th a year on") << QDate(2024, 2, 29) << 12 << QDate(2025, 2, 28);
    // 48 months lead to another leap year, so the 29th is kept and not cut to the 28th.
    QTest::newRow("29 February, four years on") << QDate(2024, 2, 29) << 48 << QDate(2028, 2, 29);
    QTest::newRow("31 January, a month into a leap February") << QDate(2024, 1, 31) << 1 << QDate(2024, 2, 29);
    QTest::newRow("31 January, a month into February") << QDate(2025, 1, 31) << 1 << QDate(2025, 2, 28);
    // August and six months is February of the next year, which has no 31st: the 28th.
    QTest::newRow("31 August, half a year") << QDate(2025, 8, 31) << 6 << QDate(2026, 2, 28);
    QTest::newRow("31 March, into April") << QDate(2025, 3, 31) << 1 << QDate(2025, 4, 30);
    QTest::newRow("across the year") << QDate(2025, 12, 31) << 2 << QDate(2026, 2, 28);
}

void TestWarrantyRules::endOf()
{
    QFETCH(QDate, sold);
    QFETCH(int, months);
    QFETCH(QDate, end);
    QCOMPARE(Warranty::endOf(sold, months), end);
}

void TestWarrantyRules::status_data()
{
    QTest::addColumn<QDate>("sold");
    QTest::addColumn<int>("months");
    QTest::addColumn<bool>("complex");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("text");
    // The tool tip: with the warranty's end while a window is open; none given, the same.
    QTest::addColumn<QString>("full");
    const QDate sold(2025, 6, 15);
    // From 24 December: 7 days to the month's end, 151 for January to May and 15 in June make 173.
    QTest::newRow("running") << sold << 24 << false << QDate(2026, 12, 24) << u"до 15.06.2027 (ещё 173 дн.)"_s
                             << QString();
    // The end date itself is still covered; the warranty has expired from the next day on.
    QTest::newRow("last day covered") << sold << 24 << false << QDate(2027, 6, 15)
                                      << u"до 15.06.2027 (последний день)"_s << QString();
    QTest::newRow("the day after") << sold << 24 << false << QDate(2027, 6, 16) << u"истекла 15.06.2027"_s << QString();
    QTest::newRow("long expired") << QDate(2005, 6, 15) << 12 << false << QDate(2026, 12, 24) << u"истекла 15.06.2006"_s
                                  << QString();
    // The period ends on the shortened date, 28 February, so 1 March is already outside it.
    QTest::newRow("leap day sale, last day")
        << QDate(2024, 2, 29) << 12 << false << QDate(2025, 2, 28) << u"до 28.02.2025 (последний день)"_s << QString();
    QTest::newRow("leap day sale, day after")
        << QDate(2024, 2, 29) << 12 << false << QDate(2025, 3, 1) << u"истекла 28.02.2025"_s << QString();
    // Complex goods: fifteen days after the day of sale, that day not counted.
    QTest::newRow("return, day of sale") << QDate(2026, 12, 24) << 12 << true << QDate(2026, 12, 24)
                                         << u"возврат ещё 15 дн."_s
                                         << u"возврат ещё 15 дн.; до 24.12.2027 (ещё 365 дн.)"_s;
    // 18 December and 15 days is 2 January, nine days after the 24th.
    QTest::newRow("return, nine days left")
        << QDate(2026, 12, 18) << 12 << true << QDate(2026, 12, 24) << u"возврат ещё 9 дн."_s
        << u"возврат ещё 9 дн.; до 18.12.2027 (ещё 359 дн.)"_s;
    // 9 December and 15 days is the 24th itself: no days remain, but the window is open until the
    // day is over.
    QTest::newRow("return, its last day")
        << QDate(2026, 12, 9) << 12 << true << QDate(2026, 12, 24) << u"возврат ещё сегодня"_s
        << u"возврат ещё сегодня; до 09.12.2027 (ещё 350 дн.)"_s;
    // The window closed on the 23rd, so the warranty's end takes its place in the short text and
    // the tool tip adds nothing.
    QTest::newRow("return, closed") << QDate(2026, 12, 8) << 12 << true << QDate(2026, 12, 24)
                                    << u"до 08.12.2027 (ещё 349 дн.)"_s << QString();
    // Other goods: fourteen days for an exchange.
    QTest::newRow("exchange, day of sale")
        << QDate(2026, 12, 24) << 12 << false << QDate(2026, 12, 24) << u"обмен ещё 14 дн."_s
        << u"обмен ещё 14 дн.; до 24.12.2027 (ещё 365 дн.)"_s;
    // 10 December and 14 days is the 24th, the last day for an exchange.
    QTest::newRow("exchange, its last day")
        << QDate(2026, 12, 10) << 12 << false << QDate(2026, 12, 24) << u"обмен ещё сегодня"_s
        << u"обмен ещё сегодня; до 10.12.2027 (ещё 351 дн.)"_s;
    // Sold on the 9th, these goods are a day too late, while complex ones sold that day can still
    // be returned.
    QTest::newRow("exchange, closed") << QDate(2026, 12, 9) << 12 << false << QDate(2026, 12, 24)
                                      << u"до 09.12.2027 (ещё 350 дн.)"_s << QString();
    // 2024 has a 29 February, so 15 days from the 20th reach 6 March, one day after today.
    QTest::newRow("window across February")
        << QDate(2024, 2, 20) << 12 << true << QDate(2024, 3, 5) << u"возврат ещё 1 дн."_s
        << u"возврат ещё 1 дн.; до 20.02.2025 (ещё 352 дн.)"_s;
    // Counting to the window's end alone would give 32 days left, so the day of sale has to be
    // checked as well.
    QTest::newRow("sale dated after today opens no window")
        << QDate(2027, 1, 10) << 12 << true << QDate(2026, 12, 24) << u"до 10.01.2028 (ещё 382 дн.)"_s << QString();
    QTest::newRow("no sale date") << QDate() << 12 << false << QDate(2026, 12, 24) << u"без даты"_s << QString();
}

void TestWarrantyRules::status()
{
    QFETCH(QDate, sold);
    QFETCH(int, months);
    QFETCH(bool, complex);
    QFETCH(QDate, today);
    QFETCH(QString, text);
    QFETCH(QString, full);
    const Warranty::Status status = Warranty::statusOf(sold, {months, complex}, today);
    QCOMPARE(Warranty::statusText(status), text);
    // An empty column stands for "the same as the short text", so rows without an open window
    // needn't repeat it.
    QCOMPARE(Warranty::fullStatusText(status), full.isEmpty() ? text : full);
}

void TestWarrantyRules::cardDate_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("text");
    // Month 5 is June, as months count from 0: sold on 15.06.2025, covered for 12 months.
    QTest::newRow("as stored, 0-based month") << u"15"_s << 5 << u"2025"_s << u"до 15.06.2026 (ещё 173 дн.)"_s;
    QTest::newRow("blanks around") << u" 15 "_s << 5 << u"2025 "_s << u"до 15.06.2026 (ещё 173 дн.)"_s;
    // Month 1 is February. A sale date that doesn't exist counts as none; it is not moved to the
    // month's last day as a period's end is.
    QTest::newRow("31 February") << u"31"_s << 1 << u"2025"_s << u"без даты"_s;
    // 11 is December, so 12 is the first number past the range.
    QTest::newRow("month out of range") << u"15"_s << 12 << u"2025"_s << u"без даты"_s;
    QTest::newRow("no day") << QString() << 5 << u"2025"_s << u"без даты"_s;
    // The year has a letter O in place of the zero; it is refused whole, not read up to the
    // letter.
    QTest::newRow("letters in the year") << u"15"_s << 5 << u"2O25"_s << u"без даты"_s;
}

void TestWarrantyRules::cardDate()
{
    QFETCH(QString, day);
    QFETCH(int, month);
    QFETCH(QString, year);
    QFETCH(QString, text);
    // The goods are not complex and the sale is half a year back, so the exchange window is closed
    // and the text depends on the date parts alone.
    QCOMPARE(Warranty::statusText(Warranty::statusOf(day, month, year, {12, false}, QDate(2025, 12, 24))), text);
}

QTEST_GUILESS_MAIN(TestWarrantyRules)
#include "test_warranty_rules.moc"
