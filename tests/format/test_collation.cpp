/*
 * Tests the text order behind Collation from several sides. Tables of hand-picked pairs and lists
 * fix what the order must be; randomly made names then check that the byte keys, the leading
 * weights and the comparison of texts cut in two give the same answer as the direct comparison.
 * The last test sets that order against Qt's own Russian collator where it behaves as ICU's does.
 * The random tests seed their own generators, so no test depends on another having run first.
 */
#include "collation.h"
#include "cp1251.h"

#include <QCollator>
#include <QLocale>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// Reduces a comparison result to -1, 0 or 1, so that results of different magnitude can be matched
// with each other and with the tables, and negated for the swapped pair.
int sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Orders two keys as plain bytes: the first differing byte decides, and if one key is the
// beginning of the other, the shorter comes first. With keys of 2 and 3 bytes that share the first
// 2, memcmp gives 0 and the sizes give -1.
int keyCompare(const QByteArray& a, const QByteArray& b)
{
    // Only the common length may be read; memcmp takes the bytes as unsigned, so values from 0x80
    // up sort above the rest.
    const int c = std::memcmp(a.constData(), b.constData(), static_cast<size_t>(std::min(a.size(), b.size())));
    if (c != 0)
        return sign(c);
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Names made of what cards hold: Russian letters in both cases with Ё, the other Cyrillic
// letters of the code page, Latin, digits, blanks, hyphens, punctuation, the characters
// the order passes over, and some from outside the code page (ß weighs as SS).
QString randomName(std::mt19937& gen)
{
    static const QString pool = u"АаБбЕеЁёЖжИиЙйКкОоЯяЃѓҐґЇїІіЎўЄє"
                                u"AaBbSsZzµßäö0129  -–,.|№\t\u00AD\u0001"_s;
    // Both bounds are inclusive: empty names are among those made, and the index below must stop
    // at size - 1.
    std::uniform_int_distribution<int> length(0, 20);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(pool.size()) - 1);
    QString s;
    for (int n = length(gen); n > 0; --n)
        s += pool[pick(gen)];
    return s;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name without that ending, which then runs once per row.
class TestCollation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pair_data();
    void pair();
    void list_data();
    void list();
    void keyOrderIsCompareOrder();
    void orderIsTotal();
    void piecesCompareAsJoined();
    void ignoringCase_data();
    void ignoringCase();
    void startsWith_data();
    void startsWith();
    void agreesWithIcuRussian();
};

