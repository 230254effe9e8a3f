/*
 * Tests how cards stored as Windows-1251 text files become a searchable index, and how that index
 * stays in step with the list of buyers. Fixture tests copy four cards into a temporary folder,
 * load them through IndexLoader into a Shop, query Shop::search and compare the hits as short
 * texts. Other tests build a SearchIndex by hand: cards go into a Part, the Part is moved into the
 * index, and its rows count in the order the cards were added. Search rows and buyer rows share
 * their numbers, so describe() can turn a hit into a file name. The write tests need a loader that
 * stays alive and has finished once before they save.
 */
#include "buyer_index_oracle.h"
#include "card_format.h"
#include "card_scan.h"
#include "cp1251.h"
#include "index_loader.h"
#include "search_index.h"
#include "search_keys.h"
#include "shop.h"
#include "test_data.h"
#include "test_files.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The cards are copied by these names, not by listing the folder, so a fixture card added on disk
// must be added here too. Several tests also count on exactly four.
const QStringList kFixtureCards {u"00000001.dat"_s, u"00000002.dat"_s, u"00000003.dat"_s, u"00000004.dat"_s};

// A program folder holding a copy of the search fixture's Baza.
struct FixtureFolder
{
    // QTemporaryDir deletes the folder when it is destroyed, so this object has to outlive
    // whatever still reads or writes the cards.
    QTemporaryDir dir;
    FixtureFolder()
    {
        // The folder has to exist before the first card is written, since creating a file does not
        // create its parent folders.
        QDir().mkpath(baza());
        for (const QString& name : kFixtureCards)
            writeBytesOrDie(baza() + name, testData(u"search/Baza/"_s + name));
    }
    // The slash at the end matters: baza() and the Shop's appDir are used as prefixes that further
    // path text is added to.
    QString appDir() const { return dir.path() + u'/'; }
    QString baza() const { return appDir() + u"Baza/"_s; }
};

// With no default in the switch, a compiler that warns about unhandled enum values can point here
// when a kind is added. A value outside the enum gives an empty string.
QString kindName(SearchIndex::Kind k)
{
    switch (k) {
    case SearchIndex::Kind::Serial:
        return u"serial"_s;
    case SearchIndex::Kind::Phone:
        return u"phone"_s;
    case SearchIndex::Kind::Name:
        return u"name"_s;
    case SearchIndex::Kind::Goods:
        return u"goods"_s;
    }
    return {};
}

// "00000001.dat 0 1 serial", with " exact" and " other" where they apply; rows by file
// name, since rows follow the folder's own listing order.
QStringList describe(const Shop& d, const SearchIndex::Found& found)
{
    QStringList out;
    for (const SearchIndex::Hit& h : found.hits) {
        // A hit holds row numbers only, so the buyer list must have the same numbering as the
        // index searched. Purchase and item are -1 where there is none: "00000003.dat -1 -1 phone"
        // is a buyer without purchases.
        QString s = d.buyers.row(h.row).fileName + u' ' + QString::number(h.purchase) + u' ' + QString::number(h.item) +
            u' ' + kindName(h.kind);
        if (h.exactSerial)
            s += u" exact"_s;
        if (h.otherLayout)
            s += u" other"_s;
        out << s;
    }
    return out;
}

// Reads the card from disk, not from the index, so changes made only in memory do not show in the
// result.
CardData cardOf(const Shop& d, const QString& fileName)
{
    return CardFile::decode(readBytes(d.cardPath(fileName)));
}

// Loads the Shop once and drops the loader on return. A test that saves through the card store and
// expects the index to follow needs LoadedFixture, whose loader lives on.
void loadNow(Shop& d)
{
    IndexLoader loader(d);
    loader.start();
    loader.wait();
}

// The fixture cards read as the program reads them at start-up; the loader stays, so the
// card store's writes reach the index.
struct LoadedFixture
{
    // The order of the members counts. The loader is built from d, and members are destroyed in
    // reverse, so the loader goes first, then the Shop, then the folder they read.
    FixtureFolder folder;
    Shop d;
    IndexLoader loader {d};
    LoadedFixture()
    {
        // The folder is set before start(), since the loader was built while appDir was still
        // empty.
        d.appDir = folder.appDir();
        loader.start();
        loader.wait();
    }
};

} // namespace

// Qt Test runs each private slot as a test, in the order declared here. A slot ending in _data is
// no test of its own: it fills the table whose rows the slot of the same name then runs through,
// one run per row.
class TestSearchIndex : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keys_data();
    void keys();
    void find_data();
    void find();
    void phoneInAnyWrittenForm_data();
    void phoneInAnyWrittenForm();
    void lookAlikeLettersFold_data();
    void lookAlikeLettersFold();
    void limitKeepsTheBest();
    void bigIndexSearchedInPiecesRanksAsOne();
    void lineShowsWhatTheClerkReads();
    void forEachPurchaseInRowAndFileOrder();
    void longBuyerLineKeptWhole();
    void purchasesReadAsOpeningReadsThem_data();
    void purchasesReadAsOpeningReadsThem();
    void buildMatchesBuyerIndexRebuild_data();
    void buildMatchesBuyerIndexRebuild();
    void emptyOrMissingFolder();
    void saveUpdatesBothIndexes();
    void appendedPurchaseIsFound();
    void deletedPurchaseIsGone();
    void newCardGetsARow();
    void preparedCardIsFoundAsASetOne();
    void goodsNamedLikeADayOrYear_data();
    void goodsNamedLikeADayOrYear();
    void writeDuringRebuildSurvivesTheSwap_data();
    void writeDuringRebuildSurvivesTheSwap();
};

void TestSearchIndex::keys_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    // Separators go, small letters become capitals and the Cyrillic а becomes a Latin A:
    // "sn-123/а" gives SN123A.
    QTest::newRow("serial separators and case") << u"serial"_s << u"sn-123/а"_s << u"SN123A"_s;
    QTest::newRow("serial blanks and dots") << u"serial"_s << u" wm 500.1 "_s << u"WM5001"_s;
    QTest::newRow("serial look-alikes") << u"serial"_s << u"АВЕКМНОРСТХ"_s << u"ABEKMHOPCTX"_s;
    // Ж has no Latin twin, so it is only raised to a capital and stays Cyrillic.
    QTest::newRow("serial other Cyrillic stays") << u"serial"_s << u"жё-1"_s << u"ЖE1"_s;
    // These four rows fix when a leading 8 turns into 7: with 11 digits it does, with 5 or 10
    // digits the number is left as typed.
    QTest::newRow("phone 8 is +7") << u"phone"_s << u"8 (912) 123-45-67"_s << u"79121234567"_s;
    QTest::newRow("phone +7") << u"phone"_s << u"+7 912 123 45 67"_s << u"79121234567"_s;
    QTest::newRow("phone short 8 stays") << u"phone"_s << u"8-12-34"_s << u"81234"_s;
    QTest::newRow("phone 8 at 10 digits stays") << u"phone"_s << u"8912123456"_s << u"8912123456"_s;
    // The key has one blank before each word, the first included, and the hyphen and the double
    // blank count as one separator. The blank is what tells the start of a word from its inside.
    QTest::newRow("words yo and case") << u"words"_s << u"Семёнова  Алёна-Мария"_s << u" СЕМЕНОВА АЛЕНА МАРИЯ"_s;
    // Letters are swapped by their place on the keyboard: ы and т sit on the keys of s and n.
    // Digits are the same in both layouts and stay.
    QTest::newRow("layout ru to en") << u"layout"_s << u"ыт123"_s << u"sn123"_s;
    QTest::newRow("layout en to ru") << u"layout"_s << u"ghjd"_s << u"пров"_s;
    // The comma and dot keys carry б and ю in the Russian layout, so punctuation has to be
    // switched as well as letters.
    QTest::newRow("layout capitals and keys") << u"layout"_s << u"Ntktdbpjh,."_s << u"Телевизорбю"_s;
}

