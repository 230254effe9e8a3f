/*
 * Checks the text format of a buyer's card file: eight card lines, then for each purchase six
 * lines and its item lines. Structs and hand-built bytes go through CardFile's encoder and decoder
 * and are compared in both directions. Later tests cover torn files, empty lines at the end and
 * purchases appended to bytes read earlier, and the last ones the choice and creation of file
 * names in a temporary folder. The tests share no changing state, as the helpers build fresh
 * values at each call. Rows that tear the sample cut a fixed number of bytes from its end, so they
 * depend on its exact last lines.
 */
#include "card_format.h"
#include "card_names.h"
#include "cp1251.h"
#include "line_scanner.h"
#include "test_data.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

namespace {

// The reference file has 150 bytes: 50 for the card block, 70 for the first purchase and 30 for
// the second. Its last line is the count " 0 " with CR LF, five bytes, so chopped(5) in the tables
// removes just that line and chopped(2) just its end.
QByteArray sample()
{
    return testData(QStringLiteral("records/card_petrov.dat"));
}

// The struct form of the sample's first eight lines. It has to change together with the data file,
// because the tests compare the two in both directions.
CardFields petrovCard()
{
    CardFields c;
    c.surname = u"Петров"_qs;
    c.name = u"Иван"_qs;
    c.patronymic = u"Сергеевич"_qs;
    c.homePhone = u"1234567"_qs;
    c.workPhone = QString();
    c.birthDay = u"7"_qs;
    // Months count from zero and -1 stands for no selection, so 2 is the third month.
    c.birthMonth = 2;
    c.birthYear = u"1970"_qs;
    return c;
}

// The list holds plain file lines, not items. The count line of a record counts these lines as
// well, so a list of four is written under " 4 ".
Purchase purchase(const QString& day,
                  int month,
                  const QString& year,
                  const QString& tovar,
                  const QString& summa,
                  const QStringList& items = {})
{
    Purchase p;
    p.day = day;
    p.month = month;
    p.year = year;
    p.goods = tovar;
    p.sum = summa;
    for (const QString& line : items)
        p.addItemLine(line);
    return p;
}

// The first purchase has four item lines and the second none, so a reader finds the second record
// only by obeying the first one's count. The tests address both by index, so their order matters.
std::vector<Purchase> petrovPurchases()
{
    return {purchase(u"15"_qs, 5, u"2005"_qs, u"Телевизор"_qs, u"2500"_qs,
                     {u"Телевизор"_qs, u"A100200"_qs, u"Пульт"_qs, u"P-17"_qs}),
            purchase(u"3"_qs, 0, u"2006"_qs, u"Утюг"_qs, u"990"_qs)};
}

// The eight card lines of a buyer without purchases.
QByteArray cardBlock()
{
    // The two empty texts still take a line each. Fields are known by their position alone, and
    // leaving one out would move all later fields up.
    return cp1251Lines({u"Иванов", u"Пётр", u"", u"555", u"", u"1", u" 0 ", u"1980"});
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data is no test of
// its own: it fills the table for its namesake, which then runs once per row. A failed QCOMPARE or
// QVERIFY returns from the slot, so later lines may rely on earlier checks, such as a size checked
// before an index is used.
class TestCardFile : public QObject
{
    Q_OBJECT

private slots:
    void sampleIsWrittenByteForByte();
    void sampleReadsIntoFields();
    void numberLine_data();
    void numberLine();
    void cardWithoutPurchases();
    void monthWithoutSelection();
    void appendedRecordEqualsWholeFileRecord();
    void readAndWriteIsByteIdentical_data();
    void readAndWriteIsByteIdentical();
    void lineEndsAllReadTheSame_data();
    void lineEndsAllReadTheSame();
    void lineEndsAtEveryPlace_data();
    void lineEndsAtEveryPlace();
    void malformedFiles_data();
    void malformedFiles();
    void everyPrefixReadsWithoutOverrun();
    void trailingEmptyLinesAreNoPurchase_data();
    void trailingEmptyLinesAreNoPurchase();
    void birthMonth_data();
    void birthMonth();
    void purchaseMonth_data();
    void purchaseMonth();
    void normaliseSumma_data();
    void normaliseSumma();
    void sumsAreNormalisedOnRead();
    void lineEndsInsideTextsCannotShiftFields();
    void noSixteenBitLimit();
    void longLinesAreCutAndNoted_data();
    void longLinesAreCutAndNoted();
    void appendedPurchases_data();
    void appendedPurchases();
    void linesMissingAtEnd_data();
    void linesMissingAtEnd();
    void emptyLinesStart_data();
    void emptyLinesStart();
    void appendAfterCompletedRecord();
    void fileNameFor_data();
    void fileNameFor();
    void chooseNewFileName();
    void createNewCard();
};

void TestCardFile::sampleIsWrittenByteForByte()
{
    const QByteArray bytes = CardFile::encodeCard(petrovCard(), petrovPurchases());
    // Compared ahead of the contents, the size shows a lost or doubled byte as a plain number.
    QCOMPARE(bytes.size(), 150);
    QCOMPARE(bytes, sample());
}

void TestCardFile::sampleReadsIntoFields()
{
    const CardData d = CardFile::decode(sample());
    QCOMPARE(d.card, petrovCard());
    QVERIFY(d.birthMonthValid);
    QCOMPARE(d.purchases.size(), size_t(2));
    QCOMPARE(d.purchases[0], petrovPurchases()[0]);
    QCOMPARE(d.purchases[1], petrovPurchases()[1]);
    QCOMPARE(d.purchases[0].itemLineCount(), 4);
    // Item lines are indexed from zero, so 3 is the last of the four.
    QCOMPARE(d.purchases[0].itemLine(3), u"P-17"_qs);
    QCOMPARE(d.purchases[1].itemLineCount(), 0);
}

// A number line has a blank or a minus sign, the digits, one more blank and CR LF: 11 gives " 11 "
// and -1 gives "-1 ". The smallest int is in the table because its positive counterpart does not
// fit in an int, so dropping the sign by negation would overflow.
void TestCardFile::numberLine_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("zero") << 0 << QByteArray(" 0 \r\n");
    QTest::newRow("two") << 2 << QByteArray(" 2 \r\n");
    QTest::newRow("eleven") << 11 << QByteArray(" 11 \r\n");
    QTest::newRow("minus one") << -1 << QByteArray("-1 \r\n");
    QTest::newRow("int max") << std::numeric_limits<int>::max() << QByteArray(" 2147483647 \r\n");
    QTest::newRow("int min") << std::numeric_limits<int>::min() << QByteArray("-2147483648 \r\n");
}

void TestCardFile::numberLine()
{
    QFETCH(int, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(CardFile::numberLine(value), bytes);
}

void TestCardFile::cardWithoutPurchases()
{
    const QByteArray bytes = CardFile::encodeCard(petrovCard(), {});
    QCOMPARE(bytes.count("\r\n"), 8);
    // The card block ends at byte 50: its eight lines take 8, 6, 11, 9, 2, 3, 5 and 6 bytes, line
    // ends included.
    QCOMPARE(bytes, sample().left(50));
    const CardData d = CardFile::decode(bytes);
    QCOMPARE(d.card, petrovCard());
    QVERIFY(d.purchases.empty());
}

void TestCardFile::monthWithoutSelection()
{
    CardFields c = petrovCard();
    c.birthMonth = -1;
    const QByteArray bytes = CardFile::encodeCard(c, {});
    // Splitting at LF leaves the CR on the piece, which is why it is expected here. Index 6 is the
    // seventh line, the birth month.
    QCOMPARE(bytes.split('\n').at(6), QByteArray("-1 \r"));
    const CardData d = CardFile::decode(bytes);
    QVERIFY(d.birthMonthValid);
    QCOMPARE(d.card.birthMonth, -1);
    // The year is the line after the month, so a right year shows that "-1 " used up one line and
    // no more.
    QCOMPARE(d.card.birthYear, u"1970"_qs);
}

void TestCardFile::appendedRecordEqualsWholeFileRecord()
{
    const auto all = petrovPurchases();
    const Purchase& tv = all[0];
    QStringList items = tv.itemLines();
    items.append(u"left over from a longer list"_qs);
    // The last argument counts items of two lines each, so 2 takes four lines from the list. The
    // fifth, added above, must not reach the file or its count line.
    const QByteArray appended = CardFile::encodePurchase(tv.day, tv.month, tv.year, tv.goods, tv.sum, items, 2);
    QCOMPARE(appended, CardFile::encodePurchase(tv));

    const QByteArray whole = CardFile::encodeCard(petrovCard(), all);
    // A file is the card block and its records joined end to end, with no total anywhere that
    // would need an update. That is what allows a purchase to be added at the end of an existing
    // file.
    QCOMPARE(CardFile::encodeCard(petrovCard(), {}) + appended + CardFile::encodePurchase(all[1]), whole);
}

// Only bytes already in written form can come back unchanged. A sum of "0150" would return as
// "150", and a count line without its blanks would get them back.
void TestCardFile::readAndWriteIsByteIdentical_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("sample") << sample();
    QTest::newRow("card only") << cardBlock();
    // The purchase has an empty day, year and goods text and two empty item lines. The count " 2 "
    // is what makes those last two lines items and not empty lines at the end of the file.
    QTest::newRow("commas, blanks, high bytes")
        << cp1251Lines({u"  Петров, Иван", u"\"А\"", u" ", u"8 (495) 123-45-67", u"€№«»", u"31", u" 11 ", u"0070", u"",
                        u" 11 ", u"", u"", u"12,50", u" 2 ", u"", u""});
    QTest::newRow("sum with point") << cardBlock() + cp1251Lines({u"1", u" 0 ", u"2006", u"Чайник", u"99.5", u" 0 "});
}

void TestCardFile::readAndWriteIsByteIdentical()
{
    QFETCH(QByteArray, bytes);
    const CardData d = CardFile::decode(bytes);
    QCOMPARE(CardFile::encodeCard(d.card, d.purchases), bytes);
}

void TestCardFile::lineEndsAllReadTheSame_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray lf = sample();
    lf.replace("\r\n", "\n");
    QByteArray cr = sample();
    cr.replace("\r\n", "\r");
    QTest::newRow("LF only") << lf;
    QTest::newRow("CR only") << cr;
    // The last line still counts as a whole line when its end is missing.
    QTest::newRow("no final CR LF") << sample().chopped(2);
    QByteArray mixed = sample();
    // One end in the card block becomes LF and one in the first purchase CR, while the rest stay
    // CR LF. A reader that settled on one kind at the first line would fail here.
    mixed.replace("1970\r\n", "1970\n").replace("2500\r\n", "2500\r");
    QTest::newRow("mixed") << mixed;
}