// Each row gives one direction only, since pair() also checks the swapped texts. Most rows place
// one rule at the first difference and let later characters point the other way or match.
void TestCollation::pair_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected"); // sign of compare(a, b)

    QTest::newRow("Ё after Е when all else is equal") << u"Елка"_s << u"Ёлка"_s << -1;
    // Ё counts as Е at first, so the fourth letters decide, а before и. Only when the letters all
    // match, as in the row above, does Ё itself put a text later.
    QTest::newRow("Ё as Е before the letters") << u"Ёлка"_s << u"Елкин"_s << -1;
    QTest::newRow("Ё outranks case") << u"Еж"_s << u"ёж"_s << -1;
    QTest::newRow("Й its own letter") << u"Иц"_s << u"Йа"_s << -1;
    QTest::newRow("Я last of Russian") << u"Эра"_s << u"Я"_s << -1;
    QTest::newRow("case ignored") << u"иванов"_s << u"Иванова"_s << -1;
    QTest::newRow("capital first on a tie") << u"Еж"_s << u"еж"_s << -1;
    QTest::newRow("capital at the first difference") << u"ЕЖ"_s << u"Еж"_s << -1;
    QTest::newRow("Latin capital first") << u"Ivanov"_s << u"ivanov"_s << -1;
    QTest::newRow("identical") << u"Иванов Иван"_s << u"Иванов Иван"_s << 0;
    QTest::newRow("shorter first") << u"Иванов"_s << u"Иванов Петр"_s << -1;
    QTest::newRow("blank before hyphen") << u"Иванов Петр"_s << u"Иванов-Петров"_s << -1;
    QTest::newRow("hyphen before letters") << u"Иванов-Петров"_s << u"Иванова"_s << -1;
    QTest::newRow("hyphen before dash") << u"а-б"_s << u"а–б"_s << -1;
    // The eighth character decides, blank against И, so the numbers 5 and 3 at the end are never
    // weighed.
    QTest::newRow("blank before letters") << u"Иванов  | 5"_s << u"Иванов Иван| 3"_s << -1;
    QTest::newRow("tab before blank") << u"а\tб"_s << u"а б"_s << -1;
    QTest::newRow("no-break space after blank") << u"а б"_s << u"а\u00A0б"_s << -1;
    // Together with the row above: a no-break space loses a tie to a plain blank, yet it still
    // stands before the hyphen, where a blank stands.
    QTest::newRow("no-break space as blank") << u"а\u00A0б"_s << u"а-б"_s << -1;
    QTest::newRow("soft hyphen passed over") << u"Ива\u00ADнов"_s << u"Иванова"_s << -1;
    // Without the soft hyphen the texts are the same, but they are not identical, so the full
    // comparison must still pick an order and not return 0.
    QTest::newRow("soft hyphen last word") << u"Ива\u00ADнов"_s << u"Иванов"_s << -1;
    QTest::newRow("empty first") << QString() << u" "_s << -1;
    QTest::newRow("empty equals empty") << QString() << QString() << 0;
    QTest::newRow("empty before digits") << QString() << u"0"_s << -1;
    // Digits are compared one at a time: 1 comes before 2, so 10 stands before 2.
    QTest::newRow("digits one by one") << u"Иванов| 10"_s << u"Иванов| 2"_s << -1;
    QTest::newRow("digit runs are not numbers") << u"10"_s << u"9"_s << -1;
    QTest::newRow("punctuation before digits") << u"№5"_s << u"0"_s << -1;
    QTest::newRow("bar after hyphen") << u"Ав-"_s << u"Ав|"_s << -1;
    QTest::newRow("digits before letters") << u"9"_s << u"А"_s << -1;
    QTest::newRow("digits before Latin") << u"9"_s << u"a"_s << -1;
    QTest::newRow("Cyrillic before Latin") << u"Яшин"_s << u"Adams"_s << -1;
    QTest::newRow("Latin order") << u"Nova"_s << u"Nz"_s << -1;
    QTest::newRow("Ґ as Г") << u"Ґа"_s << u"Гб"_s << -1;
    QTest::newRow("Ї as І") << u"Їа"_s << u"Іб"_s << -1;
    QTest::newRow("І after И") << u"Ия"_s << u"Іа"_s << -1;
    QTest::newRow("Є after Е") << u"Ея"_s << u"Єа"_s << -1;
    QTest::newRow("outside the code page last") << u"µ"_s << u"ä"_s << -1;
    // By bare code Ä (U+00C4) would come before ä (U+00E4); with case set aside the letters tie,
    // and b before c decides.
    QTest::newRow("outside the code page, case ignored") << u"äb"_s << u"Äc"_s << -1;
    QTest::newRow("outside the code page, by code") << u"äb"_s << u"öa"_s << -1;
    QTest::newRow("ß as SS") << u"Strasse"_s << u"Straße"_s << -1;
    // With the row above this pins Straße between two neighbours: it ties with Strasse on letters
    // and follows it, and it is shorter than Strasser.
    QTest::newRow("ß as SS, then letters") << u"Straße"_s << u"Strasser"_s << -1;
}

// Checks a row three ways: directly, with the texts swapped, which must flip the sign and leave 0
// as it is, and through the sort keys.
void TestCollation::pair()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(sign(Collation::compare(a, b)), expected);
    QCOMPARE(sign(Collation::compare(b, a)), -expected);
    QCOMPARE(keyCompare(Collation::sortKey(a), Collation::sortKey(b)), expected);
}

void TestCollation::list_data()
{
    QTest::addColumn<QStringList>("sorted");

    QTest::newRow("buyers") << QStringList {u""_s,        u"10 лет"_s,      u"9 мая"_s,         u"Андреев"_s,
                                            u"андреев"_s, u"Елкин"_s,       u"Ёлкин"_s,         u"ёлкин"_s,
                                            u"Елкина"_s,  u"Иванов Петр"_s, u"Иванов-Петров"_s, u"Иванова"_s,
                                            u"Йоффе"_s,   u"Яшин"_s,        u"Adams"_s,         u"adams"_s};
    QTest::newRow("entries of one name by row text")
        << QStringList {u"Иванов  | 1"_s, u"Иванов  | 10"_s, u"Иванов  | 2"_s, u"Иванов Иван | 0"_s};
    QTest::newRow("goods") << QStringList {u"Блок питания"_s, u"Блок-питания"_s, u"блокнот"_s,   u"Ёлка"_s,
                                           u"Пылесос"_s,      u"пылесос"_s,      u"Телевизор"_s, u"DVD-плеер"_s};
}