void TestSearchIndex::keys()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, key);
    // The last branch takes whatever is not named above it, so a misspelt kind in the table would
    // be checked as a layout switch.
    if (kind == u"serial"_s)
        QCOMPARE(SearchKeys::serialKey(text), key);
    else if (kind == u"phone"_s)
        QCOMPARE(SearchKeys::phoneKey(text), key);
    else if (kind == u"words"_s)
        QCOMPARE(SearchKeys::wordsKey(text), key);
    else
        QCOMPARE(SearchKeys::switchLayout(text), key);
}

// Each expected list fixes the order as well as the hits. Exact serials lead, then other serials,
// then phones; within equals the newer purchase comes first.
void TestSearchIndex::find_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("serial typed loosely, Cyrillic а")
        << u"sn-123/а"_s << QStringList {u"00000001.dat 0 0 serial exact"_s};
    // SN123 is the whole serial of card 4 but only the beginning of SN1234 on card 2 and of SN123A
    // on card 1, so card 4 leads and the other two follow by date.
    QTest::newRow("exact serial first, then newest")
        << u"SN123"_s
        << QStringList {u"00000004.dat 0 0 serial exact"_s, u"00000002.dat 1 1 serial"_s, u"00000001.dat 0 0 serial"_s};
    // The same three hits as for SN123, reached by switching ыт123 to sn123. The mark lets a
    // caller tell that the typed text itself was not what matched.
    QTest::newRow("wrong layout, marked")
        << u"ыт123"_s
        << QStringList {u"00000004.dat 0 0 serial exact other"_s, u"00000002.dat 1 1 serial other"_s,
                        u"00000001.dat 0 0 serial other"_s};
    QTest::newRow("stored serial with Cyrillic look-alikes")
        << u"ab777k"_s << QStringList {u"00000002.dat 0 0 serial exact"_s};
    QTest::newRow("Cyrillic query for Latin serial") << u"Р17"_s << QStringList {u"00000001.dat 0 1 serial exact"_s};
    QTest::newRow("serial before phone") << u"777"_s
                                         << QStringList {u"00000002.dat 0 0 serial"_s, u"00000004.dat 0 0 phone"_s};
    // The keys rows leave an 8 alone in short numbers, so find() itself has to let a typed 8 stand
    // for +7 in the beginning of a number.
    QTest::newRow("phone with 8 finds +7, newest first")
        << u"8 912 76"_s
        << QStringList {u"00000002.dat 1 0 phone"_s, u"00000002.dat 1 1 phone"_s, u"00000002.dat 0 0 phone"_s};
    // A phone belongs to the buyer, so it brings up every item of all that buyer's purchases. A
    // purchase without items is still one hit, with item -1, as "00000001.dat 1 -1" shows.
    QTest::newRow("8 and +7 numbers together, newest first")
        << u"8912"_s
        << QStringList {u"00000002.dat 1 0 phone"_s, u"00000002.dat 1 1 phone"_s, u"00000001.dat 1 -1 phone"_s,
                        u"00000001.dat 0 0 phone"_s, u"00000001.dat 0 1 phone"_s, u"00000002.dat 0 0 phone"_s};
    QTest::newRow("phone digits anywhere")
        << u"(912) 123"_s
        << QStringList {u"00000001.dat 1 -1 phone"_s, u"00000001.dat 0 0 phone"_s, u"00000001.dat 0 1 phone"_s};
    QTest::newRow("whole number +7 against 8")
        << u"+7 912 123-45-67"_s
        << QStringList {u"00000001.dat 1 -1 phone"_s, u"00000001.dat 0 0 phone"_s, u"00000001.dat 0 1 phone"_s};
    QTest::newRow("work phone, buyer without purchases is one row")
        << u"555 1"_s << QStringList {u"00000003.dat -1 -1 phone"_s};
    // Card 3 has 555 in its phone and is found by those three digits in another test, yet two of
    // them find nothing.
    QTest::newRow("two digits are no phone") << u"55"_s << QStringList {};
    // Every typed word must start some word of the name, in either order: "пет ив" finds the
    // surname Петров and also Иванов Пётр, where the words come the other way round.
    QTest::newRow("name words start words, Ё as Е")
        << u"пет ив"_s
        << QStringList {u"00000001.dat 1 -1 name"_s, u"00000001.dat 0 0 name"_s, u"00000001.dat 0 1 name"_s,
                        u"00000003.dat -1 -1 name"_s};
    QTest::newRow("name with Ё typed as Е")
        << u"семенова ален"_s
        << QStringList {u"00000002.dat 1 0 name"_s, u"00000002.dat 1 1 name"_s, u"00000002.dat 0 0 name"_s};
    QTest::newRow("name with Latin look-alikes inside")
        << u"Пeтpов"_s
        << QStringList {u"00000001.dat 1 -1 name"_s, u"00000001.dat 0 0 name"_s, u"00000001.dat 0 1 name"_s,
                        u"00000002.dat 1 0 name"_s,  u"00000002.dat 1 1 name"_s, u"00000002.dat 0 0 name"_s,
                        u"00000004.dat 0 0 name"_s};
    // The place of the word in the name outranks the date: Пётр on card 3, a first name without
    // any purchase, comes before Петровна on card 2, a patronymic with purchases.
    QTest::newRow("surnames, then first names, then patronymics, newest first in each")
        << u"петр"_s
        << QStringList {u"00000001.dat 1 -1 name"_s,  u"00000001.dat 0 0 name"_s, u"00000001.dat 0 1 name"_s,
                        u"00000003.dat -1 -1 name"_s, u"00000002.dat 1 0 name"_s, u"00000002.dat 1 1 name"_s,
                        u"00000002.dat 0 0 name"_s,   u"00000004.dat 0 0 name"_s};
    QTest::newRow("name word inside is no match") << u"етров"_s << QStringList {};
    // A match in the goods name belongs to the whole purchase and lists each of its items. In the
    // next row, a word found only in an item's name lists that item alone.
    QTest::newRow("goods name gives every item")
        << u"стир маш"_s << QStringList {u"00000002.dat 1 0 goods"_s, u"00000002.dat 1 1 goods"_s};
    QTest::newRow("item name gives its item") << u"пульт"_s << QStringList {u"00000001.dat 0 1 goods"_s};
    QTest::newRow("goods without items") << u"утю"_s << QStringList {u"00000001.dat 1 -1 goods"_s};
    // Switching gives телев, which starts the goods name, so both items of the purchase are
    // listed.
    QTest::newRow("goods in the wrong layout")
        << u"ntktd"_s << QStringList {u"00000001.dat 0 0 goods other"_s, u"00000001.dat 0 1 goods other"_s};
    QTest::newRow("nothing") << u"zzzz"_s << QStringList {};
    // A query with nothing left to look for gives no hits instead of all cards.
    QTest::newRow("blank query") << u"  "_s << QStringList {};
    // Cards are stored in Windows-1251, which has no such character, so no card can hold it.
    QTest::newRow("not Windows-1251") << u"✓"_s << QStringList {};
}

void TestSearchIndex::find()
{
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    LoadedFixture fixture;
    Shop& d = fixture.d;
    // Checked first, so that a card that failed to load shows up here and not as a puzzling
    // difference in hits.
    QCOMPARE(d.search.cardCount(), 4);
    const SearchIndex::Found found = d.search.find(query, 500);
    QCOMPARE(describe(d, found), expected);
    // The limit of 500 is far above the longest expected list, so the total and the number of hits
    // must agree.
    QCOMPARE(found.total, expected.size());
}