void TestCardFile::lineEndsAllReadTheSame()
{
    QFETCH(QByteArray, bytes);
    const CardData want = CardFile::decode(sample());
    const CardData got = CardFile::decode(bytes);
    QCOMPARE(got.card, want.card);
    QCOMPARE(got.purchases, want.purchases);
}

// Line ends are looked for sixteen bytes at a time: an end at any place of a block, a CR LF
// split between two blocks and bytes above 0x7F must split as a byte-by-byte walk does.
void TestCardFile::lineEndsAtEveryPlace_data()
{
    QTest::addColumn<QByteArray>("end");
    QTest::addColumn<char>("filler");
    QTest::newRow("CR LF") << QByteArray("\r\n") << 'x';
    QTest::newRow("lone CR") << QByteArray("\r") << 'x';
    QTest::newRow("LF") << QByteArray("\n") << 'x';
    // Two ends, not one: the first CR closes the filler line, and the CR LF after it closes an
    // empty line.
    QTest::newRow("CR CR LF") << QByteArray("\r\r\n") << 'x';
    // LF CR is no pair. The LF closes one line and the CR an empty one.
    QTest::newRow("LF CR, Cyrillic bytes") << QByteArray("\n\r") << '\xE9';
    // 0x8D differs from CR, 0x0D, in its top bit alone, so a search that lost this bit would cut
    // the filler at every byte.
    QTest::newRow("CR LF, bytes 0x8A and 0x8D") << QByteArray("\r\n") << '\x8D';
}

