/*
 * Checks that one typed letter is shown as its capital, while longer text, an empty string, a
 * digit and letters whose capital would not do come back as typed.
 */
#include "name_capital.h"

#include <QtTest>

using namespace Qt::Literals::StringLiterals;

class TestNameCapital : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void withCapital_data();
    void withCapital();
};

void TestNameCapital::withCapital_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    QTest::newRow("Cyrillic letter") << u"п"_s << u"П"_s;
    QTest::newRow("yo") << u"ё"_s << u"Ё"_s;
    QTest::newRow("Latin letter") << u"i"_s << u"I"_s;
    QTest::newRow("capital already") << u"П"_s << u"П"_s;
    QTest::newRow("two letters stay") << u"пе"_s << u"пе"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("digit") << u"7"_s << u"7"_s;
    // Capitals the card file could not hold: Greek Mu, and "SS" is two characters.
    QTest::newRow("micro sign") << u"µ"_s << u"µ"_s;
    QTest::newRow("sharp s") << u"ß"_s << u"ß"_s;
}

void TestNameCapital::withCapital()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // The leading :: picks the free function; a plain withCapital would find this test slot, which
    // takes no arguments.
    QCOMPARE(::withCapital(typed), shown);
}

QTEST_APPLESS_MAIN(TestNameCapital)
#include "test_name_capital.moc"