namespace {

// An index of cards given as surname, serial and home phone, each with one purchase.
SearchIndex indexOf(const std::vector<std::array<QString, 3>>& cards)
{
    SearchIndex index;
    SearchIndex::Part part;
    // Lines go in file order: five for the buyer, three more for the card block, then day, month,
    // year, goods, sum, the number of item lines and those lines. " 2 " counts lines, not items:
    // one name and one serial.
    for (const auto& [surname, serial, phone] : cards)
        part.addCardBytes(cp1251Lines({surname, u"Имя"_s, u""_s, phone, u""_s, u"1"_s, u" 0 "_s, u"1970"_s, u"1"_s,
                                       u" 0 "_s, u"2006"_s, u"Утюг"_s, u"100"_s, u" 2 "_s, u"Утюг"_s, serial}));
    index.append(std::move(part));
    return index;
}

// The rows count in the order the cards were given to indexOf(), so row 0 is the first one.
QList<int> rowsOf(const SearchIndex::Found& found)
{
    QList<int> out;
    for (const SearchIndex::Hit& h : found.hits)
        out << h.row;
    return out;
}

} // namespace

void TestSearchIndex::phoneInAnyWrittenForm_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");
    // Eight spellings of one number, each tried with all the queries below: 16 that must find it
    // and 3 that must not, 152 rows in all.
    const QStringList stored {u"84951234567"_s,       u"74951234567"_s,   u"4951234567"_s,      u"+7 (495) 123-45-67"_s,
                              u"8 (495) 123-45-67"_s, u"495 123 45 67"_s, u"8-495-123-45-67"_s, u"+74951234567"_s};
    const QStringList whole {u"+7 495 123-45-67"_s, u"8 (495) 123-45-67"_s, u"495 123 45 67"_s, u"+74951234567"_s,
                             u"84951234567"_s,      u"74951234567"_s,       u"4951234567"_s,    u"7 (495) 1234567"_s,
                             u"+7(495)123-45-67"_s, u" +7 495 123 45 67 "_s};
    // Parts of the number, with and without the country digit. "8 (495) 12" has to match even a
    // number stored as 4951234567, which has no leading 7 or 8 at all.
    const QStringList pieces {u"(495) 123-45-67"_s, u"123-45-67"_s, u"+7 495 12"_s,
                              u"8 (495) 12"_s,      u"849512"_s,    u"749512"_s};
    for (const QString& s : stored) {
        for (const QString& q : whole + pieces)
            QTest::addRow("%s / %s", qPrintable(s), qPrintable(q)) << s << q << true;
        // Another number of the same area and another area are never found.
        QTest::addRow("%s / other number", qPrintable(s)) << s << u"+7 495 123-45-68"_s << false;
        // Differs from the stored number in the area code alone; the last seven digits are the
        // same.
        QTest::addRow("%s / other area", qPrintable(s)) << s << u"8 (496) 123-45-67"_s << false;
        // The +7 is the country code, which leaves 749 to look for. That run appears in 7495...
        // only if the stored country digit is taken for part of the number.
        QTest::addRow("%s / +7 is no digit", qPrintable(s)) << s << u"+7 749"_s << false;
    }
}

void TestSearchIndex::phoneInAnyWrittenForm()
{
    QFETCH(QString, stored);
    QFETCH(QString, query);
    QFETCH(bool, found);
    // The second buyer shares the area code and nothing after it.
    const SearchIndex index = indexOf({{u"Первый"_s, u"A1"_s, stored}, {u"Второй"_s, u"A2"_s, u"8 (495) 765-43-21"_s}});
    // The serials A1 and A2 are too short to contain any of these queries, so a hit can come only
    // from a phone.
    const SearchIndex::Found f = index.find(query, 500);
    QCOMPARE(rowsOf(f), found ? QList<int> {0} : QList<int> {});
    if (found)
        QCOMPARE(f.hits.front().kind, SearchIndex::Kind::Phone);
}

void TestSearchIndex::lookAlikeLettersFold_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("serial");
    QTest::addColumn<bool>("found");
    // Capitals drawn alike, Cyrillic first; their small letters go with them.
    const QString cyrillic = u"АВЕКМНОРСТУХІЈЅ"_s;
    // Paired with the string above by position, 15 letters each. A letter added to one must be
    // added at the same place in the other.
    const QString latin = u"ABEKMHOPCTYXIJS"_s;
    // Makes four rows for a pair: each letter is stored once and typed once, and each way is tried
    // in a surname and in a serial. The typed text also differs in case, and for serials in the
    // hyphen, so folding must work together with those.
    const auto bothWays = [](const QString& name, QChar c, QChar l, bool found) {
        for (const auto& [a, b] : {std::pair {c, l}, std::pair {l, c}}) {
            const QString how = a == c ? u"stored Cyrillic"_s : u"stored Latin"_s;
            QTest::addRow("%s %s name", qPrintable(name), qPrintable(how))
                << (u"Ж"_s + a + u"ин"_s) << (u"ж"_s + b + u"ин"_s) << false << found;
            QTest::addRow("%s %s serial", qPrintable(name), qPrintable(how))
                << (u"Q"_s + a + u"-7"_s) << (u"q"_s + b + u"7"_s) << true << found;
        }
    };
    for (qsizetype i = 0; i < cyrillic.size(); ++i) {
        const QChar c = cyrillic[i];
        const QChar l = latin[i];
        bothWays(QString(c) + u'/' + l, c, l, true);
        // Small letters get rows of their own, because folding has to hold whichever case the card
        // was written in.
        bothWays(QString(c.toLower()) + u'/' + l.toLower(), c.toLower(), l.toLower(), true);
    }
    // Alike only in small or italic letters, or a letter against a digit: kept apart.
    const QString notCyrillic = u"пигьЗОБ"_s;
    // Also paired by position: п with n, и with u, З with 3, О with 0. Folding any of these would
    // make different serials look the same.
    const QString notLatin = u"nurb306"_s;
    for (qsizetype i = 0; i < notCyrillic.size(); ++i)
        bothWays(QString(notCyrillic[i]) + u'/' + notLatin[i], notCyrillic[i], notLatin[i], false);
    QTest::newRow("Latin e and p inside a Cyrillic surname") << u"Петров"_s << u"Пeтpов"_s << false << true;
    QTest::newRow("Cyrillic С, Н, Т for a Latin serial") << u"CHT-700"_s << u"СНТ700"_s << true << true;
}

void TestSearchIndex::lookAlikeLettersFold()
{
    QFETCH(QString, stored);
    QFETCH(QString, query);
    QFETCH(bool, serial);
    QFETCH(bool, found);
    // The stored text goes into the serial or the surname, and the other field gets a filler that
    // no query matches. The second card is there to show that a query does not simply find
    // everything.
    const SearchIndex index =
        indexOf({{serial ? u"Фамилия"_s : stored, serial ? stored : u"X1"_s, u""_s}, {u"Другой"_s, u"X2"_s, u""_s}});
    const SearchIndex::Found f = index.find(query, 500);
    QCOMPARE(rowsOf(f), found ? QList<int> {0} : QList<int> {});
    if (found)
        QCOMPARE(f.hits.front().kind, serial ? SearchIndex::Kind::Serial : SearchIndex::Kind::Name);
}