void TestCardFile::lineEndsAtEveryPlace()
{
    QFETCH(QByteArray, end);
    QFETCH(char, filler);
    // One line as the scanner reports it. The defaulted comparison lets whole vectors be compared,
    // so start, length and kind of end must all agree.
    struct Line
    {
        qsizetype start, length;
        LineScanner::End end;
        bool operator==(const Line&) const = default;
    };
    // The plain walk that gives the expected lines. It stops at the end of the bytes, so a final
    // line end opens no further empty line: "x\r\n" gives the one line {0, 1, CrLf}, and "\r\r\n"
    // gives {0, 0, Cr} and {1, 0, CrLf}.
    const auto byteByByte = [](const QByteArray& b) {
        std::vector<Line> out;
        qsizetype pos = 0;
        while (pos < b.size()) {
            qsizetype i = pos;
            while (i < b.size() && b[i] != '\r' && b[i] != '\n')
                ++i;
            LineScanner::End e = LineScanner::End::None;
            qsizetype next = i;
            // The pair has to be tried before the lone CR, or CR LF would count as two ends. The
            // bound on i + 1 keeps a CR in the last byte from looking past the buffer, and that CR
            // counts as a lone one.
            if (i < b.size() && b[i] == '\n') {
                e = LineScanner::End::Lf;
                next = i + 1;
            } else if (i + 1 < b.size() && b[i] == '\r' && b[i + 1] == '\n') {
                e = LineScanner::End::CrLf;
                next = i + 2;
            } else if (i < b.size()) {
                e = LineScanner::End::Cr;
                next = i + 1;
            }
            out.push_back({pos, i - pos, e});
            pos = next;
        }
        return out;
    };
    // The end at every place of the first three blocks, followed by nothing, by one byte
    // and by a last line without an end that crosses blocks.
    for (qsizetype at = 0; at <= 40; ++at) {
        for (qsizetype tail : {0, 1, 30}) {
            // With 15 filler bytes, a CR LF has its CR in the last byte of the first block and its
            // LF in the first byte of the second.
            const QByteArray bytes = QByteArray(at, filler) + end + QByteArray(tail, filler);
            std::vector<Line> got;
            LineScanner lines(bytes);
            while (lines.next())
                got.push_back({lines.start(), lines.length(), lines.end()});
            QVERIFY2(got == byteByByte(bytes),
                     qPrintable(QStringLiteral("end at %1, %2 bytes after").arg(at).arg(tail)));
        }
    }
}

// Decoding reports no failure for such files. Lines that are not there read as empty texts, and a
// record that has begun counts as a purchase. The last two columns describe the last purchase and
// are compared only when there is one.
void TestCardFile::malformedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("birthYear");
    QTest::addColumn<int>("purchaseCount");
    QTest::addColumn<QStringList>("lastItems");
    QTest::addColumn<QString>("lastSumma");

    QTest::newRow("empty file") << QByteArray() << QString() << QString() << 0 << QStringList() << QString();
    QTest::newRow("three lines") << cp1251Lines({u"Петров", u"Иван", u"С"}) << u"Петров"_qs << QString() << 0
                                 << QStringList() << QString();
    // Two of the record's six lines exist. The sum is "0" because an empty sum line is normalised
    // to that.
    QTest::newRow("torn record") << cardBlock() + cp1251Lines({u"15", u" 5 "}) << u"Иванов"_qs << u"1980"_qs << 1
                                 << QStringList() << u"0"_qs;
    // Nine item lines are announced and one exists, so the list ends with the file and is not
    // filled up.
    QTest::newRow("count past the end") << cardBlock() +
            cp1251Lines({u"1", u" 0 ", u"2006", u"Утюг", u"990", u" 9 ", u"a"})
                                        << u"Иванов"_qs << u"1980"_qs << 1 << QStringList {u"a"_qs} << u"990"_qs;
    // The count does not fit in 64 bits. It must read as no items, not as whatever a wrapped
    // number would give.
    QTest::newRow("huge count") << cardBlock() +
            cp1251Lines({u"1", u" 0 ", u"2006", u"Утюг", u"990", u"99999999999999999999"})
                                << u"Иванов"_qs << u"1980"_qs << 1 << QStringList() << u"990"_qs;
    // A negative count means no items, so the "2" after it is the day of a second purchase. The
    // sum "5" at the end shows that the reader kept its place. The row with "x" as its count works
    // the same way.
    QTest::newRow("negative count") << cardBlock() +
            cp1251Lines({u"1", u" 0 ", u"2006", u"Утюг", u"990", u"-3", u"2", u" 1 ", u"2007", u"Чайник", u"5", u"0"})
                                    << u"Иванов"_qs << u"1980"_qs << 2 << QStringList() << u"5"_qs;
    QTest::newRow("count without blanks")
        << cardBlock() + cp1251Lines({u"1", u"0", u"2006", u"Утюг", u"990", u"2", u"a", u"b"}) << u"Иванов"_qs
        << u"1980"_qs << 1 << QStringList {u"a"_qs, u"b"_qs} << u"990"_qs;
    QTest::newRow("count not a number") << cardBlock() +
            cp1251Lines({u"1", u" 0 ", u"2006", u"Утюг", u"990", u"x", u"2", u" 1 ", u"2007", u"Чайник", u"5", u" 0 "})
                                        << u"Иванов"_qs << u"1980"_qs << 2 << QStringList() << u"5"_qs;
    // The length is given because the literal holds a zero byte, which would otherwise end it
    // after the first line. The nine bytes are 3 + 2 for the first line and 2 + 2 for the second.
    QTest::newRow("high bytes") << QByteArray("\xff\x98\x80\r\n\x00\x01\r\n", 9) << Cp1251::decode("\xff\x98\x80")
                                << QString() << 0 << QStringList() << QString();
}