// Shuffles the expected list and sorts it back. std::sort does not keep the order of equal
// elements, so the entries of a row must all be told apart by compare(), or the result could
// differ from the table.
void TestCollation::list()
{
    QFETCH(QStringList, sorted);
    QStringList shuffled = sorted;
    // Kept outside the loop so that each round goes on with the generator's state instead of
    // repeating one shuffle.
    std::mt19937 gen(7);
    for (int round = 0; round < 5; ++round) {
        std::shuffle(shuffled.begin(), shuffled.end(), gen);
        std::sort(shuffled.begin(), shuffled.end(),
                  [](const QString& a, const QString& b) { return Collation::compare(a, b) < 0; });
        QCOMPARE(shuffled, sorted);
    }
}

// Makes a key once per name, then draws pairs and holds both the key order and the leading weights
// to the direct comparison. A name may be drawn against itself, which must give 0.
void TestCollation::keyOrderIsCompareOrder()
{
    std::mt19937 gen(20060302);
    std::vector<QString> names(3000);
    for (QString& n : names)
        n = randomName(gen);
    std::vector<QByteArray> keys;
    keys.reserve(names.size());
    for (const QString& n : names)
        keys.push_back(Collation::sortKey(n));
    std::uniform_int_distribution<size_t> pick(0, names.size() - 1);
    for (int i = 0; i < 200000; ++i) {
        const size_t a = pick(gen);
        const size_t b = pick(gen);
        const int direct = sign(Collation::compare(names[a], names[b]));
        if (keyCompare(keys[a], keys[b]) != direct)
            QFAIL(qPrintable(u"«%1» and «%2»: the key order is not the compare order"_s.arg(names[a], names[b])));
        const Collation::Lead leadA = Collation::leadingWeights(names[a], QStringView());
        const Collation::Lead leadB = Collation::leadingWeights(names[b], QStringView());
        // Equal leading weights leave a pair undecided and are accepted whatever compare() says;
        // unequal ones must already give the final order.
        if (leadA != leadB && (leadA < leadB ? -1 : 1) != direct)
            QFAIL(qPrintable(u"«%1» and «%2»: the leading weights disagree"_s.arg(names[a], names[b])));
    }
}

// Sorted once, the list must be in order under every pair, and only identical texts tie.
void TestCollation::orderIsTotal()
{
    std::mt19937 gen(42);
    std::vector<QString> names(3000);
    for (QString& n : names)
        n = randomName(gen);
    // std::sort needs a consistent strict order from this predicate; the pairs drawn below then
    // also test names that the sort may never have compared directly.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return Collation::compare(a, b) < 0; });
    std::uniform_int_distribution<size_t> pick(0, names.size() - 1);
    for (int i = 0; i < 200000; ++i) {
        size_t a = pick(gen);
        size_t b = pick(gen);
        // With a at the lower index, compare() may give only a negative result or 0.
        if (a > b)
            std::swap(a, b);
        const int c = Collation::compare(names[a], names[b]);
        // Three conditions in turn: the pair is not reversed, 0 comes exactly for identical texts,
        // and swapping the texts flips the sign. Ties do occur: about one name in 21 is empty, and
        // an index may be drawn twice.
        if (c > 0 || (c == 0) != (names[a] == names[b]) || sign(Collation::compare(names[b], names[a])) != -sign(c))
            QFAIL(qPrintable(u"«%1» and «%2» out of order"_s.arg(names[a], names[b])));
    }
}

// Cuts each text at a random place and compares the pieces; where the cut falls must not change
// the result.
void TestCollation::piecesCompareAsJoined()
{
    std::mt19937 gen(5);
    for (int i = 0; i < 20000; ++i) {
        const QString a = randomName(gen);
        const QString b = randomName(gen);
        // The + 1 lets the cut fall at either end, leaving one piece empty, and avoids a division
        // by zero for an empty name. A text of 3 characters is cut at 0, 1, 2 or 3.
        const auto cutA = static_cast<qsizetype>(gen() % static_cast<unsigned>(a.size() + 1));
        const auto cutB = static_cast<qsizetype>(gen() % static_cast<unsigned>(b.size() + 1));
        const QStringView va(a);
        const QStringView vb(b);
        const int joined = sign(Collation::compare(a, b));
        const int pieces = sign(Collation::compare(va.first(cutA), va.sliced(cutA), vb.first(cutB), vb.sliced(cutB)));
        if (joined != pieces)
            QFAIL(qPrintable(u"«%1» and «%2» cut at %3 and %4"_s.arg(a, b).arg(cutA).arg(cutB)));
    }
}