void TestSearchIndex::limitKeepsTheBest()
{
    LoadedFixture fixture;
    Shop& d = fixture.d;
    // "1" is inside serials and phones alike: the limit keeps the serials, newest first.
    const SearchIndex::Found all = d.search.find(u"1"_s, 500);
    const SearchIndex::Found two = d.search.find(u"1"_s, 2);
    QVERIFY(all.total > 2);
    // The limit cuts the hits, not the count: total still tells how many matched.
    QCOMPARE(two.total, all.total);
    QCOMPARE(describe(d, two), describe(d, all).mid(0, 2));
    // Both hits are items of one purchase of 20.12.2006, the serials WM-500.1 and SN1234, each
    // with a 1 in it.
    QCOMPARE(describe(d, two), (QStringList {u"00000002.dat 1 0 serial"_s, u"00000002.dat 1 1 serial"_s}));
}

void TestSearchIndex::bigIndexSearchedInPiecesRanksAsOne()
{
    // Enough cards to be searched on several threads, in runs of rows as a build makes them:
    // chunks of 1024 rows, then the small pieces of the listing's end.
    constexpr int kCards = 40000;
    SearchIndex index;
    SearchIndex::Part part;
    struct Expect
    {
        int row;
        bool exact;
        int date;
    };
    std::vector<Expect> expected;
    for (int i = 0; i < kCards; ++i) {
        // The three remainders spread the dates so that row order and date order differ. Row 1999,
        // for one, gets year 2004, month 7 and day 12.
        const int year = 2000 + i % 7;
        const int month = i % 12;
        const int day = 1 + i % 28;
        const QString serial = u"SN-"_s + QString::number(i);
        part.addCardBytes(cp1251Lines({u"Фам"_s, u"Имя"_s, u""_s, u""_s, u""_s, u"1"_s, u" 0 "_s, u"1970"_s,
                                       QString::number(day), u" "_s + QString::number(month) + u" "_s,
                                       QString::number(year), u"Утюг"_s, u"100"_s, u" 2 "_s, u"Утюг"_s, serial}));
        if (part.cardCount() == (i < 30000 ? 1024 : 128)) {
            index.append(std::move(part));
            // The part was moved from, so a fresh one is started instead of relying on what the
            // move left behind.
            part = SearchIndex::Part();
        }
        // SN stands only at the start of a serial, so the query matches where the number begins
        // with 1999: 1999 itself and 19990 to 19999, 11 rows in all. The date becomes one number
        // that sorts like the calendar: row 1999 gives 20040812.
        if (serial.mid(3).contains(u"1999"_s) && serial.mid(3).startsWith(u"1999"_s))
            expected.push_back({i, serial == u"SN-1999"_s, year * 10000 + (month + 1) * 100 + day});
    }
    // The cards gathered since the last cut are still in the part and would be missing from the
    // index without this.
    index.append(std::move(part));
    QCOMPARE(index.cardCount(), kCards);
    // Exact serial first, then the later date, then the lower row. Rows are unique, so no two
    // entries are equal and the order does not depend on how std::sort treats ties.
    std::sort(expected.begin(), expected.end(), [](const Expect& a, const Expect& b) {
        if (a.exact != b.exact)
            return a.exact;
        if (a.date != b.date)
            return a.date > b.date;
        return a.row < b.row;
    });
    const auto rows = [](const SearchIndex::Found& f) {
        QList<int> out;
        for (const SearchIndex::Hit& h : f.hits)
            out << h.row;
        return out;
    };
    QList<int> want;
    for (const Expect& e : expected)
        want << e.row;
    const SearchIndex::Found all = index.find(u"sn-1999"_s, 500);
    QCOMPARE(all.total, qsizetype(want.size()));
    QCOMPARE(rows(all), want);
    // With a small limit each thread may keep only a few hits, and the best three of the whole
    // index must still come out, in the same order as in the full list.
    const SearchIndex::Found few = index.find(u"sn-1999"_s, 3);
    QCOMPARE(few.total, all.total);
    QCOMPARE(rows(few), want.mid(0, 3));
}

void TestSearchIndex::lineShowsWhatTheClerkReads()
{
    LoadedFixture fixture;
    Shop& d = fixture.d;
    const SearchIndex::Found f = d.search.find(u"wm5001"_s, 10);
    QCOMPARE(f.hits.size(), size_t(1));
    const SearchIndex::Line l = d.search.line(f.hits.front());
    QCOMPARE(l.buyer, u"Семёнова Алёна Петровна"_s);
    // The home phone comes first, then the work phone, joined by a comma and written as on the
    // card, not as the digits used for searching.
    QCOMPARE(l.phone, u"+7 912 765-43-21, 222-33-44"_s);
    QCOMPARE(l.date, u"20.12.2006"_s);
    QCOMPARE(l.goods, u"Стиральная машина"_s);
    QCOMPARE(l.item, u"Стиральная машина"_s);
    QCOMPARE(l.serial, u"WM-500.1"_s);

    // This buyer has no purchases, so the hit names no purchase. The line still has to give the
    // buyer, with the purchase's texts empty.
    const SearchIndex::Found none = d.search.find(u"555"_s, 10);
    QCOMPARE(none.hits.size(), size_t(1));
    const SearchIndex::Line empty = d.search.line(none.hits.front());
    QCOMPARE(empty.buyer, u"Иванов Пётр Ильич"_s);
    QCOMPARE(empty.date, QString());
    QCOMPARE(empty.goods, QString());
    QCOMPARE(empty.serial, QString());
}

void TestSearchIndex::forEachPurchaseInRowAndFileOrder()
{
    // An odd last item line (a name without its serial) comes back as stored.
    SearchIndex::Part part;
    CardData a;
    a.card.surname = u"А"_s;
    Purchase t1;
    t1.day = u"1"_s;
    // No calendar has a month 13: the value must pass through as it is, neither clamped nor
    // dropped.
    t1.month = 13;
    t1.year = u"2001"_s;
    t1.goods = u"Утюг"_s;
    t1.sum = u"10,5"_s;
    t1.addItemLine(u"Утюг"_s);
    t1.addItemLine(u"U-1"_s);
    t1.addItemLine(u"Шнур"_s);
    // A copy, so the second purchase keeps the day, month, year and sum of the first, and only its
    // items and goods differ.
    Purchase t2 = t1;
    t2.clearItems();
    t2.goods = u"Чайник"_s;
    a.purchases = {t1, t2};
    part.addCard(a);
    // A card without purchases gets no call below but keeps its row number, so the next card is
    // row 2 and not row 1.
    part.addCard(CardData {});
    CardData c;
    c.purchases = {t2};
    part.addCard(c);
    SearchIndex index;
    index.append(std::move(part));

    QStringList seen;
    index.forEachPurchase([&](const IndexedPurchase& p) {
        seen << QStringLiteral("%1/%2 %3.%4.%5 %6 %7 [%8]")
                    .arg(p.row)
                    .arg(p.number)
                    .arg(p.day)
                    .arg(p.month)
                    .arg(p.year, p.goods, p.sum, p.itemLines.join(u'|'));
    });
    QCOMPARE(seen,
             (QStringList {u"0/0 1.13.2001 Утюг 10,5 [Утюг|U-1|Шнур]"_s, u"0/1 1.13.2001 Чайник 10,5 []"_s,
                           u"2/0 1.13.2001 Чайник 10,5 []"_s}));
}