void TestCardFile::malformedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, surname);
    QFETCH(QString, birthYear);
    QFETCH(int, purchaseCount);
    QFETCH(QStringList, lastItems);
    QFETCH(QString, lastSumma);
    const CardData d = CardFile::decode(bytes);
    QCOMPARE(d.card.surname, surname);
    QCOMPARE(d.card.birthYear, birthYear);
    QCOMPARE(int(d.purchases.size()), purchaseCount);
    // back() on an empty vector is undefined, so rows without purchases stop here.
    if (purchaseCount > 0) {
        QCOMPARE(d.purchases.back().itemLines(), lastItems);
        QCOMPARE(d.purchases.back().sum, lastSumma);
    }
}

void TestCardFile::trailingEmptyLinesAreNoPurchase_data()
{
    QTest::addColumn<QByteArray>("whole"); // the file as the program writes it
    QTest::addColumn<QByteArray>("tail"); // what an editor left after it

    QTest::newRow("one empty line") << sample() << QByteArray("\r\n");
    // A purchase without items takes exactly six lines, so a reader that merely counted lines
    // would see a third purchase here.
    QTest::newRow("six empty lines, a record's worth") << sample() << QByteArray("\r\n").repeated(6);
    QTest::newRow("seven empty lines") << sample() << QByteArray("\r\n").repeated(7);
    // Lines of blanks or tabs count as empty too.
    QTest::newRow("blanks and a tab") << sample() << QByteArray("  \r\n\t\r\n\r\n");
    QTest::newRow("LF only, no final end") << sample() << QByteArray("\n\n ");
    QTest::newRow("card without purchases") << cardBlock() << QByteArray("\r\n\r\n");
}

void TestCardFile::trailingEmptyLinesAreNoPurchase()
{
    QFETCH(QByteArray, whole);
    QFETCH(QByteArray, tail);
    const QByteArray file = whole + tail;
    const CardData want = CardFile::decode(whole);
    const CardData got = CardFile::decode(file);
    QCOMPARE(got.card, want.card);
    QCOMPARE(got.purchases, want.purchases);
    // Written back, the file holds the real purchases only.
    QCOMPARE(CardFile::encodeCard(got.card, got.purchases), whole);
    // Lines appended after the empty ones would not read as a purchase of their own.
    const QByteArray record = CardFile::encodePurchase(petrovPurchases()[1]);
    const QByteArray appended = file + record;
    QVERIFY(!CardFile::appendedPurchases(file, appended));
    // So an append cuts them off first, and the record is taken in as a purchase.
    QCOMPARE(CardFile::emptyLinesStart(file), whole.size());
    const QByteArray cut = whole + record;
    // The old bytes are not a prefix of the new ones here, since the record stands where the empty
    // lines were. This must still pass as an append, because nothing but empty lines was lost.
    const auto taken = CardFile::appendedPurchases(file, cut);
    // A failed QVERIFY returns, so the optional is not dereferenced below when it is empty.
    QVERIFY(taken);
    QCOMPARE(int(taken->size()), 1);
    QCOMPARE(taken->front(), petrovPurchases()[1]);
}

void TestCardFile::everyPrefixReadsWithoutOverrun()
{
    // Each prefix lives in its own exact-size buffer, so a read past the end is caught
    // by the sanitizers.
    const QByteArray full = sample();
    // Both ends of the range belong to the test: no bytes at all and the complete sample.
    for (qsizetype n = 0; n <= full.size(); ++n) {
        std::unique_ptr<char[]> buf(new char[static_cast<size_t>(n) + 1]);
        memcpy(buf.get(), full.constData(), static_cast<size_t>(n));
        const CardData d = CardFile::decode(QByteArrayView(buf.get(), n));
        // The whole sample has two purchases and four item lines, and a cut can only lose some of
        // them. Its counts have one digit each, so a number cut short cannot announce more lines
        // than the full one.
        QVERIFY(d.purchases.size() <= 2);
        size_t items = 0;
        for (const auto& p : d.purchases)
            items += static_cast<size_t>(p.itemLineCount());
        QVERIFY(items <= 4);
    }
}

// Valid birth months run from -1 to 11. A number outside that range clears the flag, while a line
// without any number reads as month 0 and keeps it set.
void TestCardFile::birthMonth_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("month");
    QTest::newRow("written form") << u" 2 "_qs << true << 2;
    QTest::newRow("bare") << u"11"_qs << true << 11;
    QTest::newRow("blanks around") << u"   7   "_qs << true << 7;
    QTest::newRow("twelve") << u" 12 "_qs << false << 0;
    QTest::newRow("minus one") << u"-1 "_qs << true << -1;
    QTest::newRow("minus two") << u"-2 "_qs << false << 0;
    // This is 2^32 + 2. Cut down to 32 bits it would become 2 and pass as a valid month.
    QTest::newRow("huge") << u" 4294967298 "_qs << false << 0;
    QTest::newRow("no number") << u"март"_qs << true << 0;
}

void TestCardFile::birthMonth()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QFETCH(int, month);
    const QByteArray bytes = cp1251Lines({u"Петров", u"", u"", u"", u"", u"7", line, u"1970"});
    const CardData d = CardFile::decode(bytes);
    QCOMPARE(d.birthMonthValid, valid);
    // The month is left unchecked for an invalid line, so the 0 in those rows is no expected
    // value.
    if (valid)
        QCOMPARE(d.card.birthMonth, month);
    // Valid or not, the month line uses up one line, so the year must be right in every row.
    QCOMPARE(d.card.birthYear, u"1970"_qs);
}