void TestCollation::ignoringCase_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");

    QTest::newRow("case only") << u"Утюг"_s << u"УТЮГ"_s << 0;
    QTest::newRow("Latin case only") << u"dvd"_s << u"DVD"_s << 0;
    QTest::newRow("Ё still after Е") << u"Елка"_s << u"ёлка"_s << -1;
    // Compares equal to an empty text here, while the full comparison is held elsewhere to return
    // 0 only for identical texts.
    QTest::newRow("a control character weighs nothing") << QString() << u"\u0098"_s << 0;
    QTest::newRow("no-break space as blank") << u"а б"_s << u"а\u00A0б"_s << 0;
    QTest::newRow("letters still count") << u"Утюг"_s << u"утюги"_s << -1;
}

void TestCollation::ignoringCase()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(sign(Collation::compareIgnoringCase(a, b)), expected);
    QCOMPARE(sign(Collation::compareIgnoringCase(b, a)), -expected);
    // A difference found with case ignored must stand in the full comparison too. A 0 says nothing
    // about it: Утюг and УТЮГ tie here but not there.
    if (expected != 0)
        QCOMPARE(sign(Collation::compare(a, b)), expected);
}

// An expected 0 means that the text begins with the given start; otherwise the sign tells on which
// side of such texts it lies. Ива runs out before Иван does, so it lies before.
void TestCollation::startsWith_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("expected");

    QTest::newRow("same") << u"Иванов"_s << u"Иванов"_s << 0;
    QTest::newRow("prefix, other case") << u"Иванов Иван"_s << u"иВАН"_s << 0;
    QTest::newRow("Ё typed as Е") << u"Ёлкин"_s << u"елк"_s << 0;
    QTest::newRow("Е typed as Ё") << u"Елкин"_s << u"Ёлк"_s << 0;
    QTest::newRow("empty start") << u"Иванов"_s << QString() << 0;
    QTest::newRow("text too short") << u"Ива"_s << u"Иван"_s << -1;
    QTest::newRow("text after") << u"Иванов"_s << u"Иб"_s << 1;
    QTest::newRow("text before") << u"Иванов"_s << u"Ий"_s << -1;
}

void TestCollation::startsWith()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(int, expected);
    QCOMPARE(sign(Collation::compareStart(text, QStringView(), start)), expected);
    const QStringView v(text);
    // The cut after two characters falls inside several of the starts, such as елк, so a match has
    // to carry on across the pieces. It also requires each text in the table to have at least 2
    // characters.
    QCOMPARE(sign(Collation::compareStart(v.first(2), v.sliced(2), start)), expected);
}

// Where Qt's collator is ICU's, the order is the one tills have listed buyers in so far:
// every pair ICU tells apart (case ignored) comes in ICU's order. №, ™ and …, which ICU
// reads as No, TM and three full stops, are left out.
void TestCollation::agreesWithIcuRussian()
{
    QCollator icu {QLocale(QLocale::Russian, QLocale::Russia)};
    icu.setCaseSensitivity(Qt::CaseInsensitive);
    icu.setNumericMode(false);
    icu.setIgnorePunctuation(false);
    // Two probes of the collator in use: Cyrillic must come before Latin and a blank before a
    // hyphen. If either fails, the comparison below would mean nothing, so the test is skipped,
    // not failed.
    if (icu.compare(u"Яшин"_s, u"Adams"_s) > 0 || icu.compare(u"Иванов Петр"_s, u"Иванов-Петров"_s) > 0)
        QSKIP("this Qt's collator is not ICU's");
    QByteArray bytes;
    // The counter is an int because the loop has to reach 0x100, which a byte cannot hold.
    for (int b = 0x20; b < 0x100; ++b) {
        // Delete, the unassigned byte, the soft hyphen, №, ™ and the ellipsis.
        if (b != 0x7F && b != 0x98 && b != 0xAD && b != 0xB9 && b != 0x99 && b != 0x85)
            bytes += static_cast<char>(b);
    }
    const QString all = Cp1251::decode(bytes);
    std::mt19937 gen(11);
    std::uniform_int_distribution<int> length(1, 4);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(all.size()) - 1);
    const auto name = [&] {
        QString s;
        for (int n = length(gen); n > 0; --n)
            s += all[pick(gen)];
        return s;
    };
    for (int i = 0; i < 100000; ++i) {
        const QString a = name();
        const QString b = name();
        const int theirs = sign(icu.compare(a, b));
        // A tie from the collator is passed over, since compare() goes on to separate texts that
        // differ only in case.
        if (theirs != 0 && sign(Collation::compare(a, b)) != theirs)
            QFAIL(qPrintable(u"«%1» and «%2»: ICU says %3"_s.arg(a, b).arg(theirs)));
    }
}

// Supplies a main() that creates no application object. The moc output is included below because
// the Q_OBJECT class is defined in this source file itself.
QTEST_APPLESS_MAIN(TestCollation)
#include "test_collation.moc"