// A buyer line too long for a card's own record of lengths is kept whole (up to the cut
// that opening a card makes), beside short ones, and so it comes back from the index's flat
// form too.
void TestSearchIndex::longBuyerLineKeptWhole()
{
    SearchIndex::Part part;
    CardData shortOne;
    shortOne.card.surname = u"Короткий"_s;
    shortOne.card.homePhone = u"111"_s;
    part.addCard(shortOne);
    // 65536 is the most that is kept, so the first three lengths come back whole and 70000 is cut.
    const QList<qsizetype> lengths {65534, 65535, 65536, 70000};
    for (int i = 0; i < lengths.size(); ++i) {
        CardData longOne;
        longOne.card.surname = QString(lengths[i], u'Д');
        longOne.card.name = u"Ян"_s;
        // The phones 201 to 204 tell the long cards apart: a query of three digits finds exactly
        // one of them.
        longOne.card.workPhone = QString::number(201 + i);
        part.addCard(longOne);
    }
    // The same short card stands before and after the long ones, so a wrong length in the middle
    // would spoil what is read for the last.
    part.addCard(shortOne);
    SearchIndex built;
    built.append(std::move(part));
    QByteArray flat;
    built.appendFlat(flat);
    SearchIndex loaded;
    QVERIFY(loaded.loadFlat(flat));
    // The index that was built and the one read back from its flat bytes must give the same
    // answers.
    for (const SearchIndex* index : {&built, &loaded}) {
        for (int i = 0; i < lengths.size(); ++i) {
            const SearchIndex::Found f = index->find(QString::number(201 + i), 10);
            QCOMPARE(f.hits.size(), size_t(1));
            QCOMPARE(f.hits.front().row, 1 + i);
            const SearchIndex::Line l = index->line(f.hits.front());
            // The 3 is the blank and the two letters of the first name: 70000 letters give 65536 +
            // 3 = 65539, and 65534 give 65537.
            QCOMPARE(l.buyer.size(), std::min<qsizetype>(lengths[i], 65536) + 3);
            QCOMPARE(l.buyer, QString(std::min<qsizetype>(lengths[i], 65536), u'Д') + u" Ян"_s);
            QCOMPARE(l.phone, QString::number(201 + i));
        }
        const SearchIndex::Found after = index->find(u"короткий"_s, 10);
        QCOMPARE(after.total, 2);
        QCOMPARE(index->line(after.hits.back()).phone, u"111"_s);
    }
}

namespace {

// One format for both ways of reading a card, so that whole purchases can be compared as lists of
// strings and a difference shows in the message.
QString describePurchase(const QString& day,
                         int month,
                         const QString& year,
                         const QString& goods,
                         const QString& sum,
                         const QStringList& items)
{
    return QStringLiteral("%1.%2.%3 %4 %5 [%6]").arg(day).arg(month).arg(year, goods, sum, items.join(u'|'));
}

// Leaves out empty parts so that no stray separator remains: a surname, a first name and an empty
// patronymic give "Фам Имя". The test expects SearchIndex::line() to join the texts the same way.
QString joinedNonEmpty(const QStringList& parts, const QString& separator)
{
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            kept << part;
    }
    return kept.join(separator);
}

// A card of one purchase with one item, its line `field` (0-based) `length` characters
// long: blanks, then `tail`, which only a line kept whole still holds.
QByteArray cardWithLongLine(int field, qsizetype length, const QString& tail)
{
    QStringList lines {u"Фам"_s, u"Имя"_s, QString(), QString(), QString(), u"1"_s,   u" 0 "_s,  u"1970"_s,
                       u"1"_s,   u" 0 "_s, u"2005"_s, u"Утюг"_s, u"100"_s,  u" 2 "_s, u"Утюг"_s, u"U-1"_s};
    // The blanks go in front, so a line even one character too long loses the end of the tail:
    // ZQ-9731 would become ZQ-973, and the query ZQ9731 would find nothing. The length must be no
    // less than that of the tail.
    lines[field] = QString(length - tail.size(), u' ') + tail;
    return (lines.join(u"\r\n"_s) + u"\r\n"_s).toUtf8();
}

} // namespace

void TestSearchIndex::purchasesReadAsOpeningReadsThem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("purchases");
    // A query for what only the whole line holds, and whether opening keeps it.
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");
    // The eight lines of the card block alone. The bytes are UTF-8 here and turned into
    // Windows-1251 by the test.
    const QByteArray card = "Фам\r\nИмя\r\n\r\n\r\n\r\n1\r\n 0 \r\n1970\r\n";
    const QByteArray two = card + "1\r\n 0 \r\n2005\r\nУтюг\r\n100\r\n 2 \r\nУтюг\r\nU-1\r\n" +
        "2\r\n 1 \r\n2006\r\nЧайник\r\n50,5\r\n 0 \r\n";
    QTest::newRow("whole card") << two << 2 << QString() << false;
    // In this row and the three after it, what follows the last purchase has no text in it, and
    // however long it is it must not count as another purchase.
    QTest::newRow("one empty line at the end") << two + "\r\n" << 2 << QString() << false;
    QTest::newRow("empty lines of every ending") << two + "\r\n\n\r\r\n" << 2 << QString() << false;
    QTest::newRow("lone CRs") << two + QByteArray(100000, '\r') << 2 << QString() << false;
    QTest::newRow("blank lines") << two + " \r\n\t \r\n   " << 2 << QString() << false;
    QTest::newRow("card block and empty lines") << card + "\r\n\r\n\r\n" << 0 << QString() << false;
    QTest::newRow("short card block and empty lines") << QByteArray("Фам\r\n\r\n\r\n") << 0 << QString() << false;
    // The six empty lines fill the six head lines of a record, day to item count. As a written
    // record follows, they count as one empty purchase, which makes two.
    QTest::newRow("empty lines before a record are one")
        << card + "\r\n\r\n\r\n\r\n\r\n\r\n" + "3\r\n 2 \r\n2007\r\nПылесос\r\n10\r\n 0 \r\n"
        << 2 << QString() << false;
    // The record announces four item lines and the file ends before the fourth. It is still one
    // purchase.
    QTest::newRow("item lines left empty at the end")
        << card + "1\r\n 0 \r\n2005\r\nУтюг\r\n100\r\n 4 \r\nУтюг\r\n\r\n\r\n"
        << 1 << QString() << false;
    // A record broken off after its month counts as a purchase, because its first lines hold text.
    QTest::newRow("torn record head") << two + "3\r\n 2 \r\n\r\n" << 3 << QString() << false;
    // The two empty lines are taken as day and month because text follows, so Пылесос lands in the
    // year of a third purchase.
    QTest::newRow("text after empty lines") << two + "\r\n\r\nПылесос" << 3 << QString() << false;

    // Opening cuts a line past CardFile::kLongestLine; the index cuts it at the same place.
    struct Field
    {
        const char* name;
        int line;
        QString tail;
        QString query;
    };
    // The number is the line's place in the file, from 0. Day and year have no query, since the
    // search is not asked for them; for these only the two readings are compared.
    const Field fields[] = {
        {"surname", 0, u"Зубров"_s, u"Зубров"_s},
        {"first name", 1, u"Ярослав"_s, u"Ярослав"_s},
        {"patronymic", 2, u"Ильич"_s, u"Ильич"_s},
        {"home phone", 3, u"89121234567"_s, u"89121234567"_s},
        {"work phone", 4, u"84951234567"_s, u"84951234567"_s},
        {"purchase day", 8, u"7"_s, QString()},
        {"purchase year", 10, u"2005"_s, QString()},
        {"goods", 11, u"Пылесос"_s, u"Пылесос"_s},
        {"item name", 14, u"Миксер"_s, u"Миксер"_s},
        {"serial", 15, u"ZQ-9731"_s, u"ZQ9731"_s},
    };
    // One below the limit, the limit itself, one above and far above. With ten fields that makes
    // 40 rows.
    const qsizetype lengths[] = {CardFile::kLongestLine - 1, CardFile::kLongestLine, CardFile::kLongestLine + 1,
                                 1'000'000};
    for (const Field& f : fields) {
        for (const qsizetype length : lengths) {
            // The cast makes the argument fit %lld, since the type behind qsizetype differs
            // between platforms. The limit itself still counts as kept whole.
            QTest::addRow("%s of %lld characters", f.name, static_cast<long long>(length))
                << cardWithLongLine(f.line, length, f.tail) << 1 << f.query << (length <= CardFile::kLongestLine);
        }
    }
}