void TestCardFile::purchaseMonth_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("month");
    QTest::newRow("written form") << u" 5 "_qs << 5;
    QTest::newRow("bare") << u"11"_qs << 11;
    // The line is read as a decimal number and rounded to the nearest month: 2.4 gives 2 and 2.6
    // gives 3.
    QTest::newRow("fraction down") << u" 2.4"_qs << 2;
    QTest::newRow("fraction up") << u"2.6"_qs << 3;
    // A half goes up. Rounding halves to the even number would give 2 here.
    QTest::newRow("half") << u"2.5"_qs << 3;
    QTest::newRow("no number") << u"июнь"_qs << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("negative") << u"-1 "_qs << -1;
}

void TestCardFile::purchaseMonth()
{
    QFETCH(QString, line);
    QFETCH(int, month);
    const QByteArray bytes = cardBlock() + cp1251Lines({u"1", line, u"2006", u"Утюг", u"990", u" 0 "});
    const CardData d = CardFile::decode(bytes);
    QCOMPARE(d.purchases.size(), size_t(1));
    QCOMPARE(d.purchases[0].month, month);
    QCOMPARE(d.purchases[0].year, u"2006"_qs);
}

// A line that is a number from end to end, outer blanks aside, keeps its fraction as typed, so
// "12,50" stays. With other text behind the number the fraction loses its closing zeros, so
// "99.50" becomes "99.5". Comma or point stays as it was, leading zeros go, and a line that starts
// with no number gives "0".
void TestCardFile::normaliseSumma_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("stored");
    QTest::newRow("digits") << u"2500"_qs << u"2500"_qs;
    QTest::newRow("leading zero") << u"0150"_qs << u"150"_qs;
    QTest::newRow("empty") << QString() << u"0"_qs;
    QTest::newRow("zeros") << u"000"_qs << u"0"_qs;
    // Thirty digits are more than a double or a 64-bit integer can hold exactly, so a detour
    // through either would change the sum.
    QTest::newRow("long digits stay exact")
        << u"123456789012345678901234567890"_qs << u"123456789012345678901234567890"_qs;
    QTest::newRow("comma fraction") << u"12,50"_qs << u"12,50"_qs;
    QTest::newRow("point fraction") << u"0012.5"_qs << u"12.5"_qs;
    QTest::newRow("no whole part") << u",5"_qs << u"0,5"_qs;
    QTest::newRow("separator, no fraction") << u"12,"_qs << u"12"_qs;
    QTest::newRow("blanks around") << u" 150 "_qs << u"150"_qs;
    QTest::newRow("comma fraction, blanks around") << u" 12,50 "_qs << u"12,50"_qs;
    QTest::newRow("text after") << u"99.50 руб"_qs << u"99.5"_qs;
    QTest::newRow("comma, text after") << u"12,50р"_qs << u"12,5"_qs;
    QTest::newRow("only zeros in the fraction") << u"7.00 руб"_qs << u"7"_qs;
    QTest::newRow("not a number") << u"сто"_qs << u"0"_qs;
    QTest::newRow("two separators") << u"1.2.3"_qs << u"1.2"_qs;
    QTest::newRow("negative") << u"-05"_qs << u"-5"_qs;
}

void TestCardFile::normaliseSumma()
{
    QFETCH(QString, line);
    QFETCH(QString, stored);
    QCOMPARE(CardFile::normaliseSumma(line), stored);
    // What is stored is stored again unchanged at the next opening.
    QCOMPARE(CardFile::normaliseSumma(stored), stored);
}

void TestCardFile::sumsAreNormalisedOnRead()
{
    // The sums pass through decode here, not straight through normaliseSumma. "0150" loses its
    // zero while "12,50" keeps both decimals.
    const QByteArray bytes = cardBlock() + cp1251Lines({u"1", u" 0 ", u"2006", u"Утюг", u"0150", u" 0 "}) +
        cp1251Lines({u"2", u" 0 ", u"2006", u"Чайник", u"12,50", u" 0 "});
    const CardData d = CardFile::decode(bytes);
    QCOMPARE(d.purchases.size(), size_t(2));
    QCOMPARE(d.purchases[0].sum, u"150"_qs);
    QCOMPARE(d.purchases[1].sum, u"12,50"_qs);
}

void TestCardFile::lineEndsInsideTextsCannotShiftFields()
{
    CardFields c = petrovCard();
    c.surname = u"Пет\r\nров"_qs;
    auto p = petrovPurchases();
    p[0].goods = u"Теле\nвизор"_qs;
    const QByteArray bytes = CardFile::encodeCard(c, p);
    // Each CR or LF inside a text becomes one blank. The surname thus grows by two bytes and the
    // goods text by one, while the number of lines stays the same.
    QCOMPARE(bytes.size(), 150 + 3);
    const CardData d = CardFile::decode(bytes);
    QCOMPARE(d.card.surname, u"Пет  ров"_qs);
    QCOMPARE(d.card.name, u"Иван"_qs);
    QCOMPARE(d.purchases.size(), size_t(2));
    QCOMPARE(d.purchases[0].goods, u"Теле визор"_qs);
    QCOMPARE(d.purchases[1].goods, u"Утюг"_qs);
}