void TestSearchIndex::purchasesReadAsOpeningReadsThem()
{
    // The index and opening the card take the same bytes for the same purchases, so the
    // export and the search never show one the card does not.
    QFETCH(QByteArray, bytes);
    QFETCH(int, purchases);
    QFETCH(QString, query);
    QFETCH(bool, found);
    // The index and the card reader both take Windows-1251, so the bytes are converted once and
    // the very same ones go to each.
    const QByteArray cp1251 = Cp1251::encode(QString::fromUtf8(bytes));
    const CardData card = CardFile::decode(cp1251);
    QStringList opened;
    for (const Purchase& p : card.purchases)
        opened << describePurchase(p.day, p.month, p.year, p.goods, p.sum, p.itemLines());
    SearchIndex index;
    SearchIndex::Part part;
    part.addCardBytes(cp1251);
    index.append(std::move(part));
    QStringList indexed;
    index.forEachPurchase([&](const IndexedPurchase& p) {
        indexed << describePurchase(p.day, p.month, p.year, p.goods, p.sum, p.itemLines);
    });
    QCOMPARE(indexed, opened);
    // The two readings could agree and still both be wrong, so the number of purchases is checked
    // against the table as well.
    QCOMPARE(indexed.size(), purchases);

    // The index holds a single card, and a default hit is enough to get its buyer's texts.
    const SearchIndex::Line buyer = index.line(SearchIndex::Hit {});
    QCOMPARE(buyer.buyer, joinedNonEmpty({card.card.surname, card.card.name, card.card.patronymic}, u" "_s));
    QCOMPARE(buyer.phone, joinedNonEmpty({card.card.homePhone, card.card.workPhone}, u", "_s));
    // A third way of reading the same bytes, for the buyer's five fields only. It must cut long
    // lines where the full reading does.
    const IndexFields listed = CardFile::decodeIndexFields(cp1251);
    QCOMPARE(QStringList({listed.surname, listed.name, listed.patronymic, listed.homePhone, listed.workPhone}),
             QStringList(
                 {card.card.surname, card.card.name, card.card.patronymic, card.card.homePhone, card.card.workPhone}));
    if (!query.isEmpty())
        QCOMPARE(index.find(query, 10).total > 0, found);
}

void TestSearchIndex::buildMatchesBuyerIndexRebuild_data()
{
    QTest::addColumn<unsigned>("threads");
    // The u suffix is needed: Qt Test checks the type of each value against its column, and a
    // plain 1 is an int.
    QTest::newRow("one thread, every chunk merged on it") << 1u;
    QTest::newRow("two threads, the last chunks cut in pieces") << 2u;
    QTest::newRow("four threads") << 4u;
    QTest::newRow("eight threads") << 8u;
}

void TestSearchIndex::buildMatchesBuyerIndexRebuild()
{
    // The one pass gives the buyer index exactly what its own rebuild gives, on several
    // threads and in chunks read while the folder is still listed. Some buyers share a
    // name across chunks, and entries that are not cards sit among the cards.
    QFETCH(unsigned, threads);
    QTemporaryDir dir;
    const QString baza = dir.path() + u"/Baza/"_s;
    QDir().mkpath(baza);
    for (int i = 1; i <= 3300; ++i) {
        const QString n = QString::number(i);
        // Every seventh buyer is a Дубль, 471 of them. Their phones are their own numbers, so name
        // and phone together still tell them apart.
        const QString surname = i % 7 == 0 ? u"Дубль"_s : u"Фам"_s + n;
        writeBytesOrDie(baza + CardFile::fileNameFor(i),
                        cp1251Lines({surname, u"Имя, с запятой"_s, u""_s, n, u""_s, u"1"_s, u" 0 "_s, u"1970"_s, u"1"_s,
                                     u" 1 "_s, u"2005"_s, u"Утюг"_s, u"100"_s, u" 2 "_s, u"Утюг"_s, u"SER-"_s + n}));
        // Six text files and six folders in all. The folders end in .dat like the cards, so going
        // by the ending alone would take them for cards.
        if (i % 500 == 0) {
            writeBytesOrDie(baza + u"note"_s + n + u".txt"_s, "not a card\r\n");
            QDir().mkpath(baza + u"folder"_s + n + u".dat"_s);
        }
    }
    BuyerIndex direct;
    // The plain rebuild serves as the yardstick: it has to succeed, or the comparisons below would
    // prove nothing.
    QVERIFY(BuyerIndexOracle::rebuild(direct, baza));
    CardScan::Result scan = CardScan::build(baza, nullptr, threads);
    QVERIFY(scan.found);
    QCOMPARE(scan.buyers->buyerCount(), direct.buyerCount());
    QCOMPARE(scan.search.cardCount(), direct.buyerCount());
    // Rows are compared one by one because the numbers themselves must match, not just the set of
    // buyers.
    for (int r = 0; r < direct.buyerCount(); ++r) {
        QCOMPARE(scan.buyers->row(r).fileName, direct.row(r).fileName);
        QCOMPARE(scan.buyers->row(r).fullName, direct.row(r).fullName);
        QCOMPARE(scan.buyers->row(r).homePhone, direct.row(r).homePhone);
    }
    // The views must list the buyers in the same order too, including the many with an equal
    // surname.
    for (int k = 0; k < direct.viewCount(); ++k)
        QCOMPARE(scan.buyers->viewLine(k), direct.viewLine(k));
    // And it finds buyers for a purchase the same way.
    for (int r = 0; r < direct.buyerCount(); r += 97) {
        const BuyerEntry& e = direct.row(r);
        // The surname goes in small letters first, then as written. The first check only asks that
        // both indexes agree; the next one, that the buyer is really found.
        QCOMPARE(scan.buyers->findBuyer(e.surname.toLower(), e.homePhone, e.workPhone),
                 direct.findBuyer(e.surname.toLower(), e.homePhone, e.workPhone));
        QVERIFY(scan.buyers->findBuyer(e.surname, e.homePhone, e.workPhone) >= 0);
    }
    // Each search row belongs to the buyer row of the same number.
    const SearchIndex::Found f = scan.search.find(u"ser2077"_s, 10);
    QCOMPARE(f.hits.size(), size_t(1));
    QCOMPARE(scan.buyers->row(f.hits.front().row).surname, u"Фам2077"_s);
    // 2079 is a multiple of 7, so its surname is Дубль and would not tell which buyer it is. The
    // file name does.
    QCOMPARE(scan.buyers->row(scan.search.find(u"ser2079"_s, 10).hits.front().row).fileName,
             CardFile::fileNameFor(2079));
}

void TestSearchIndex::emptyOrMissingFolder()
{
    QTemporaryDir dir;
    Shop d;
    d.appDir = dir.path() + u'/';
    // There is no Baza folder yet, and the load must still finish, with both indexes empty.
    loadNow(d);
    QCOMPARE(d.buyerCount(), 0);
    QCOMPARE(d.search.cardCount(), 0);
    QCOMPARE(d.search.find(u"sn"_s, 500).total, 0);
    QDir().mkpath(d.bazaDir());
    // The same Shop is loaded again, now with a folder that exists but holds no cards.
    loadNow(d);
    QCOMPARE(d.buyerCount(), 0);
}