void TestCardFile::noSixteenBitLimit()
{
    Purchase p = purchase(u"1"_qs, 0, u"2006"_qs, u"Болты"_qs, u"1"_qs);
    // 40000 is past 32767, the largest signed 16-bit number. Each line holds its own index, so the
    // last one shows that none was lost or moved.
    for (int i = 0; i < 40000; ++i)
        p.addItemLine(QString::number(i));
    const QByteArray bytes = CardFile::encodeCard(petrovCard(), {p});
    const CardData d = CardFile::decode(bytes);
    QCOMPARE(d.purchases.size(), size_t(1));
    QCOMPARE(d.purchases[0].itemLineCount(), 40000);
    QCOMPARE(d.purchases[0].itemLine(39999), u"39999"_qs);
    QCOMPARE(CardFile::appendedPurchases(cardBlock(), QByteArray(cardBlock() + CardFile::encodePurchase(p)))
                 ->at(0)
                 .itemLineCount(),
             40000);
}

// Each row pairs the bytes read earlier with the bytes there now. Zero records is a valid answer,
// the file being unchanged, while -1 means the new bytes cannot be taken as an append at all.
void TestCardFile::appendedPurchases_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("now");
    QTest::addColumn<int>("records"); // -1: not an append

    const QByteArray s = sample();
    const QByteArray rec = CardFile::encodePurchase(petrovPurchases()[0]);
    const QByteArray plain = cp1251Lines({u"2", u" 1 ", u"2006", u"Чайник", u"0150", u" 0 "});
    QTest::newRow("unchanged") << s << s << 0;
    QTest::newRow("one record") << s << s + rec << 1;
    QTest::newRow("two records") << s << s + rec + plain << 2;
    QTest::newRow("torn old file, unchanged") << s.chopped(2) << s.chopped(2) << 0;
    // The old last line has no end, so the day of the new record runs into it and " 0 " becomes "
    // 0 15". The record then has no first line of its own.
    QTest::newRow("torn old file") << s.chopped(2) << s.chopped(2) + rec << -1;
    QTest::newRow("torn old file, append started on a new line") << s.chopped(2) << s.chopped(2) + "\r\n" + rec << 1;
    QTest::newRow("old bytes changed") << s << QByteArray(s).replace("990", "991") + rec << -1;
    QTest::newRow("shorter") << s << s.chopped(1) << -1;
    QTest::newRow("tail torn") << s << s + rec.chopped(1) << -1;
    QTest::newRow("tail missing lines") << s << s + cp1251Lines({u"2", u" 1 ", u"2006"}) << -1;
    // Appended bytes are held to the written form: CR LF ends, complete records and proper
    // numbers. decode accepts much of what is refused in these rows, for example a count that is
    // not a number.
    QTest::newRow("tail LF only") << s << s + QByteArray(rec).replace("\r\n", "\n") << -1;
    QTest::newRow("lone CR inside a line") << s << s + QByteArray(rec).replace("2500", "25\r00") << -1;
    QTest::newRow("count not a number") << s << s + QByteArray(plain).replace(" 0 \r\n", "x\r\n") << -1;
    QTest::newRow("month not a number") << s << s + QByteArray(plain).replace(" 1 \r\n", "\r\n") << -1;
    QTest::newRow("count past the end") << s << s + QByteArray(plain).replace(" 0 \r\n", " 2 \r\nx\r\n") << -1;
    QTest::newRow("negative count") << s << s + QByteArray(plain).replace(" 0 \r\n", "-1 \r\n") << -1;
    // Old bytes that end inside a record or the card block would swallow the new lines.
    const QByteArray tornRecord = cardBlock() + cp1251Lines({u"1", u" 0 ", u"2006", u"Утюг", u"990", u" 2 ", u"a"});
    // The old record announces two item lines and holds one, so the day of the new record would be
    // read as the second item.
    QTest::newRow("old record short of items") << tornRecord << tornRecord + rec << -1;
    // Eight bytes are the day and month lines, 3 + 5, which leaves the old record four lines
    // short.
    QTest::newRow("old record short of lines") << s + plain.left(8) << s + plain.left(8) + rec << -1;
    // Twelve bytes are the first line with its end and the four letters of the second without one.
    QTest::newRow("old card block short") << cardBlock().left(12) << cardBlock().left(12) + rec << -1;
    QTest::newRow("old file empty") << QByteArray() << rec << -1;
    // The strict form applies to the new part alone. An old part with LF ends still takes an
    // append.
    QTest::newRow("old file LF only") << QByteArray(s).replace("\r\n", "\n")
                                      << QByteArray(s).replace("\r\n", "\n") + rec << 1;
}

void TestCardFile::appendedPurchases()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, now);
    QFETCH(int, records);
    const auto got = CardFile::appendedPurchases(before, now);
    // An empty optional is expected for the -1 rows and a list, possibly of no purchases, for all
    // others.
    QCOMPARE(got.has_value(), records >= 0);
    if (!got)
        return;
    QCOMPARE(int(got->size()), records);
    if (records >= 1)
        QCOMPARE(got->at(0), petrovPurchases()[0]);
    if (records >= 2) {
        QCOMPARE(got->at(1).sum, u"150"_qs);
        QCOMPARE(got->at(1).month, 1);
    }
    // Taken in, the appended purchases read the same as the whole file does.
    const CardData whole = CardFile::decode(now);
    const CardData old = CardFile::decode(before);
    std::vector<Purchase> joined = old.purchases;
    joined.insert(joined.end(), got->begin(), got->end());
    QCOMPARE(joined, whole.purchases);
}

// The answer is how many lines the last started block or record still lacks. A file of no bytes
// and a file that ends with a complete record both give 0.
void TestCardFile::linesMissingAtEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("missing");

    const QByteArray s = sample();
    QTest::newRow("whole card") << s << 0;
    QTest::newRow("card without purchases") << cardBlock() << 0;
    QTest::newRow("empty file") << QByteArray() << 0;
    QTest::newRow("last line without its end") << s.chopped(2) << 0;
    // The count line " 0 " is taken off and replaced by one that announces two item lines, neither
    // of which is there.
    QTest::newRow("two item lines short") << s.chopped(5) + " 2 \r\n" << 2;
    QTest::newRow("one item line short") << s.chopped(5) + " 4 \r\nУтюг\r\nU-1\r\nT\r\n" << 1;
    QTest::newRow("count line missing") << s.chopped(5) << 1;
    // One day line starts a record, and its other five lines are missing. Empty lines after a
    // whole card, in a row below, start none.
    QTest::newRow("only the day") << s + "7\r\n" << 5;
    QTest::newRow("card block short") << cardBlock().left(8) << 7;
    QTest::newRow("first record short") << cardBlock() + cp1251Lines({u"1", u" 0 ", u"2006", u"Утюг", u"990", u" 6 "})
                                        << 6;
    QTest::newRow("negative count") << cardBlock() + cp1251Lines({u"1", u" 0 ", u"2006", u"Утюг", u"990", u"-3"}) << 0;
    QTest::newRow("count without a number")
        << cardBlock() + cp1251Lines({u"1", u" 0 ", u"2006", u"Утюг", u"990", u"x"}) << 0;
    QTest::newRow("empty lines at the end") << s + "\r\n\r\n" << 0;
    // Like a negative count or one that is no number, this one announces nothing, so no lines are
    // missing.
    QTest::newRow("count past any limit")
        << cardBlock() + cp1251Lines({u"1", u" 0 ", u"2006", u"Утюг", u"990", u"99999999999999999999"}) << 0;
}

void TestCardFile::linesMissingAtEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, missing);
    QCOMPARE(CardFile::linesMissingAtEnd(bytes), qsizetype(missing));
}

// The answer is the byte offset of the first empty line after the last record, so cutting the file
// there leaves the card and its purchases whole.
void TestCardFile::emptyLinesStart_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("start"); // -1: none

    const QByteArray s = sample();
    QTest::newRow("whole card") << s << -1;
    QTest::newRow("empty file") << QByteArray() << -1;
    QTest::newRow("one empty line") << s + "\r\n" << int(s.size());
    QTest::newRow("blanks and LF") << s + "  \n\n" << int(s.size());
    QTest::newRow("after the card block") << cardBlock() + "\r\n" << int(cardBlock().size());
    // Empty item lines of a record are its items, not the end of the card.
    const QByteArray emptyItems = cardBlock() + cp1251Lines({u"1", u" 0 ", u"2006", u"Утюг", u"990", u" 2 ", u"", u""});
    QTest::newRow("empty items") << emptyItems << -1;
    QTest::newRow("empty items, then empty lines") << emptyItems + "\r\n" << int(emptyItems.size());
    // The count asks for four item lines, so the empty line is the first of them and the record is
    // still unfinished.
    QTest::newRow("torn, then empty lines") << s.chopped(5) + " 4 \r\n\r\n" << -1;
    // A record follows the empty line, so that line is not at the end and must not be cut.
    QTest::newRow("an empty line inside") << s + "\r\n" + CardFile::encodePurchase(petrovPurchases()[1]) << -1;
}

void TestCardFile::emptyLinesStart()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, start);
    QCOMPARE(CardFile::emptyLinesStart(bytes), qsizetype(start));
}

void TestCardFile::appendAfterCompletedRecord()
{
    // The last record says four item lines follow and holds two.
    const QByteArray torn = sample().chopped(5) + cp1251Lines({u" 4 ", u"Утюг", u"U-1"});
    const Purchase added = petrovPurchases()[0];
    // Two lines are missing, so two bare line ends complete the old record with empty items.
    // Without them the day and month lines of the added purchase would be read as its last two
    // items.
    const QByteArray now =
        torn + QByteArray("\r\n").repeated(CardFile::linesMissingAtEnd(torn)) + CardFile::encodePurchase(added);

    const CardData whole = CardFile::decode(now);
    QCOMPARE(whole.purchases.size(), size_t(3));
    QCOMPARE(whole.purchases[2], added);
    QCOMPARE(whole.purchases[1].itemLines(), (QStringList {u"Утюг"_qs, u"U-1"_qs, QString(), QString()}));
    QCOMPARE(whole.purchases[0], petrovPurchases()[0]);
    // An open card of the torn file takes the record in at its next save.
    const auto taken = CardFile::appendedPurchases(torn, now);
    QVERIFY(taken);
    QCOMPARE(int(taken->size()), 1);
    QCOMPARE(taken->front(), added);
    // The same, when the torn file's last line had no end.
    const auto takenUnended = CardFile::appendedPurchases(torn.chopped(2), now);
    QVERIFY(takenUnended);
    QCOMPARE(int(takenUnended->size()), 1);
    // Empty lines that do not complete the record are not an append.
    const QByteArray oneShort = torn + "\r\n" + CardFile::encodePurchase(added);
    // With one end too few, the day line of the added purchase would become the fourth item.
    QVERIFY(!CardFile::appendedPurchases(torn, oneShort));
}

// The number is padded with zeros to eight digits, and of a longer number the last eight are kept:
// 123456789 gives "23456789.dat".
void TestCardFile::fileNameFor_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("1") << qint64(1) << u"00000001.dat"_qs;
    QTest::newRow("6") << qint64(6) << u"00000006.dat"_qs;
    QTest::newRow("123") << qint64(123) << u"00000123.dat"_qs;
    QTest::newRow("eight digits") << qint64(99999999) << u"99999999.dat"_qs;
    QTest::newRow("nine digits") << qint64(123456789) << u"23456789.dat"_qs;
    // One more than the largest 32-bit int, so the number must stay 64 bits wide until its digits
    // are cut.
    QTest::newRow("past int") << qint64(2147483648) << u"47483648.dat"_qs;
}

void TestCardFile::fileNameFor()
{
    QFETCH(qint64, number);
    QFETCH(QString, name);
    QCOMPARE(CardFile::fileNameFor(number), name);
}