void TestSearchIndex::saveUpdatesBothIndexes()
{
    LoadedFixture fixture;
    Shop& d = fixture.d;
    const int row = d.buyers.findFile(u"00000001.dat"_s);
    // Every other buyer by name and by phones, as found before the save.
    QStringList others;
    for (int r = 0; r < d.buyerCount(); ++r) {
        if (r != row)
            others << d.buyers.surnameOf(r).toString() << d.buyers.homePhoneOf(r) << d.buyers.workPhoneOf(r);
    }
    // Empty phones would turn into blank queries, which find nothing before or after the save and
    // would only pad the count checked next.
    others.removeAll(QString());
    QVERIFY(others.size() >= 4);
    const auto answers = [&d, &others] {
        QStringList out;
        for (const QString& query : others)
            out << query + u": "_s + describe(d, d.search.find(query, 500)).join(u", "_s);
        return out;
    };
    // Has to be taken before the save, as the later comparison stands for the index as it was.
    const QStringList before = answers();
    OpenCard card;
    QVERIFY(d.cardStore().open(u"00000001.dat"_s, card).ok());
    CardFields fields = card.data().card;
    fields.surname = u"Орлов"_s;
    std::vector<Purchase> purchases = card.data().purchases;
    purchases[0].addItemLine(u"Кронштейн"_s);
    purchases[0].addItemLine(u"KR-9"_s);
    QVERIFY(d.cardStore().save(card, fields, purchases, d.buyerCount()).ok());

    // The new surname sorts elsewhere by name, yet the row stays the same: rows are not rearranged
    // by a save, so numbers held elsewhere still fit.
    QCOMPARE(d.buyers.findFile(u"00000001.dat"_s), row);
    QCOMPARE(d.buyerCount(), 4);
    // The first purchase now has three items, one hit each, and the second has none and counts as
    // one: 3 + 1 = 4.
    QCOMPARE(describe(d, d.search.find(u"орл"_s, 500)).size(), 4);
    QCOMPARE(describe(d, d.search.find(u"петров ив"_s, 500)), QStringList {});
    QCOMPARE(describe(d, d.search.find(u"kr9"_s, 500)), QStringList {u"00000001.dat 0 2 serial exact"_s});
    // The rest of the index is as it was.
    QCOMPARE(describe(d, d.search.find(u"ab777k"_s, 500)), QStringList {u"00000002.dat 0 0 serial exact"_s});
    QCOMPARE(answers(), before);
}

void TestSearchIndex::appendedPurchaseIsFound()
{
    LoadedFixture fixture;
    Shop& d = fixture.d;
    Purchase p;
    p.day = u"2"_s;
    p.month = 2;
    p.year = u"2007"_s;
    p.goods = u"Магнитола"_s;
    p.sum = u"900"_s;
    p.addItemLine(u"Магнитола"_s);
    p.addItemLine(u"MG-1"_s);
    // Card 3 had no purchases, so the new one is purchase 0. Its two item lines are a name and a
    // serial, which make the one item 0.
    QVERIFY(d.cardStore().append(u"00000003.dat"_s, p).ok());
    QCOMPARE(describe(d, d.search.find(u"mg1"_s, 500)), QStringList {u"00000003.dat 0 0 serial exact"_s});
    // The buyer is no longer one row without purchases.
    QCOMPARE(describe(d, d.search.find(u"555"_s, 500)), QStringList {u"00000003.dat 0 0 phone"_s});
    QCOMPARE(d.buyerCount(), 4);
}

void TestSearchIndex::deletedPurchaseIsGone()
{
    LoadedFixture fixture;
    Shop& d = fixture.d;
    OpenCard card;
    QVERIFY(d.cardStore().open(u"00000002.dat"_s, card).ok());
    std::vector<Purchase> purchases = card.data().purchases;
    purchases.erase(purchases.begin());
    QVERIFY(d.cardStore().save(card, card.data().card, purchases, d.buyerCount()).ok());
    QCOMPARE(d.search.find(u"ab777k"_s, 500).total, 0);
    // The purchase after it moved up to place 0.
    QCOMPARE(describe(d, d.search.find(u"sn1234"_s, 500)), QStringList {u"00000002.dat 0 1 serial exact"_s});
    int visited = 0;
    d.search.forEachPurchase([&](const IndexedPurchase&) { ++visited; });
    // One purchase is left on card 2, and with two on card 1, none on card 3 and one on card 4
    // that makes four.
    QCOMPARE(visited, 4);
}

void TestSearchIndex::preparedCardIsFoundAsASetOne()
{
    // Records made on another thread and kept apart answer every query as the card set in
    // place does, a second writing hides the first, and both outlast the index cache.
    FixtureFolder folder;
    Shop set;
    Shop prepared;
    // Two shops over one folder start out equal, so any later difference comes from how the cards
    // were put into them.
    for (Shop* d : {&set, &prepared}) {
        d->appDir = folder.appDir();
        loadNow(*d);
    }
    const int row = set.buyers.findFile(u"00000001.dat"_s);
    QCOMPARE(prepared.buyers.findFile(u"00000001.dat"_s), row);
    CardData first = cardOf(set, u"00000001.dat"_s);
    first.card.surname = u"Орлов"_s;
    first.card.homePhone = u"4445566"_s;
    first.purchases[0].addItemLine(u"Кронштейн"_s);
    first.purchases[0].addItemLine(u"KR-9"_s);
    CardData second = cardOf(set, u"00000002.dat"_s);
    second.card.surname = u"Новиков"_s;

    const auto everything = [](const SearchIndex& index) {
        QStringList out;
        index.forEachPurchase([&out](const IndexedPurchase& p) {
            out << QString::number(p.row) + u' ' + QString::number(p.number) + u' ' + p.day + u'.' +
                    QString::number(p.month) + u'.' + p.year + u' ' + p.goods + u' ' + p.sum + u' ' +
                    p.itemLines.join(u'|');
        });
        return out;
    };
    const QStringList queries {u"орл"_s,    u"kr9"_s,    u"кронштейн"_s, u"4445566"_s,  u"новиков"_s,
                               u"ab777k"_s, u"sn1234"_s, u"петров"_s,    u"телевизор"_s};
    // A failed check in here returns from the lambda only. The test is marked as failed, but the
    // code after the call still runs.
    const auto answersAsSet = [&](const SearchIndex& index) {
        QCOMPARE(index.cardCount(), set.search.cardCount());
        QCOMPARE(everything(index), everything(set.search));
        for (int r = 0; r < set.search.cardCount(); ++r) {
            QStringList a;
            QStringList b;
            set.search.forEachPurchaseOf(r, [&a](const IndexedPurchase& p) { a << p.goods + u' ' + p.sum; });
            index.forEachPurchaseOf(r, [&b](const IndexedPurchase& p) { b << p.goods + u' ' + p.sum; });
            QCOMPARE(b, a);
            QCOMPARE(index.anyGoodsStartsWith(r, u'Т'), set.search.anyGoodsStartsWith(r, u'Т'));
        }
        for (const QString& query : queries) {
            const SearchIndex::Found a = set.search.find(query, 500);
            const SearchIndex::Found b = index.find(query, 500);
            QCOMPARE(b.total, a.total);
            const auto rows = [](const SearchIndex::Found& found) {
                QStringList out;
                for (const SearchIndex::Hit& h : found.hits)
                    out << QString::number(h.row) + u' ' + QString::number(h.purchase) + u' ' +
                            QString::number(h.item) + u' ' + kindName(h.kind) +
                            (h.exactSerial ? u" exact"_s : QString());
                return out;
            };
            QCOMPARE(rows(b), rows(a));
            // The rows were just found equal, so both lists have the same length and one index
            // fits both.
            for (size_t i = 0; i < a.hits.size(); ++i) {
                const SearchIndex::Line la = set.search.line(a.hits[i]);
                const SearchIndex::Line lb = index.line(b.hits[i]);
                QCOMPARE(QStringList({lb.buyer, lb.phone, lb.date, lb.goods, lb.item, lb.serial}),
                         QStringList({la.buyer, la.phone, la.date, la.goods, la.item, la.serial}));
            }
        }
    };
    const auto reloaded = [](const SearchIndex& index) {
        QByteArray flat;
        index.appendFlat(flat);
        // A refused one is left empty, which answers nothing as the set one does.
        SearchIndex back;
        back.loadFlat(flat);
        return back;
    };

    // The first writing, then a second one of the same row, then a row past the last.
    const std::vector<std::pair<int, CardData>> writes {
        {row, first}, {row, cardOf(set, u"00000003.dat"_s)}, {row, first}, {set.search.cardCount() + 1, second}};
    int handedBack = 0;
    for (const auto& [at, card] : writes) {
        set.search.setCard(at, card);
        // What comes back is the earlier prepared card that this one replaces. The second and
        // third writes to the same row hand one back; the first write and the one past the end do
        // not, which makes two.
        if (!prepared.search.setPreparedCard(at, SearchIndex::prepareCard(card)).isEmpty())
            ++handedBack;
    }
    QCOMPARE(handedBack, 2);
    answersAsSet(prepared.search);
    answersAsSet(reloaded(prepared.search));
    QCOMPARE(describe(prepared, prepared.search.find(u"kr9"_s, 500)), QStringList {u"00000001.dat 0 2 serial exact"_s});
    // Only the total is checked: the buyer list did not get the new row, so describe() could not
    // look up its file name.
    QVERIFY(prepared.search.find(u"новиков"_s, 500).total > 0);

    // Set in place again, a card apart goes back into its run.
    const CardData third = cardOf(set, u"00000003.dat"_s);
    set.search.setCard(row, third);
    prepared.search.setCard(row, third);
    answersAsSet(prepared.search);
    answersAsSet(reloaded(prepared.search));
}