void TestCardFile::chooseNewFileName()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString baza = tmp.path() + u"/Baza/"_qs;
    // No folder at all: every probe fails, so the first name is free.
    QCOMPARE(CardNames::chooseNewFileName(0, baza), u"00000001.dat"_qs);

    QVERIFY(QDir(tmp.path()).mkdir(u"Baza"_qs));
    QCOMPARE(CardNames::chooseNewFileName(0, baza), u"00000001.dat"_qs);

    for (const char16_t* name : {u"00000002.dat", u"00000006.dat"}) {
        QFile f(baza + QString::fromUtf16(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A gap below BuyerCount + 1 stays a gap.
    QCOMPARE(CardNames::chooseNewFileName(5, baza), u"00000007.dat"_qs);
    QCOMPARE(CardNames::chooseNewFileName(0, baza), u"00000001.dat"_qs);
    // The search starts at the count plus one and goes up to the first free name: 2 is taken, so 3
    // is the answer.
    QCOMPARE(CardNames::chooseNewFileName(1, baza), u"00000003.dat"_qs);
    // A folder or a dangling link also takes its name.
    QVERIFY(QDir(baza).mkdir(u"00000007.dat"_qs));
    // QFile::exists follows a link and reports false when its target is missing, so a probe built
    // on it alone would call this name free.
    QVERIFY(QFile::link(baza + u"nowhere"_qs, baza + u"00000008.dat"_qs));
    QCOMPARE(CardNames::chooseNewFileName(5, baza), u"00000009.dat"_qs);
    // The folder may be given with or without its closing slash.
    QCOMPARE(CardNames::chooseNewFileName(5, tmp.path() + u"/Baza"_qs), u"00000009.dat"_qs);
}

void TestCardFile::createNewCard()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString baza = tmp.path() + u"/Baza"_qs;
    // No folder: the first name is taken and its creation fails, not as write-protected.
    CardNames::NewCard missing = CardNames::createNewCard(5, baza, sample());
    QCOMPARE(missing.name, u"00000006.dat"_qs);
    QVERIFY(missing.error != FileError::None && missing.error != FileError::WriteProtected);

    QVERIFY(QDir(tmp.path()).mkdir(u"Baza"_qs));
    QFile taken(baza + u"/00000006.dat"_qs);
    QVERIFY(taken.open(QIODevice::WriteOnly));
    // This leaves an empty file under the first name that will be tried. Its size is checked at
    // the end of the test to show that creating a card did not write into it.
    taken.close();
    const CardNames::NewCard made = CardNames::createNewCard(5, baza, sample());
    QCOMPARE(made.error, FileError::None);
    QCOMPARE(made.name, u"00000007.dat"_qs);
    // A name taken in another case counts as taken: "00000008.DAT" came from a desktop
    // that ignores case.
    QFile upper(baza + u"/00000008.DAT"_qs);
    QVERIFY(upper.open(QIODevice::WriteOnly));
    upper.close();
    // The search starts at 7, which was created above, and passes over 8 because of the upper-case
    // file.
    QCOMPARE(CardNames::createNewCard(6, baza, sample()).name, u"00000009.dat"_qs);
    QFile written(baza + u"/00000007.dat"_qs);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), sample());
    QCOMPARE(QFileInfo(taken.fileName()).size(), 0);
}

// A line of exactly the limit is kept and not noted, and one character more is cut. The note is
// the number of the long line in the file, counted from 1, with 0 for none.
void TestCardFile::longLinesAreCutAndNoted_data()
{
    QTest::addColumn<int>("line"); // 1-based line made long; 0 for none
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("noted");
    QTest::newRow("none") << 0 << 0 << 0;
    QTest::newRow("surname at the limit") << 1 << int(CardFile::kLongestLine) << 0;
    QTest::newRow("surname one over") << 1 << int(CardFile::kLongestLine) + 1 << 1;
    QTest::newRow("surname of 10 MB") << 1 << 10 * 1024 * 1024 << 1;
    QTest::newRow("birth year") << 8 << 100000 << 8;
    QTest::newRow("goods line of the second purchase") << 20 << 100000 << 20;
    QTest::newRow("an item line") << 15 << 100000 << 15;
}

// A line no box could show without freezing the window is cut and noted, so the card can
// be read but never written back with the cut text.
void TestCardFile::longLinesAreCutAndNoted()
{
    QFETCH(int, line);
    QFETCH(int, length);
    QFETCH(int, noted);
    // 8 card lines; purchase 1 is lines 9-16 (items at 15, 16), purchase 2 from 17 (goods 20).
    QStringList lines {u"Петров"_qs, u"Пётр"_qs,   u"Петрович"_qs, u"1"_qs,   u"2"_qs,    u"3"_qs,
                       u" 0 "_qs,    u"1970"_qs,   u"5"_qs,        u" 2 "_qs, u"2006"_qs, u"Утюг"_qs,
                       u"990"_qs,    u" 2 "_qs,    u"Утюг"_qs,     u"A1"_qs,  u"6"_qs,    u" 2 "_qs,
                       u"2006"_qs,   u"Чайник"_qs, u"500"_qs,      u" 0 "_qs};
    if (line > 0)
        lines[line - 1] = QString(length, QLatin1Char('x'));
    const CardData d = CardFile::decode(cp1251Lines(lines));
    QCOMPARE(int(d.longLine), noted);
    QCOMPARE(d.purchases.size(), size_t(2));
    // These are the four fields that the rows make long, one per row, so the longest of them is
    // the one that was cut.
    const qsizetype longest = std::max({d.card.surname.size(), d.card.birthYear.size(), d.purchases[1].goods.size(),
                                        d.purchases[0].itemLine(0).size()});
    // Without a long line the longest of the four texts has six letters.
    QCOMPARE(longest, line > 0 ? std::min<qsizetype>(length, CardFile::kLongestLine) : qsizetype(6));
}

// The main function sets up a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCardFile)
#include "test_card_format.moc"