void TestSearchIndex::goodsNamedLikeADayOrYear_data()
{
    QTest::addColumn<QString>("goods");
    QTest::newRow("the day") << u"12"_s;
    QTest::newRow("the year") << u"2007"_s;
    QTest::newRow("the sum") << u"1500"_s;
}

// Texts are stored once per run whatever they are; goods that read as another purchase's
// day, year or sum are found by their name all the same.
void TestSearchIndex::goodsNamedLikeADayOrYear()
{
    QFETCH(QString, goods);
    CardData card;
    card.card.surname = u"Орлов"_s;
    Purchase first;
    first.day = u"12"_s;
    first.month = 3;
    first.year = u"2007"_s;
    first.goods = u"Утюг"_s;
    first.sum = u"1500"_s;
    // The copy keeps the day, year and sum, so in every row of the table the goods' text is
    // already in the first purchase under another meaning.
    Purchase second = first;
    second.goods = goods;
    card.purchases = {first, second};
    SearchIndex index;
    // The index is empty, so setting row 0 also creates it.
    index.setCard(0, card);
    const SearchIndex::Found found = index.find(goods, 500);
    QStringList goodsHits;
    for (const SearchIndex::Hit& h : found.hits) {
        // The query may match in other ways too, so only hits by goods name are counted. Purchase
        // 0 must not be among them, though its day, year or sum reads the same.
        if (h.kind == SearchIndex::Kind::Goods)
            goodsHits << QString::number(h.purchase);
    }
    QCOMPARE(goodsHits, QStringList {u"1"_s});
}

void TestSearchIndex::newCardGetsARow()
{
    LoadedFixture fixture;
    Shop& d = fixture.d;
    OpenCard card;
    CardFields fields;
    fields.surname = u"Новиков"_s;
    fields.homePhone = u"4445566"_s;
    // The card was never opened, so it has no file yet. The store picks the next number after the
    // four there and reports the name.
    const StoreOutcome out = d.cardStore().save(card, fields, {}, d.buyerCount());
    QVERIFY(out.ok());
    QCOMPARE(out.fileName, u"00000005.dat"_s);
    QCOMPARE(d.buyerCount(), 5);
    QCOMPARE(d.search.cardCount(), 5);
    QCOMPARE(d.buyers.row(4).fileName, u"00000005.dat"_s);
    QCOMPARE(d.buyers.row(4).surname, u"Новиков"_s);
    // A card without purchases must be found at once by phone and by name, as one hit with -1 for
    // purchase and item.
    QCOMPARE(describe(d, d.search.find(u"444"_s, 500)), QStringList {u"00000005.dat -1 -1 phone"_s});
    QCOMPARE(describe(d, d.search.find(u"новик"_s, 500)), QStringList {u"00000005.dat -1 -1 name"_s});
}

void TestSearchIndex::writeDuringRebuildSurvivesTheSwap_data()
{
    QTest::addColumn<bool>("prepared");
    QTest::newRow("card") << false;
    // Here the test makes the records and hands them over; the other row passes an empty
    // PreparedCard, and the loader has only the card itself to go by.
    QTest::newRow("records made beforehand, as for a big card") << true;
}

void TestSearchIndex::writeDuringRebuildSurvivesTheSwap()
{
    QFETCH(bool, prepared);
    LoadedFixture fixture;
    Shop& d = fixture.d;
    IndexLoader& loader = fixture.loader;
    QVERIFY(loader.ready());

    // The rebuild may read the file before or after our write; the write is what must hold.
    // So it does when the rebuild read the old file: the loader is told of a write it never
    // saw on disk.
    loader.start();
    QVERIFY(loader.running());
    // The file is read and then changed in memory only. Nothing is written back, so a rebuild sees
    // just the old serial and surname.
    CardData now = cardOf(d, u"00000004.dat"_s);
    now.card.surname = u"Степанов"_s;
    now.purchases[0].addItemLine(u"Фильтр"_s);
    now.purchases[0].addItemLine(u"FL-42"_s);
    loader.cardWritten(u"00000004.dat"_s, now, prepared ? SearchIndex::prepareCard(now) : SearchIndex::PreparedCard());
    // The old index answers meanwhile, already with the write.
    QCOMPARE(d.search.find(u"fl42"_s, 500).total, 1);
    QSignalSpy loaded(&loader, &IndexLoader::loaded);
    // Runs the event loop until the signal comes, or gives up after five seconds, the default.
    // Without it the finished rebuild would have no chance to be taken over here.
    QVERIFY(loaded.wait());
    QVERIFY(!loader.running());
    // The card had one item in its purchase, so the added one is item 1. It was told to the old
    // index, and has to be in the new one as well.
    QCOMPARE(describe(d, d.search.find(u"fl42"_s, 500)), QStringList {u"00000004.dat 0 1 serial exact"_s});
    const int row = d.buyers.findFile(u"00000004.dat"_s);
    QCOMPARE(d.buyers.row(row).surname, u"Степанов"_s);
    QCOMPARE(d.buyerCount(), 4);

    // And a new card saved during a rebuild is in the new index too.
    loader.start();
    OpenCard card;
    CardFields fields;
    fields.surname = u"Новиков"_s;
    QVERIFY(d.cardStore().save(card, fields, {}, d.buyerCount()).ok());
    loader.wait();
    // The rebuild may or may not have listed the new file itself. Either way it must be there
    // once: four would mean it was lost, six that it was added twice.
    QCOMPARE(d.buyerCount(), 5);
    QCOMPARE(d.search.cardCount(), 5);
    QCOMPARE(describe(d, d.search.find(u"новик"_s, 500)), QStringList {u"00000005.dat -1 -1 name"_s});
}

// Starts a QCoreApplication, which gives the event loop that the signal wait above needs, without
// any window system. The moc include below is required because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(TestSearchIndex)
#include "test_search_index.moc"
