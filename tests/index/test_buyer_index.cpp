/*
 * Tests the table of buyers that is kept beside the card files: how it is read from a folder, kept
 * in name order, searched, changed row by row and stored as one flat block of bytes. Most tests
 * build a table by appending and rewriting rows or by rebuilding it from files in a temporary
 * folder, then compare its answers with a plain scan, with a fresh sort or with a second table.
 * Row numbers and view positions are different things throughout: rows follow the folder listing
 * or the order of appending, the view follows the collation.
 */
#include "buyer_index.h"
#include "buyer_index_oracle.h"
#include "card_format.h"
#include "collation.h"
#include "cp1251.h"
#include "native_path.h"
#include "test_data.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <numeric>
#ifdef Q_OS_WIN
#include <QDirIterator>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// The names of a folder in the order the file system lists them, "." and ".." left out.
QStringList listingOrder(const QString& dir)
{
    QStringList out;
#ifdef Q_OS_WIN
    // Unsorted, as FindFirstFile gives them.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // filePath-style results come back, so the part after the last slash is cut out as the name.
    while (it.hasNext())
        out << it.next().section(u'/', -1);
    return out;
#else
    // The folder is read directly because QDir's lists come sorted by name, while rows are
    // numbered in the raw order that readdir gives.
    DIR* d = opendir(QFile::encodeName(dir).constData());
    // A folder that can't be opened yields an empty list, so callers that rely on the order should
    // check its size as well.
    if (!d)
        return out;
    while (const dirent* e = readdir(d)) {
        // Decoded by Platform::decodePath, as the expected name in listsOnlyPlainDatFiles is, so
        // that a name whose bytes are no UTF-8 compares equal on both sides.
        const QString name = Platform::decodePath(e->d_name);
        if (name != QStringLiteral(".") && name != QStringLiteral(".."))
            out << name;
    }
    // The one way out after a successful opendir, so the handle is released on each path.
    closedir(d);
    return out;
#endif
}

QStringList viewLines(const BuyerIndex& t)
{
    // Each line carries its position from 1 and the full name, for example " 1 Андреев Иван
    // Иванович", so a comparison of two lists covers order and text together.
    QStringList out;
    for (int k = 0; k < t.viewCount(); ++k)
        out << t.viewLine(k);
    return out;
}

// A table of given surnames built by appending and rewriting, as saving new buyers does.
void fill(BuyerIndex& t, const QStringList& surnames)
{
    for (const QString& s : surnames) {
        // The file number is the count plus one: the first row of an empty table, row 0, gets
        // 00000001.dat. The new row holds only its file name until rewriteRow gives it its texts.
        const int r = t.appendRow(CardFile::fileNameFor(t.buyerCount() + 1));
        // All rows get the same first name and patronymic and no phones, so their order in the
        // view hangs on the surname, then on the row number.
        t.rewriteRow(r, s, QStringLiteral("Иван"), QStringLiteral("Иванович"), QString(), QString());
    }
}

// findBuyer's rule spelled out as a scan: the first row in row order.
int scanForBuyer(const BuyerIndex& t, const QString& surname, const QString& home, const QString& work)
{
    for (int r = 0; r < t.buyerCount(); ++r) {
        const BuyerEntry& e = t.row(r);
        // Only the surname ignores case. Phones must match to the last blank, so "111 " does not
        // find "111", and Ё stays a different letter from Е.
        if (e.surname.toUpper() == surname.toUpper() && e.homePhone == home && e.workPhone == work)
            return r;
    }
    return -1;
}

// The view is in collation order and holds every row once.
void checkViewSorted(const BuyerIndex& t)
{
    // Equal counts, rows in range and no row seen twice together mean that each row stands in the
    // view once. A failed check here leaves only this helper: the calling test is marked as failed
    // but runs on.
    QCOMPARE(t.viewCount(), t.buyerCount());
    std::vector<bool> seen(static_cast<size_t>(t.buyerCount()));
    for (int k = 0; k < t.viewCount(); ++k) {
        const int r = t.viewRow(k);
        QVERIFY(r >= 0 && r < t.buyerCount());
        QVERIFY(!seen[static_cast<size_t>(r)]);
        seen[static_cast<size_t>(r)] = true;
        // The entry that is sorted by is the full name, "| " and the row number as text. The
        // number makes entries of namesakes differ.
        QCOMPARE(BuyerIndexOracle::alfEntry(t, k), t.row(r).fullName + QStringLiteral("| ") + QString::number(r));
        // Strictly less, not less or equal: no two entries are the same text, so a tie would mean
        // a wrong order or a repeated row.
        if (k > 0)
            QVERIFY2(Collation::compare(BuyerIndexOracle::alfEntry(t, k - 1), BuyerIndexOracle::alfEntry(t, k)) < 0,
                     qPrintable(BuyerIndexOracle::alfEntry(t, k)));
    }
}

// A table of every kind of row: taken whole with a name of odd bytes, a phone held wide,
// a surname that does not start its full name and empty texts, then appended to and
// rewritten, so that the arena holds dead text too.
void fillForFlat(BuyerIndex& t)
{
    std::vector<BuyerEntry> rows;
    // Two unpaired surrogates, which no well-formed text contains; the file name must still
    // survive being stored and loaded.
    const QString odd = u"0000"_s + QChar(0xDC80) + QChar(0xDCFF) + u"X.dat"_s;
    rows.push_back({u"Иванов"_s, u"Иванов Иван Иванович"_s, u"00000001.dat"_s, u"111"_s, u"222"_s});
    rows.push_back({u"Петров"_s, u"Петров Пётр "_s, odd, QString(), u"5"_s});
    rows.push_back({u"Чужой"_s, u"Не с фамилии"_s, u"00000003.dat"_s, u"3"_s, u"доб. 12"_s});
    rows.push_back({QString(), u"  "_s, u"00000004.dat"_s, QString(), QString()});
    // Equal to row 0 but for the case of its surname, with the same phones, so a search for this
    // buyer has more than one candidate and must settle on the lowest row.
    rows.push_back({u"иванов"_s, u"иванов Иван Иванович"_s, u"00000005.dat"_s, u"111"_s, u"222"_s});
    // The same file name as the row before, so the table also has to cope with a name that leads
    // to two rows.
    rows.push_back({u"Ёлкин"_s, u"Ёлкин Ян Ефимович"_s, u"00000005.dat"_s, u"7"_s, u"8"_s});
    // Takes over the whole vector; the rows are numbered 0 to 5 in the order given. Only this way
    // can a row have a surname that its full name doesn't begin with, since rewriteRow joins the
    // full name itself.
    t.adopt(std::move(rows));
    // Rows 6 to 35. With i % 7 the thirty rows share seven surnames, so row 6 and row 13 are both
    // "Фамилия0" and differ in their home phone.
    for (int i = 0; i < 30; ++i) {
        const int r = t.appendRow(CardFile::fileNameFor(100 + i));
        t.rewriteRow(r, QStringLiteral("Фамилия%1").arg(i % 7), u"Ян"_s, QString(), QString::number(i), QString());
    }
    // Both rows came in through adopt, so rewriting them replaces texts taken over whole. Row 2
    // becomes a third match for Иванов with phones 111 and 222.
    t.rewriteRow(1, u"Андреев"_s, u"Пётр"_s, u"Ильич"_s, u"9"_s, QString());
    t.rewriteRow(2, u"Иванов"_s, u"Иван"_s, u"Иванович"_s, u"111"_s, u"222"_s);
}

// Everything a caller may ask of a table, as text, so that two tables can be compared whole.
QStringList answersOf(const BuyerIndex& t)
{
    QStringList out = viewLines(t);
    out << QString::number(t.buyerCount());
    for (int r = 0; r < t.buyerCount(); ++r) {
        const BuyerEntry e = t.row(r);
        out << QStringList {e.surname, e.fullName, e.fileName, e.homePhone, e.workPhone}.join(u'|');
        // Each row is looked up by its own values. The answer is not always the row itself, as
        // duplicates resolve to one of them, but two equal tables must resolve them alike.
        out << QString::number(t.findFile(e.fileName)) << QString::number(t.viewPosition(r))
            << QString::number(t.findBuyer(e.surname.toLower(), e.homePhone, e.workPhone));
        // Only the home phone is given, so phoneMatches rests on that one number; the full name
        // brings in namesakes without a matching phone.
        for (const SimilarBuyer& s : t.similarBuyers(e.surname, e.fullName, e.homePhone, QString()))
            out << u"~%1 %2"_s.arg(s.row).arg(s.phoneMatches);
    }
    // The prefixes cover one letter, a surname with a blank and more behind it, "е" that also
    // stands for Ё, and one of the shared surnames.
    for (const QString& typed : {u"и"_s, u"иванов и"_s, u"е"_s, u"ф"_s, u"фамилия3"_s, u"я"_s})
        out << QString::number(t.firstStartingWith(typed));
    // fillForFlat gives no row this file name, so at first the answer is a miss;
    // flatFormAnswersAsTheOriginal appends such a row later and the answer changes in both tables.
    out << QString::number(t.findFile(u"00000002.dat"_s));
    return out;
}

// Writes a value into the blob at any byte position. Copying the bytes avoids the alignment that a
// cast pointer would need. A place that is negative or reaches past the end is skipped without
// notice, and the blob then stays as it was.
template <typename T>
void putAt(QByteArray& blob, qsizetype at, T value)
{
    if (at >= 0 && at + qsizetype(sizeof value) <= blob.size())
        std::memcpy(blob.data() + at, &value, sizeof value);
}

// The counterpart of putAt, in the machine's own byte order. Out of range it gives zero, which
// looks the same as a stored zero.
template <typename T>
T takeAt(const QByteArray& blob, qsizetype at)
{
    T value {};
    if (at >= 0 && at + qsizetype(sizeof value) <= blob.size())
        std::memcpy(&value, blob.constData() + at, sizeof value);
    return value;
}

// Asks a loaded table everything, and changes it, to show it holds together.
void exercise(BuyerIndex& t)
{
    const QStringList answers = answersOf(t);
    QVERIFY(answers.size() > 0);
    // A refused table has no rows and skips this step, but still goes through the append below,
    // which then makes its first row.
    if (t.buyerCount() > 0)
        t.rewriteRow(t.buyerCount() - 1, u"Яшин"_s, u"Лев"_s, QString(), u"1"_s, QString());
    // Appending after a load touches the view, the file lookup and the surname lookup at once, so
    // asking everything again shows whether they still agree.
    t.appendRow(u"99999999.dat"_s);
    QVERIFY(!answersOf(t).isEmpty());
}

} // namespace

// The slots run in the order they are declared. Each makes its own table and, where it needs
// files, its own temporary folder.
class TestBuyerIndex : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void indexFields_data();
    void indexFields();
    void threeFilesInListingOrder();
    void listsOnlyPlainDatFiles();
    void missingFolderIsEmpty();
    void shortAndEmptyFilesStillGetRows();
    void emptyRebuildShowsNoOldRow();
    void headBeyondFirstRead_data();
    void headBeyondFirstRead();
    void commaAndLeadingBlankCard();
    void manyFilesKeepListingOrder();
    void largeViewMatchesOneSort_data();
    void largeViewMatchesOneSort();
    void viewOrder_data();
    void viewOrder();
    void sameNameOrdersByRowText();
    void barInSurname();
    void emptyPatronymicKeepsSpace();
    void appendedRowMovesIntoPlace();
    void rewrittenRowMoves();
    void manyMovesMatchFullSort();
    void findBuyer_data();
    void findBuyer();
    void findBuyerAfterChanges_data();
    void findBuyerAfterChanges();
    void findBuyerAfterRebuild();
    void findBuyerMatchesScan();
    void similarBuyers_data();
    void similarBuyers();
    void findFile();
    void noSixteenBitLimit();
    void firstStartingWith_data();
    void firstStartingWith();
    void firstStartingWithMatchesScan();
    void firstStartingWithFollowsChanges();
    void namesComeBackExactly_data();
    void namesComeBackExactly();
    void flatFormAnswersAsTheOriginal();
    void damagedFlatFormIsRefused_data();
    void damagedFlatFormIsRefused();
    void anyFlippedOrCutFlatFormIsSafe();

private:
    // Not a slot, so the test runner does not call it. The folder goes away with the QTemporaryDir
    // passed in, which therefore has to outlive every use of the returned path.
    QString newBaza(QTemporaryDir& dir)
    {
        QString baza = dir.path() + QStringLiteral("/Baza");
        QDir().mkpath(baza);
        return baza;
    }
};

void TestBuyerIndex::indexFields_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QStringList>("fields");

    const QStringList five {QStringLiteral("Петров"), QStringLiteral("Иван"), QStringLiteral("Сергеевич"),
                            QStringLiteral("1234567"), QString()};
    // Seven lines go in and five come out: what follows the work phone is not part of the index
    // fields.
    QTest::newRow("crlf") << cp1251Lines(five + QStringList {QStringLiteral("7"), QStringLiteral(" 2 ")}) << five;
    QTest::newRow("lone lf") << QByteArray("a\nb\nc\nd\ne\nf\n")
                             << QStringList {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    QTest::newRow("lone cr") << QByteArray("a\rb\rc\rd\re\rf\r")
                             << QStringList {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    // Four ends in three styles: CR LF after a, a lone CR that closes an empty line, LF after c,
    // and CR LF that closes another empty line before e.
    QTest::newRow("mixed ends") << QByteArray("a\r\n\rc\n\r\ne") << QStringList {u"a"_s, u""_s, u"c"_s, u""_s, u"e"_s};
    // Only CR followed by LF is one end. In the other order LF closes "a" and CR closes an empty
    // line, so b is the third field and not the second.
    QTest::newRow("lf cr is two ends") << QByteArray("a\n\rb\r\nc\r\nd")
                                       << QStringList {u"a"_s, u""_s, u"b"_s, u"c"_s, u"d"_s};
    QTest::newRow("comma in phone") << QByteArray("S\r\nN\r\nP\r\n111-11-11, 222\r\n333\r\n")
                                    << QStringList {u"S"_s, u"N"_s, u"P"_s, u"111-11-11, 222"_s, u"333"_s};
    QTest::newRow("comma in surname") << cp1251Lines({QStringLiteral("Иванов, мл."), QStringLiteral("Пётр"),
                                                      QStringLiteral("Ильич"), u"1"_s, u"2"_s})
                                      << QStringList {QStringLiteral("Иванов, мл."), QStringLiteral("Пётр"),
                                                      QStringLiteral("Ильич"), u"1"_s, u"2"_s};
    // Blanks on either side belong to the field; trimming them would make the row differ from the
    // card.
    QTest::newRow("leading blanks") << QByteArray("  S\r\n N\r\nP\r\n 1\r\n2 \r\n")
                                    << QStringList {u"  S"_s, u" N"_s, u"P"_s, u" 1"_s, u"2 "_s};
    // A quote is an ordinary character and doesn't hold a line together, so the name and
    // patronymic become "N and P" with one stray quote each.
    QTest::newRow("quotes kept") << QByteArray("\"S,x\"\r\n\"N\r\nP\"\r\n1\r\n2\r\n")
                                 << QStringList {u"\"S,x\""_s, u"\"N"_s, u"P\""_s, u"1"_s, u"2"_s};
    // Fields the file doesn't reach are empty, not an error; the row is still made.
    QTest::newRow("two lines") << QByteArray("S\r\nN\r\n") << QStringList {u"S"_s, u"N"_s, u""_s, u""_s, u""_s};
    QTest::newRow("last line without end")
        << QByteArray("S\r\nN\r\nP") << QStringList {u"S"_s, u"N"_s, u"P"_s, u""_s, u""_s};
    QTest::newRow("empty") << QByteArray() << QStringList {u""_s, u""_s, u""_s, u""_s, u""_s};
    // The length is given because the bytes begin with a zero, at which a plain C string would
    // end. Neither the zero nor 0x98 may end the line.
    QTest::newRow("every byte") << QByteArray("\x00\xff\x98\x88\r\n", 6)
                                << QStringList {Cp1251::decode(QByteArray("\x00\xff\x98\x88", 4)), u""_s, u""_s, u""_s,
                                                u""_s};
}

void TestBuyerIndex::indexFields()
{
    QFETCH(QByteArray, head);
    QFETCH(QStringList, fields);
    const IndexFields f = CardFile::decodeIndexFields(head);
    QCOMPARE((QStringList {f.surname, f.name, f.patronymic, f.homePhone, f.workPhone}), fields);
}

void TestBuyerIndex::threeFilesInListingOrder()
{
    QTemporaryDir tmp;
    const QString baza = newBaza(tmp);
    // Deliberately not in alphabetical order, so that file number, row number and view position
    // can't be mistaken for one another.
    const QStringList surnames {QStringLiteral("Сидоров"), QStringLiteral("Андреев"), QStringLiteral("Петров")};
    for (int i = 0; i < 3; ++i)
        QVERIFY(writeBytes(baza + QLatin1Char('/') + CardFile::fileNameFor(i + 1),
                           cp1251Lines({surnames[i], QStringLiteral("Иван"), QStringLiteral("Иванович"),
                                        QStringLiteral("11-%1").arg(i), QStringLiteral("22-%1").arg(i), u"1"_s,
                                        u" 0 "_s, u"1970"_s})));

    BuyerIndex t;
    QVERIFY(BuyerIndexOracle::rebuild(t, baza));
    QCOMPARE(t.buyerCount(), 3);
    // Read from the same unchanged folder, so it is the order the rebuild met. It differs between
    // file systems and is never assumed to be 1, 2, 3.
    const QStringList order = listingOrder(baza);
    QCOMPARE(order.size(), 3);
    for (int r = 0; r < 3; ++r) {
        // Goes from the name back to the card: "00000002.dat" gives 2, so i is 1 and the surname
        // is Андреев, whatever row the file landed in.
        const int i = order[r].left(8).toInt() - 1;
        QCOMPARE(t.row(r).fileName, order[r]);
        QCOMPARE(t.row(r).surname, surnames[i]);
        QCOMPARE(t.row(r).fullName, surnames[i] + QStringLiteral(" Иван Иванович"));
        QCOMPARE(t.row(r).homePhone, QStringLiteral("11-%1").arg(i));
        QCOMPARE(t.row(r).workPhone, QStringLiteral("22-%1").arg(i));
    }
    QCOMPARE(viewLines(t),
             (QStringList {QStringLiteral(" 1 Андреев Иван Иванович"), QStringLiteral(" 2 Петров Иван Иванович"),
                           QStringLiteral(" 3 Сидоров Иван Иванович")}));
    // From view position to row to file: Андреев is first in the view, and the card written for
    // that name is number 2.
    QCOMPARE(t.row(t.viewRow(0)).fileName, QStringLiteral("00000002.dat"));
    QCOMPARE(BuyerIndexOracle::alfEntry(t, 0),
             QStringLiteral("Андреев Иван Иванович| ") + QString::number(order.indexOf(u"00000002.dat"_s)));
}

void TestBuyerIndex::listsOnlyPlainDatFiles()
{
    QTemporaryDir tmp;
    const QString baza = newBaza(tmp);
    const QByteArray card = cp1251Lines({u"S"_s, u"N"_s, u"P"_s, u"1"_s, u"2"_s});
    // The ending counts in any case, hence .DAT and .Dat. Hidden names, a bare ".dat", an ending
    // in the middle and a name without the dot are all left out.
    for (const char* name : {"00000001.dat", "00000002.DAT", "x.Dat", ".hidden.dat", ".dat", "note.txt", "a.dat.bak",
                             "adat", "target.txt"})
        QVERIFY(writeBytes(baza + QLatin1Char('/') + QLatin1String(name), card));
    // The right ending on a folder: the name alone doesn't make a card.
    QVERIFY(QDir(baza).mkdir(QStringLiteral("folder.dat")));
    QStringList cards {u"00000001.dat"_s, u"00000002.DAT"_s, u"x.Dat"_s};
    // Links, pipes and names in bytes that are no UTF-8 are Linux's; Windows names are UTF-16.
#ifndef Q_OS_WIN
    QVERIFY(QFile::link(baza + QStringLiteral("/folder.dat"), baza + QStringLiteral("/dirlink.dat")));
    QVERIFY(QFile::link(baza + QStringLiteral("/target.txt"), baza + QStringLiteral("/filelink.dat")));
    // A pipe would block a reader that opened it: it is no card file.
    QCOMPARE(mkfifo(QFile::encodeName(baza + QStringLiteral("/pipe.dat")).constData(), 0600), 0);
    // "Иван.dat" in Windows-1251 bytes, copied from another system: listed by its bytes.
    const QByteArray foreign = QFile::encodeName(baza) + "/\xc8\xe2\xe0\xed.dat";
    // The name is given as raw bytes to the system call, since a QString name would be encoded on
    // the way. O_EXCL makes the call fail if the file is already there.
    const int fd = ::open(foreign.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, card.constData(), static_cast<size_t>(card.size())), ssize_t(card.size()));
    ::close(fd);
    cards << Platform::decodePath(Platform::baseOf(foreign));
#endif

    BuyerIndex t;
    QVERIFY(BuyerIndexOracle::rebuild(t, baza));
    QStringList names;
    for (int r = 0; r < t.buyerCount(); ++r)
        names << t.row(r).fileName;
    QStringList expected;
    // Keeps the expected cards in listing order, so the comparison covers which files were taken
    // and the order of their rows.
    for (const QString& n : listingOrder(baza)) {
        // A link, even to a plain file, is no card: the store never writes through one.
        if (cards.contains(n))
            expected << n;
    }
    QCOMPARE(names, expected);
    // Needed beside the list above: a card that the listing itself failed to show would be missing
    // from both sides there, but not from this count.
    QCOMPARE(t.viewCount(), int(cards.size()));
#ifndef Q_OS_WIN
    // Removed by the same raw bytes it was created with, before the temporary folder cleans up
    // after itself.
    QCOMPARE(::unlink(foreign.constData()), 0);
#endif
}

void TestBuyerIndex::missingFolderIsEmpty()
{
    QTemporaryDir tmp;
    BuyerIndex t;
    // The folder doesn't exist here; below it exists but is empty. Both answer false and leave a
    // table without rows.
    QVERIFY(!BuyerIndexOracle::rebuild(t, tmp.path() + QStringLiteral("/Baza")));
    QCOMPARE(t.buyerCount(), 0);
    QCOMPARE(t.viewCount(), 0);
    QVERIFY(!BuyerIndexOracle::rebuild(t, newBaza(tmp)));
    QCOMPARE(t.buyerCount(), 0);
}

void TestBuyerIndex::shortAndEmptyFilesStillGetRows()
{
    QTemporaryDir tmp;
    const QString baza = newBaza(tmp);
    QVERIFY(writeBytes(baza + QStringLiteral("/00000001.dat"), QByteArray()));
    QVERIFY(writeBytes(baza + QStringLiteral("/00000002.dat"),
                       cp1251Lines({QStringLiteral("Орлов"), QStringLiteral("Ян")})));

    BuyerIndex t;
    QVERIFY(BuyerIndexOracle::rebuild(t, baza));
    QCOMPARE(t.buyerCount(), 2);
    const int empty = t.findFile(QStringLiteral("00000001.dat"));
    const int shortOne = t.findFile(QStringLiteral("00000002.dat"));
    QVERIFY(empty >= 0 && shortOne >= 0);
    // The two blanks that join three empty fields remain, so the full name of an empty card is not
    // an empty text.
    QCOMPARE(t.row(empty).fullName, QStringLiteral("  "));
    QCOMPARE(t.row(empty).surname, QString());
    // The blank before the missing patronymic stays as well.
    QCOMPARE(t.row(shortOne).fullName, QStringLiteral("Орлов Ян "));
    QCOMPARE(t.row(shortOne).homePhone, QString());
    QCOMPARE(t.row(shortOne).workPhone, QString());
    QCOMPARE(t.viewCount(), 2);
    // Blank, number, blank, and then the two blanks of the name: three blanks after the 1. The
    // blank name ranks before Орлов.
    QCOMPARE(t.viewLine(0), QStringLiteral(" 1   "));
}

void TestBuyerIndex::emptyRebuildShowsNoOldRow()
{
    QTemporaryDir tmp;
    const QString baza = newBaza(tmp);
    QVERIFY(
        writeBytes(baza + QStringLiteral("/00000001.dat"), cp1251Lines({u"Old"_s, u"N"_s, u"P"_s, u"1"_s, u"2"_s})));
    BuyerIndex t;
    QVERIFY(BuyerIndexOracle::rebuild(t, baza));
    QVERIFY(QFile::remove(baza + QStringLiteral("/00000001.dat")));

    // False because no card is left, yet the old contents must be gone: rows, view, file names and
    // the lookup by buyer are each asked below.
    QVERIFY(!BuyerIndexOracle::rebuild(t, baza));
    QCOMPARE(t.buyerCount(), 0);
    QCOMPARE(t.viewCount(), 0);
    QCOMPARE(t.findFile(QStringLiteral("00000001.dat")), -1);
    QCOMPARE(t.findBuyer(QStringLiteral("Old"), u"1"_s, u"2"_s), -1);

    // A new buyer takes row 0 afresh; nothing of the old row shows through.
    QCOMPARE(t.appendRow(QStringLiteral("00000001.dat")), 0);
    QCOMPARE(t.row(0).surname, QString());
    QCOMPARE(t.row(0).homePhone, QString());
    // The new row is in the view at once, before it has any text.
    QCOMPARE(t.viewCount(), 1);
}

void TestBuyerIndex::headBeyondFirstRead_data()
{
    QTest::addColumn<int>("longLine");
    QTest::addColumn<int>("length");
    // The first read takes 4096 bytes: lines that end exactly at, or cross, that edge.
    QTest::newRow("cr lf split at the edge") << 0 << 4095;
    // With 4094 letters CR and LF are bytes 4095 and 4096, the last two of the first read. One
    // letter more, as in the row above, leaves LF to the next read.
    QTest::newRow("cr lf just inside") << 0 << 4094;
    QTest::newRow("line past the edge") << 0 << 5000;
    // Long enough that one further read of the same size would not reach its end.
    QTest::newRow("line of several reads") << 0 << 70000;
    // Three whole lines fit the first read; the fourth and fifth must still be read to their ends.
    QTest::newRow("fourth line past the edge") << 3 << 5000;
    // Four short lines come first, so the read has to go on for the last of the fields the row
    // needs.
    QTest::newRow("fifth line past the edge") << 4 << 9000;
}

void TestBuyerIndex::headBeyondFirstRead()
{
    QFETCH(int, longLine);
    QFETCH(int, length);
    QTemporaryDir tmp;
    const QString baza = newBaza(tmp);
    QStringList lines {u"S"_s, u"N"_s, u"P"_s, u"1"_s, u"2"_s, u"7"_s, u" 2 "_s, u"1970"_s};
    // One line is replaced by a long one, and the others stay short and recognisable, so a field
    // taken from the wrong place shows.
    lines[longLine] = QString(length, QLatin1Char('x'));
    QVERIFY(writeBytes(baza + QStringLiteral("/00000001.dat"), cp1251Lines(lines)));
    BuyerIndex t;
    QVERIFY(BuyerIndexOracle::rebuild(t, baza));
    // Past the longest line a card shows, the row holds what opening the card shows.
    QStringList shown = lines;
    // Only lines beyond the limit are changed; truncate leaves a shorter text as it is.
    for (QString& line : shown)
        line.truncate(CardFile::kLongestLine);
    QCOMPARE(t.row(0).surname, shown[0]);
    // The full name is joined from the shortened parts and is not shortened again as a whole.
    QCOMPARE(t.row(0).fullName, shown[0] + QLatin1Char(' ') + shown[1] + QLatin1Char(' ') + shown[2]);
    QCOMPARE(t.row(0).homePhone, shown[3]);
    QCOMPARE(t.row(0).workPhone, shown[4]);
}

void TestBuyerIndex::commaAndLeadingBlankCard()
{
    // The fixture: surname " Иванов, мл." and home phone "111-11-11, 222", each one whole line.
    QTemporaryDir tmp;
    const QString baza = newBaza(tmp);
    QVERIFY(writeBytes(baza + QStringLiteral("/00000001.dat"), testData(QStringLiteral("index/comma_fields.dat"))));
    BuyerIndex t;
    QVERIFY(BuyerIndexOracle::rebuild(t, baza));
    const BuyerEntry& e = t.row(0);
    QCOMPARE(e.surname, QStringLiteral(" Иванов, мл."));
    QCOMPARE(e.fullName, QStringLiteral(" Иванов, мл. Пётр Ильич"));
    QCOMPARE(e.homePhone, QStringLiteral("111-11-11, 222"));
    QCOMPARE(e.workPhone, QStringLiteral("333-33-33"));
    // Two blanks after the number: one belongs to the line, the other to the surname itself.
    QCOMPARE(t.viewLine(0), QStringLiteral(" 1  Иванов, мл. Пётр Ильич"));
    // After a restart the buyer is still found for a purchase with what the card shows.
    QCOMPARE(t.findBuyer(QStringLiteral(" иванов, МЛ."), QStringLiteral("111-11-11, 222"), QStringLiteral("333-33-33")),
             0);
}

void TestBuyerIndex::manyFilesKeepListingOrder()
{
    // Enough files for the rebuild to read them on several threads.
    QTemporaryDir tmp;
    const QString baza = newBaza(tmp);
    const int n = 3000;
    for (int i = 1; i <= n; ++i) {
        // The surname and the home phone both carry the file name, so a row that mixes the
        // contents of two cards gives itself away.
        const QString name = CardFile::fileNameFor(i);
        QVERIFY(writeBytes(baza + QLatin1Char('/') + name,
                           cp1251Lines({QStringLiteral("Фамилия") + name, u"N"_s, u"P"_s, name, u""_s})));
    }
    BuyerIndex t;
    QVERIFY(BuyerIndexOracle::rebuild(t, baza));
    const QStringList order = listingOrder(baza);
    QCOMPARE(t.buyerCount(), n);
    // Threads may finish in any order, but row r must still be the file listed at place r, with
    // that file's own fields.
    for (int r = 0; r < n; ++r) {
        QCOMPARE(t.row(r).fileName, order[r]);
        QCOMPARE(t.row(r).surname, QStringLiteral("Фамилия") + order[r]);
        QCOMPARE(t.row(r).homePhone, order[r]);
    }
    checkViewSorted(t);
    // The numbers are padded with zeros to one width, so sorting the names as text is sorting by
    // number: the lowest file is first and number 3000 last.
    QCOMPARE(t.row(t.viewRow(0)).fileName, QStringLiteral("00000001.dat"));
    QCOMPARE(t.row(t.viewRow(n - 1)).fileName, CardFile::fileNameFor(n));
}

void TestBuyerIndex::largeViewMatchesOneSort_data()
{
    QTest::addColumn<int>("rows");
    // Enough rows for the view to be sorted in slices and merged; counts that split
    // unevenly, and names that tie but for case or row.
    QTest::newRow("even") << 32768;
    QTest::newRow("uneven") << 20011;
    // 12295 rows, a count that does not divide into equal slices.
    QTest::newRow("odd slices") << 6 * 2048 + 7;
}

void TestBuyerIndex::largeViewMatchesOneSort()
{
    QFETCH(int, rows);
    // Three spellings of one surname, Ё beside Е, one name that begins another, Latin beside
    // Cyrillic, an empty text and a name with the bar that entries use as a separator.
    const QStringList pool {u"Иванов"_s, u"иванов"_s, u"ИВАНОВ"_s, u"Ёлкин"_s, u"Елкин"_s,
                            u"Ли"_s,     u"Лиин"_s,   u"Adams"_s,  u""_s,      u"Ав|ва"_s};
    // A small generator with a fixed start gives the same rows on each run. The unsigned
    // arithmetic wraps by definition, and the upper half of the number is the part used.
    quint32 seed = 777;
    const auto next = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    std::vector<BuyerEntry> entries(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        BuyerEntry& e = entries[static_cast<size_t>(r)];
        e.surname = pool[static_cast<int>(next(10))];
        // At most 10 x 10 x 50 = 5000 different names, fewer than any of the row counts tested, so
        // many rows have the same full name and only the row number orders them.
        e.fullName = e.surname + QLatin1Char(' ') + pool[static_cast<int>(next(10))] + QLatin1Char(' ') +
            QString::number(next(50));
        e.fileName = CardFile::fileNameFor(r + 1);
    }
    // Expected from the collation itself, on the entry texts.
    std::vector<QString> texts;
    texts.reserve(static_cast<size_t>(rows));
    // The same text that checkViewSorted expects of an entry. It has to be made now, because the
    // entries are moved into the table further down.
    for (int r = 0; r < rows; ++r)
        texts.push_back(entries[static_cast<size_t>(r)].fullName + u"| "_s + QString::number(r));
    // Row numbers are sorted, not texts, so the result can be held against viewRow position by
    // position.
    std::vector<int> expected(static_cast<size_t>(rows));
    std::iota(expected.begin(), expected.end(), 0);
    std::sort(expected.begin(), expected.end(), [&](int a, int b) {
        return Collation::compare(texts[static_cast<size_t>(a)], texts[static_cast<size_t>(b)]) < 0;
    });

    BuyerIndex t;
    t.adopt(std::move(entries));
    // Checks the table's own entries for order and completeness; the loop after it also demands
    // the same row at each place.
    checkViewSorted(t);
    for (int k = 0; k < rows; ++k)
        QCOMPARE(t.viewRow(k), expected[static_cast<size_t>(k)]);
}

void TestBuyerIndex::viewOrder_data()
{
    QTest::addColumn<QStringList>("surnames");
    QTest::addColumn<QStringList>("sorted");
    // Upper and lower case mix freely, and the shorter of two names that begin alike comes first:
    // Андреев before андреева.
    QTest::newRow("case ignored, cyrillic") << QStringList {u"борисов"_s, u"Андреев"_s, u"ВАСИН"_s, u"андреева"_s}
                                            << QStringList {u"Андреев"_s, u"андреева"_s, u"борисов"_s, u"ВАСИН"_s};
    QTest::newRow("case ignored, latin") << QStringList {u"baker"_s, u"Adams"_s, u"CARTER"_s, u"adamson"_s}
                                         << QStringList {u"Adams"_s, u"adamson"_s, u"baker"_s, u"CARTER"_s};
    // Russian order: Cyrillic letters come before Latin ones.
    QTest::newRow("cyrillic before latin") << QStringList {u"Яковлев"_s, u"Zorro"_s, u"Абрамов"_s, u"Adams"_s}
                                           << QStringList {u"Абрамов"_s, u"Яковлев"_s, u"Adams"_s, u"Zorro"_s};
    // The whole entry counts, blanks included: "Ли Иван" is a shorter surname than "Лиин".
    QTest::newRow("blank ranks before letters") << QStringList {u"Лиин"_s, u"Ли"_s} << QStringList {u"Ли"_s, u"Лиин"_s};
}

void TestBuyerIndex::viewOrder()
{
    QFETCH(QStringList, surnames);
    QFETCH(QStringList, sorted);
    BuyerIndex t;
    fill(t, surnames);
    QStringList got;
    // Read through the view, while the rows themselves stay in the order of the input.
    for (int k = 0; k < t.viewCount(); ++k)
        got << t.row(t.viewRow(k)).surname;
    QCOMPARE(got, sorted);
    checkViewSorted(t);
}

void TestBuyerIndex::sameNameOrdersByRowText()
{
    BuyerIndex t;
    QStringList names;
    // Eleven rows are needed to have a row number of two digits. The names run from А onwards, one
    // letter each.
    for (int r = 0; r < 11; ++r)
        names << QStringLiteral("Фамилия%1").arg(QChar(u'А' + r));
    // Rows 2 and 10 become namesakes, with the same first name and patronymic from fill.
    names[2] = names[10] = QStringLiteral("Иванов");
    fill(t, names);
    int at2 = -1;
    int at10 = -1;
    for (int k = 0; k < t.viewCount(); ++k) {
        if (t.viewRow(k) == 2)
            at2 = k;
        if (t.viewRow(k) == 10)
            at10 = k;
    }
    // The row number is compared as text: "10" begins with 1 and so comes before "2". Row 2 stands
    // directly behind row 10, with nothing in between.
    QCOMPARE(at2, at10 + 1);
    QCOMPARE(BuyerIndexOracle::alfEntry(t, at10), QStringLiteral("Иванов Иван Иванович| 10"));
    QCOMPARE(BuyerIndexOracle::alfEntry(t, at2), QStringLiteral("Иванов Иван Иванович| 2"));
}

void TestBuyerIndex::barInSurname()
{
    BuyerIndex t;
    // Row 1 has the separator character inside its surname. Its row number must still be found,
    // and the name shown whole, although the first bar in the entry is not the separating one.
    fill(t, {QStringLiteral("Яшин"), QStringLiteral("Ав|ва"), QStringLiteral("Борисов")});
    QCOMPARE(t.viewLine(0), QStringLiteral(" 1 Ав|ва Иван Иванович"));
    QCOMPARE(BuyerIndexOracle::alfEntry(t, 0), QStringLiteral("Ав|ва Иван Иванович| 1"));
    QCOMPARE(t.viewRow(0), 1);
}

void TestBuyerIndex::emptyPatronymicKeepsSpace()
{
    BuyerIndex t;
    const int r = t.appendRow(QStringLiteral("00000001.dat"));
    // No patronymic: the full name is still surname, blank, name, blank, and the entry's bar
    // follows that last blank.
    t.rewriteRow(r, QStringLiteral("Петров"), QStringLiteral("Иван"), QString(), QString(), QString());
    QCOMPARE(t.row(r).fullName, QStringLiteral("Петров Иван "));
    QCOMPARE(t.viewLine(0), QStringLiteral(" 1 Петров Иван "));
    QCOMPARE(BuyerIndexOracle::alfEntry(t, 0), QStringLiteral("Петров Иван | 0"));
}

void TestBuyerIndex::appendedRowMovesIntoPlace()
{
    QTemporaryDir tmp;
    const QString baza = newBaza(tmp);
    QVERIFY(writeBytes(baza + QStringLiteral("/00000001.dat"),
                       cp1251Lines({QStringLiteral("Сидоров"), u"A"_s, u"B"_s, u"1"_s, u"2"_s})));
    QVERIFY(writeBytes(baza + QStringLiteral("/00000002.dat"),
                       cp1251Lines({QStringLiteral("Андреев"), u"A"_s, u"B"_s, u"1"_s, u"2"_s})));
    BuyerIndex t;
    QVERIFY(BuyerIndexOracle::rebuild(t, baza));

    // Appending gives the next free number, here 2 after rows 0 and 1, wherever the row later
    // lands in the view.
    const int r = t.appendRow(QStringLiteral("00000003.dat"));
    QCOMPARE(r, 2);
    QCOMPARE(t.buyerCount(), 3);
    QCOMPARE(t.row(r).fileName, QStringLiteral("00000003.dat"));
    // With its surname the row moves from where the blank name stood to the middle of the view;
    // rows 0 and 1 keep their numbers and only their view positions shift.
    t.rewriteRow(r, QStringLiteral("Петров"), u"A"_s, u"B"_s, u"5"_s, u"6"_s);
    QCOMPARE(viewLines(t),
             (QStringList {QStringLiteral(" 1 Андреев A B"), QStringLiteral(" 2 Петров A B"),
                           QStringLiteral(" 3 Сидоров A B")}));
    QCOMPARE(t.viewRow(1), 2);
    QCOMPARE(t.row(2).fileName, QStringLiteral("00000003.dat"));
    QCOMPARE(t.row(2).homePhone, QStringLiteral("5"));
}

void TestBuyerIndex::rewrittenRowMoves()
{
    BuyerIndex t;
    fill(t, {QStringLiteral("Андреев"), QStringLiteral("Борисов"), QStringLiteral("Васин")});
    // Row 0 goes from the first place in the view to the last. Its number and file name stay, and
    // only the order changes.
    t.rewriteRow(0, QStringLiteral("Гусев"), QStringLiteral("Иван"), QStringLiteral("Иванович"), u"1"_s, u"2"_s);
    QCOMPARE(t.row(0).fileName, QStringLiteral("00000001.dat"));
    QCOMPARE(t.row(0).surname, QStringLiteral("Гусев"));
    QCOMPARE(viewLines(t),
             (QStringList {QStringLiteral(" 1 Борисов Иван Иванович"), QStringLiteral(" 2 Васин Иван Иванович"),
                           QStringLiteral(" 3 Гусев Иван Иванович")}));
    QCOMPARE(t.viewRow(2), 0);
    // Same text again and a case-only change: the entry stays one entry.
    t.rewriteRow(0, QStringLiteral("ГУСЕВ"), QStringLiteral("Иван"), QStringLiteral("Иванович"), u"1"_s, u"2"_s);
    t.rewriteRow(1, QStringLiteral("Борисов"), QStringLiteral("Иван"), QStringLiteral("Иванович"), u""_s, u""_s);
    checkViewSorted(t);
    QCOMPARE(t.viewRow(2), 0);
}

void TestBuyerIndex::manyMovesMatchFullSort()
{
    // Single moves must end where a fresh sort of the same rows would put them.
    QTemporaryDir tmp;
    const QString baza = newBaza(tmp);
    // The first names are drawn from this list too, so blanks at the start, bars and empty texts
    // turn up in the middle of full names as well.
    const QStringList pool {u"Иванов"_s, u"иванов"_s, u"Петров"_s, u"Ли"_s, u"Лиин"_s,
                            u"Ав|ва"_s,  u" Яшин"_s,  u"Adams"_s,  u""_s,   u"Ёлкин"_s};
    BuyerIndex t;
    quint32 seed = 12345;
    const auto next = [&seed](quint32 n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int step = 0; step < 400; ++step) {
        // About one step in three adds a row, and each step rewrites one picked at random, so rows
        // move to and fro between their neighbours.
        if (t.buyerCount() == 0 || next(3) == 0)
            t.appendRow(CardFile::fileNameFor(t.buyerCount() + 1));
        const int r = static_cast<int>(next(static_cast<quint32>(t.buyerCount())));
        t.rewriteRow(r, pool[static_cast<int>(next(10))], pool[static_cast<int>(next(10))], QString(), u""_s, u""_s);
    }
    checkViewSorted(t);

    for (int r = 0; r < t.buyerCount(); ++r) {
        // The full name is taken apart again to write a card: "Ли Петров " loses the surname and
        // one blank, then the last blank, which leaves "Петров". Cutting by the surname's length
        // also works for " Яшин", where the first blank is not the separator.
        const QString surname = t.row(r).surname;
        const QString rest = t.row(r).fullName.mid(surname.size() + 1);
        const QString name = rest.left(rest.lastIndexOf(QLatin1Char(' ')));
        QVERIFY(
            writeBytes(baza + QLatin1Char('/') + t.row(r).fileName, cp1251Lines({surname, name, u""_s, u""_s, u""_s})));
    }
    // A second table sorts the same names in one go from the files, with no history of single
    // moves.
    BuyerIndex fresh;
    QVERIFY(BuyerIndexOracle::rebuild(fresh, baza));
    QCOMPARE(fresh.buyerCount(), t.buyerCount());
    // Rows are renumbered by listing; compare the names in view order.
    QStringList a;
    QStringList b;
    for (int k = 0; k < t.viewCount(); ++k) {
        a << t.row(t.viewRow(k)).fullName;
        b << fresh.row(fresh.viewRow(k)).fullName;
    }
    // Names equal but for case may trade places with the row numbers; compare case-blind.
    for (int k = 0; k < a.size(); ++k)
        QCOMPARE(a[k].toUpper(), b[k].toUpper());
}

void TestBuyerIndex::findBuyer_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("work");
    QTest::addColumn<int>("row");
    QTest::newRow("lower case cyrillic") << QStringLiteral("иванов") << u"111"_s << u"222"_s << 1;
    QTest::newRow("upper case cyrillic") << QStringLiteral("ИВАНОВ") << u"111"_s << u"222"_s << 1;
    QTest::newRow("ё and Ё") << QStringLiteral("ЁЛКИН") << u""_s << u""_s << 2;
    QTest::newRow("latin") << QStringLiteral("smith") << u"5"_s << u""_s << 3;
    // Rows 0 and 4 agree in surname and both phones; the lower number wins.
    QTest::newRow("first of equal rows") << QStringLiteral("Петров") << u"1"_s << u"2"_s << 0;
    // One blank more in a phone is a different phone.
    QTest::newRow("home phone with a blank") << QStringLiteral("Иванов") << u"111 "_s << u"222"_s << -1;
    QTest::newRow("work phone differs") << QStringLiteral("Иванов") << u"111"_s << u"22"_s << -1;
    // Home and work are not interchangeable here, unlike in similarBuyers.
    QTest::newRow("phones swapped") << QStringLiteral("Иванов") << u"222"_s << u"111"_s << -1;
    QTest::newRow("surname with a blank") << QStringLiteral("Иванов ") << u"111"_s << u"222"_s << -1;
    // No row of this table has an empty surname, so it finds nothing even though the phones fit
    // row 1.
    QTest::newRow("empty surname") << QString() << u"111"_s << u"222"_s << -1;
}

void TestBuyerIndex::findBuyer()
{
    QFETCH(QString, surname);
    QFETCH(QString, home);
    QFETCH(QString, work);
    QFETCH(int, row);
    BuyerIndex t;
    const struct
    {
        const char16_t* surname;
        const char* home;
        const char* work;
    } rows[] = {{u"Петров", "1", "2"},
                {u"Иванов", "111", "222"},
                {u"ёлкин", "", ""},
                {u"Smith", "5", ""},
                {u"Петров", "1", "2"}};
    // Rows are numbered 0 to 4 in the order of the array, which the expected numbers of the data
    // rows rely on.
    for (const auto& r : rows) {
        const int n = t.appendRow(CardFile::fileNameFor(t.buyerCount() + 1));
        t.rewriteRow(n, QString::fromUtf16(r.surname), u"N"_s, u"P"_s, QLatin1String(r.home), QLatin1String(r.work));
    }
    QCOMPARE(t.findBuyer(surname, home, work), row);
}

void TestBuyerIndex::similarBuyers_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("work");
    QTest::addColumn<QString>("found"); // "row:p" (a phone matches) or "row:n" (the name only), blank-separated

    // On rows 0 Алексеева Елена Владимировна 1725311 1112233, 1 Алексеева Ольга Петровна
    // 555 "", 2 Петров Иван Сергеевич 1725311 "", 3 алексеева елена владимировна "" "".
    const QString elena = u"Алексеева Елена Владимировна"_s;
    QTest::newRow("work phone left empty") << u"Алексеева"_s << QString() << u"1725311"_s << QString() << u"0:p"_s;
    // A typed phone is tried against both phones of a row: given as the work phone, it finds the
    // home phone of row 0.
    QTest::newRow("home phone typed as work") << u"алексеева"_s << QString() << QString() << u"1725311"_s << u"0:p"_s;
    // One phone that fits is enough, and the wrong one beside it does no harm.
    QTest::newRow("one phone right, one wrong") << u"Алексеева"_s << QString() << u"999"_s << u"1112233"_s << u"0:p"_s;
    QTest::newRow("phone of another surname") << u"Сидорова"_s << QString() << u"1725311"_s << QString() << QString();
    // A surname alone is not likeness enough, and phones left empty on both sides don't count as
    // equal: rows 1 and 3 have an empty one.
    QTest::newRow("no phone typed") << u"Алексеева"_s << QString() << QString() << QString() << QString();
    QTest::newRow("blank phone is no phone") << u"Алексеева"_s << QString() << u" "_s << QString() << QString();
    // The phone 42 fits nobody, so both rows are found by the whole name alone. Row 3 is written
    // in small letters and counts all the same.
    QTest::newRow("same whole name, any case") << u"Алексеева"_s << elena << u"42"_s << QString() << u"0:n 3:n"_s;
    // Row 0 fits by name and by phone but is listed once, as a phone match; row 3 has no phones
    // and stays a match by name.
    QTest::newRow("name and phone") << u"Алексеева"_s << elena << QString() << u"1112233"_s << u"0:p 3:n"_s;
    QTest::newRow("other first name") << u"Алексеева"_s << u"Алексеева Елена Петровна"_s << QString() << u"555"_s
                                      << u"1:p"_s;
    // The phone belongs to row 1, but Алексеев is another surname than Алексеева; the beginning of
    // a surname is not enough.
    QTest::newRow("nothing alike") << u"Алексеев"_s << u"Алексеев Елена Владимировна"_s << u"555"_s << QString()
                                   << QString();
}

void TestBuyerIndex::similarBuyers()
{
    QFETCH(QString, surname);
    QFETCH(QString, fullName);
    QFETCH(QString, home);
    QFETCH(QString, work);
    QFETCH(QString, found);
    BuyerIndex t;
    const QStringList rows[] = {
        {u"Алексеева"_s, u"Елена"_s, u"Владимировна"_s, u"1725311"_s, u"1112233"_s},
        {u"Алексеева"_s, u"Ольга"_s, u"Петровна"_s, u"555"_s, QString()},
        {u"Петров"_s, u"Иван"_s, u"Сергеевич"_s, u"1725311"_s, QString()},
        {u"алексеева"_s, u"елена"_s, u"владимировна"_s, QString(), QString()},
    };
    for (const QStringList& r : rows) {
        const int n = t.appendRow(CardFile::fileNameFor(t.buyerCount() + 1));
        t.rewriteRow(n, r[0], r[1], r[2], r[3], r[4]);
    }
    QStringList got;
    // The rows come in the order they were returned, so the expected text fixes the order too.
    for (const SimilarBuyer& s : t.similarBuyers(surname, fullName, home, work))
        got << QString::number(s.row) + (s.phoneMatches ? u":p"_s : u":n"_s);
    QCOMPARE(got.join(u' '), found);
    // A whole name is asked for as the rows join theirs.
    QCOMPARE(BuyerIndex::joinName(u"А"_s, u"Б"_s, QString()), u"А Б "_s);
}

void TestBuyerIndex::findBuyerAfterChanges_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<int>("row");
    // On rows 0 Петров, 1 Иванов, 2 Петров, 3 ПЕТРОВ, 4 Сидоров, all with phones 1 and 2
    // but Иванов's; the purchase is for петров, 1, 2.
    QTest::newRow("as built") << QStringList() << 0;
    // Rows 0, 2 and 3 match at first. With row 0 gone the next lowest answers.
    QTest::newRow("first match renamed away") << QStringList {u"0 Сидоров 1 2"_s} << 2;
    // Being the most recently changed doesn't put a row behind the others: row 0 comes first again
    // as soon as it matches.
    QTest::newRow("renamed away and back keeps its place") << QStringList {u"0 Сидоров 1 2"_s, u"0 Петров 1 2"_s} << 0;
    QTest::newRow("first two renamed away, case of the third differs")
        << QStringList {u"0 Сидоров 1 2"_s, u"2 Сидоров 1 2"_s} << 3;
    // Row 1 was no match when the table was built, yet once renamed it has to come before row 2,
    // which was one all along.
    QTest::newRow("earlier row renamed into a match") << QStringList {u"0 Сидоров 1 2"_s, u"1 пЕтров 1 2"_s} << 1;
    QTest::newRow("later row renamed into a match") << QStringList {u"0 Сидоров 1 2"_s, u"4 Петров 1 2"_s} << 2;
    QTest::newRow("phones of the first changed") << QStringList {u"0 Петров 1 3"_s} << 2;
    QTest::newRow("phones of the first changed back") << QStringList {u"0 Петров 1 3"_s, u"0 Петров 1 2"_s} << 0;
    // The ё in "Пётров" makes it another surname, so row 3 no longer matches either.
    QTest::newRow("all matches renamed away")
        << QStringList {u"0 Сидоров 1 2"_s, u"2 Сидоров 1 2"_s, u"3 Пётров 1 2"_s} << -1;
    QTest::newRow("appended behind a match") << QStringList {u"+ Петров 1 2"_s} << 0;
    // The five rows built first are 0 to 4, so the appended one is row 5.
    QTest::newRow("appended, the only match")
        << QStringList {u"0 Сидоров 1 2"_s, u"2 Сидоров 1 2"_s, u"3 Сидоров 1 2"_s, u"+ ПЕТРОВ 1 2"_s} << 5;
    // Row 4 becomes a match after row 5 did and still goes first, as its number is lower.
    QTest::newRow("appended, then an older row renamed into a match")
        << QStringList {u"0 Сидоров 1 2"_s, u"2 Сидоров 1 2"_s, u"3 Сидоров 1 2"_s, u"+ Петров 1 2"_s,
                        u"4 петров 1 2"_s}
        << 4;
    QTest::newRow("appended row renamed away")
        << QStringList {u"0 Сидоров 1 2"_s, u"2 Сидоров 1 2"_s, u"3 Сидоров 1 2"_s, u"+ Петров 1 2"_s,
                        u"5 Сидоров 1 2"_s}
        << -1;
}

void TestBuyerIndex::findBuyerAfterChanges()
{
    QFETCH(QStringList, changes);
    QFETCH(int, row);
    BuyerIndex t;
    // A negative row means a new one: it is appended under the next file number and then written
    // like any other.
    const auto set = [&t](int r, const QString& surname, const QString& home, const QString& work) {
        if (r < 0)
            r = t.appendRow(CardFile::fileNameFor(t.buyerCount() + 1));
        t.rewriteRow(r, surname, u"N"_s, u"P"_s, home, work);
    };
    set(-1, u"Петров"_s, u"1"_s, u"2"_s);
    set(-1, u"Иванов"_s, u"111"_s, u"222"_s);
    set(-1, u"Петров"_s, u"1"_s, u"2"_s);
    set(-1, u"ПЕТРОВ"_s, u"1"_s, u"2"_s);
    set(-1, u"Сидоров"_s, u"1"_s, u"2"_s);
    for (const QString& change : changes) {
        // A change reads as row, surname, home phone and work phone with single blanks between, so
        // no part may contain a blank; "+" in place of the row appends.
        const QStringList f = change.split(u' ');
        set(f[0] == u"+" ? -1 : f[0].toInt(), f[1], f[2], f[3]);
    }
    QCOMPARE(t.findBuyer(u"петров"_s, u"1"_s, u"2"_s), row);
    if (!changes.join(u'|').contains(u"1 "_s))
        QCOMPARE(t.findBuyer(u"Иванов"_s, u"111"_s, u"222"_s), 1);
}

// A rebuild renumbers the rows by listing order: the first match is the first such file
// listed, and a card changed or removed by hand since counts as it now is.
void TestBuyerIndex::findBuyerAfterRebuild()
{
    QTemporaryDir tmp;
    const QString baza = newBaza(tmp);
    // Writes or overwrites the card of a given number. The phones are the same on all cards, so
    // the surname alone decides who matches.
    const auto card = [&baza](int n, const QString& surname) {
        return writeBytes(baza + QLatin1Char('/') + CardFile::fileNameFor(n),
                          cp1251Lines({surname, u"N"_s, u"P"_s, u"1"_s, u"2"_s}));
    };
    // Each third card is Орлов: 3, 6 and so on to 39, thirteen in all.
    for (int n = 1; n <= 40; ++n)
        QVERIFY(card(n, n % 3 == 0 ? u"Орлов"_s : u"Попов"_s));
    BuyerIndex t;
    // A table changed in memory first: nothing of it may outlive the rebuild.
    fill(t, {u"Орлов"_s, u"Орлов"_s});
    // Row 0 keeps the empty phones that fill gave it, so row 1 is the only match for 1 and 2.
    t.rewriteRow(1, u"Орлов"_s, u"N"_s, u"P"_s, u"1"_s, u"2"_s);
    QCOMPARE(t.findBuyer(u"орлов"_s, u"1"_s, u"2"_s), 1);

    // The folder is listed afresh on each call, since writing and removing cards may change the
    // order. The place in the list is the row number the rebuild must have given.
    const auto firstListed = [&baza](const QSet<int>& numbers) {
        const QStringList order = listingOrder(baza);
        for (int r = 0; r < order.size(); ++r) {
            if (numbers.contains(order[r].left(8).toInt()))
                return r;
        }
        return -1;
    };
    QSet<int> orlovs;
    for (int n = 3; n <= 40; n += 3)
        orlovs.insert(n);
    QVERIFY(BuyerIndexOracle::rebuild(t, baza));
    QCOMPARE(t.findBuyer(u"ОРЛОВ"_s, u"1"_s, u"2"_s), firstListed(orlovs));

    // The first one listed is renamed by hand, another one removed.
    const int first = t.row(firstListed(orlovs)).fileName.left(8).toInt();
    QVERIFY(card(first, u"Орлова"_s));
    orlovs.remove(first);
    // Any of the remaining ones will do; a QSet has no fixed order, and the check below doesn't
    // depend on which was taken.
    const int removed = *orlovs.begin();
    QVERIFY(QFile::remove(baza + QLatin1Char('/') + CardFile::fileNameFor(removed)));
    orlovs.remove(removed);
    QVERIFY(BuyerIndexOracle::rebuild(t, baza));
    const int row = t.findBuyer(u"Орлов"_s, u"1"_s, u"2"_s);
    QCOMPARE(row, firstListed(orlovs));
    QCOMPARE(t.row(row).surname, u"Орлов"_s);
    // The renamed card is the only Орлова, so the search for the new name must lead to its file,
    // while the old name passes to the next file listed.
    QCOMPARE(t.row(t.findBuyer(u"орлова"_s, u"1"_s, u"2"_s)).fileName, CardFile::fileNameFor(first));

    // A rebuild that finds nothing leaves nobody to find, and a new buyer is found afresh.
    for (const QString& name : QDir(baza).entryList(QDir::Files))
        QVERIFY(QFile::remove(baza + QLatin1Char('/') + name));
    QVERIFY(!BuyerIndexOracle::rebuild(t, baza));
    QCOMPARE(t.findBuyer(u"Орлов"_s, u"1"_s, u"2"_s), -1);
    QCOMPARE(t.findBuyer(u"Попов"_s, u"1"_s, u"2"_s), -1);
    const int fresh = t.appendRow(CardFile::fileNameFor(1));
    // An appended row has empty texts until it is written, and a search for empty texts finds it.
    // Once it has a name, the same search must miss.
    QCOMPARE(t.findBuyer(QString(), QString(), QString()), fresh);
    t.rewriteRow(fresh, u"Попов"_s, u"N"_s, u"P"_s, u"1"_s, u"2"_s);
    QCOMPARE(t.findBuyer(u"Попов"_s, u"1"_s, u"2"_s), fresh);
    QCOMPARE(t.findBuyer(QString(), QString(), QString()), -1);
}

// Many appends, renames, phone changes and rebuilds in a fixed random order: after each,
// every query answers as the scan over all rows would.
void TestBuyerIndex::findBuyerMatchesScan()
{
    QTemporaryDir tmp;
    const QString baza = newBaza(tmp);
    const QStringList surnames {u"Ёлкин"_s, u"ёлкин"_s, u"Елкин"_s, u"Ким"_s, u"КИМ"_s, u"Kim"_s, QString(), u"Ли"_s};
    const QStringList phones {QString(), u"1"_s, u"1 "_s, u"2"_s};
    // A fixed seed: a failing step comes up again at the same number in the next run.
    QRandomGenerator random(20061224);
    BuyerIndex t;
    const auto pick = [&random](const QStringList& from) { return from[random.bounded(from.size())]; };
    for (int step = 0; step < 600; ++step) {
        // Out of 20, 0 rebuilds from files, 1 to 5 append, and the other fourteen rewrite a row.
        // While the table is empty, whatever is not a rebuild appends.
        const int what = random.bounded(20);
        if (what == 0) {
            // Write every row out as its card, drop a few, and read the folder back.
            for (const QString& name : QDir(baza).entryList(QDir::Files))
                QVERIFY(QFile::remove(baza + QLatin1Char('/') + name));
            for (int r = 0; r < t.buyerCount(); ++r) {
                if (random.bounded(8) == 0)
                    continue;
                const BuyerEntry& e = t.row(r);
                QVERIFY(writeBytes(baza + QLatin1Char('/') + e.fileName,
                                   cp1251Lines({e.surname, u"N"_s, u"P"_s, e.homePhone, e.workPhone})));
            }
            // The result is not checked: with no rows, or all of them dropped, the folder is empty
            // and false is the right answer.
            BuyerIndexOracle::rebuild(t, baza);
        } else if (what < 6 || t.buyerCount() == 0) {
            const int r = t.appendRow(CardFile::fileNameFor(t.buyerCount() + 1));
            // One appended row in four stays blank, which the empty surname with empty phones in
            // the lists then has to find.
            if (random.bounded(4) != 0)
                t.rewriteRow(r, pick(surnames), u"N"_s, u"P"_s, pick(phones), pick(phones));
        } else {
            t.rewriteRow(random.bounded(t.buyerCount()), pick(surnames), u"N"_s, u"P"_s, pick(phones), pick(phones));
        }
        // 8 surnames by 4 home and 4 work phones make 128 questions after each step, hits and
        // misses alike. Ким and Kim look the same but are in different alphabets.
        for (const QString& surname : surnames) {
            for (const QString& home : phones) {
                for (const QString& work : phones) {
                    QVERIFY2(t.findBuyer(surname, home, work) == scanForBuyer(t, surname, home, work),
                             qPrintable(u"step %1: %2 [%3] [%4]"_s.arg(step).arg(surname, home, work)));
                }
            }
        }
    }
}

void TestBuyerIndex::findFile()
{
    BuyerIndex t;
    fill(t, {u"A"_s, u"B"_s, u"C"_s});
    QCOMPARE(t.findFile(QStringLiteral("00000002.dat")), 1);
    // A file name is compared exactly, case included, although the rebuild accepts both endings as
    // cards.
    QCOMPARE(t.findFile(QStringLiteral("00000002.DAT")), -1);
    QCOMPARE(t.findFile(QStringLiteral("00000004.dat")), -1);

    // Rows taken whole, then appended past the table's growth, then traded with a new table:
    // every name still leads to its own row, and the old table knows none of them.
    std::vector<BuyerEntry> rows(100);
    // The numbers run down from 1000 while the rows run up, so a row can't be guessed from the
    // number in its name.
    for (int r = 0; r < 100; ++r)
        rows[static_cast<size_t>(r)].fileName = CardFile::fileNameFor(1000 - r);
    BuyerIndex built;
    built.adopt(std::move(rows));
    for (int r = 100; r < 150; ++r)
        QCOMPARE(built.appendRow(CardFile::fileNameFor(1000 - r)), r);
    BuyerIndex now;
    // The tables trade contents: the new one gets all 150 rows and the one that built them is left
    // with nothing.
    now.swap(built);
    for (int r = 0; r < 150; ++r) {
        QCOMPARE(now.findFile(CardFile::fileNameFor(1000 - r)), r);
        QCOMPARE(built.findFile(CardFile::fileNameFor(1000 - r)), -1);
    }
    // The number just below the last one appended, 850, was never filed.
    QCOMPARE(now.findFile(CardFile::fileNameFor(1000 - 150)), -1);
}

void TestBuyerIndex::noSixteenBitLimit()
{
    BuyerIndex t;
    // More than 32767, the largest signed 16-bit number, so rows, view positions and line numbers
    // all pass that limit.
    const int n = 33000;
    for (int i = 0; i < n; ++i) {
        const int r = t.appendRow(CardFile::fileNameFor(i + 1));
        t.rewriteRow(r, QStringLiteral("Б%1").arg(i), QString(), QString(), QString::number(i), QString());
    }
    QCOMPARE(t.buyerCount(), n);
    // The one name that begins with А, in a row beyond the limit, must come to the very front.
    t.rewriteRow(32900, QStringLiteral("Аа"), QString(), QString(), QStringLiteral("x"), QString());
    QCOMPARE(t.viewRow(0), 32900);
    // The two blanks are the joints to an empty first name and an empty patronymic.
    QCOMPARE(BuyerIndexOracle::alfEntry(t, 0), QStringLiteral("Аа  | 32900"));
    // Seven characters: a blank, the five digits and the blank before the name.
    QCOMPARE(t.viewLine(n - 1).left(7), QStringLiteral(" 33000 "));
    QCOMPARE(t.findBuyer(QStringLiteral("аа"), QStringLiteral("x"), QString()), 32900);
    QCOMPARE(t.findFile(CardFile::fileNameFor(32901)), 32900);
}

void TestBuyerIndex::firstStartingWith_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");
    // On the table below; found is the full name of the line jumped to, empty for none.
    QTest::newRow("one letter, first of several") << u"и"_s << u"Иванов Андрей Петрович"_s;
    QTest::newRow("capital letters") << u"ИВАНОВА"_s << u"Иванова Анна Ильинична"_s;
    QTest::newRow("mixed case") << u"иВаНоВ п"_s << u"Иванов Пётр Ильич"_s;
    // The blank is part of what was typed: it rules out Иванова and leaves the men, of whom Андрей
    // is first.
    QTest::newRow("blank ends the surname") << u"Иванов "_s << u"Иванов Андрей Петрович"_s;
    QTest::newRow("е finds Ё") << u"елк"_s << u"Ёлкин Ян Ефимович"_s;
    QTest::newRow("Ё finds Е") << u"Ёр"_s << u"Ершов Ян Юрьевич"_s;
    QTest::newRow("ё inside") << u"иванов петр"_s << u"Иванов Пётр Ильич"_s;
    QTest::newRow("ё typed for е") << u"ЁРШОВ"_s << u"Ершов Ян Юрьевич"_s;
    // Е and Ё stand for each other, but И and Й do not.
    QTest::newRow("й is not и") << u"Андреи"_s << QString();
    QTest::newRow("й") << u"андрей"_s << u"Андрей Ли "_s;
    QTest::newRow("latin") << u"SM"_s << u"smith John "_s;
    QTest::newRow("hyphen") << u"Петров-в"_s << u"Петров-Водкин Кузьма Сергеевич"_s;
    QTest::newRow("word boundary") << u"петров "_s << u"Петров Иван Иванович"_s;
    QTest::newRow("whole name") << u"Петров Иван Иванович"_s << u"Петров Иван Иванович"_s;
    // One letter more than the name has, so nothing begins with it.
    QTest::newRow("past the whole name") << u"Петров Иван Ивановичи"_s << QString();
    QTest::newRow("bar in the name") << u"ав|"_s << u"Ав|ва Иван Иванович"_s;
    // The sort entry does go on with a bar after the name, but that bar is not part of what is
    // searched.
    QTest::newRow("row number is not the name") << u"Петров Иван Иванович|"_s << QString();
    QTest::newRow("the line number is not the name") << u" 1"_s << QString();
    QTest::newRow("nothing starts so") << u"Ю"_s << QString();
    QTest::newRow("after the last") << u"Я"_s << QString();
    // Nothing typed jumps nowhere, although each name begins with the empty text.
    QTest::newRow("empty") << QString() << QString();
}

namespace {
// Surname, first name and patronymic between bars; a $ stands for a bar inside the surname. One
// buyer is listed twice, so the first of two equal lines has to be found.
const QStringList kPrefixNames {
    u"Петров|Иван|Иванович"_s, u"Иванова|Анна|Ильинична"_s,
    u"Иванов|Пётр|Ильич"_s,    u"Иванов|Андрей|Петрович"_s,
    u"Ёлкин|Ян|Ефимович"_s,    u"Елисеев|Ян|Ильич"_s,
    u"Ершов|Ян|Юрьевич"_s,     u"Андрей|Ли|"_s,
    u"smith|John|"_s,          u"Петров-Водкин|Кузьма|Сергеевич"_s,
    u"Ав$ва|Иван|Иванович"_s,  u"Иванов|Пётр|Ильич"_s,
};

void fillNames(BuyerIndex& t, const QStringList& names)
{
    for (const QString& n : names) {
        // The text must hold two bars even when the patronymic is empty, or there would be no
        // third part to read.
        const QStringList f = n.split(u'|');
        const int r = t.appendRow(CardFile::fileNameFor(t.buyerCount() + 1));
        t.rewriteRow(r, QString(f[0]).replace(u'$', u'|'), f[1], f[2], QString(), QString());
    }
}

// The rule spelled out as a scan of the view in its order.
int scanForPrefix(const BuyerIndex& t, const QString& typed)
{
    if (typed.isEmpty())
        return -1;
    // Capitals first, then Ё to Е, so that small ё is covered by the one replacement. Capitals may
    // be longer than the text: ß becomes SS.
    const auto fold = [](const QString& s) { return s.toUpper().replace(u'Ё', u'Е'); };
    // Walks the view and not the rows, so the first hit is the topmost line on the screen.
    for (int k = 0; k < t.viewCount(); ++k) {
        if (fold(t.row(t.viewRow(k)).fullName).startsWith(fold(typed)))
            return k;
    }
    return -1;
}
} // namespace

void TestBuyerIndex::firstStartingWith()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    BuyerIndex t;
    fillNames(t, kPrefixNames);
    const int k = t.firstStartingWith(typed);
    QCOMPARE(k < 0 ? QString() : t.row(t.viewRow(k)).fullName, found);
    // The name alone can't tell the two equal buyers apart; the position shows that the upper one
    // was found.
    QCOMPARE(k, scanForPrefix(t, typed));
}

// Every prefix of every name, in other cases and with Ё and Е swapped, and a letter more:
// the binary search lands where the scan does.
void TestBuyerIndex::firstStartingWithMatchesScan()
{
    BuyerIndex t;
    QStringList names = kPrefixNames;
    // Adds the awkward cases: names that differ only in case or Ё, accented Latin letters, ß, an
    // apostrophe, digits, and names that begin with or consist of blanks.
    names << u"ЕЛКИН|ян|"_s << u"елкина|Ольга|"_s << u"Ё|Ё|Ё"_s << u"Е|е|"_s << u"Ли|Иван|"_s << u"Лиин|Ян|"_s
          << u"  |  |"_s << u" Пробел|в начале|"_s << u"Émile|Zola|"_s << u"Emil|Nolde|"_s << u"Ivé|Ann|"_s
          << u"Ive|Bob|"_s << u"Straße|Anna|"_s << u"Strasser|Bob|"_s << u"O'Neil|Pat|"_s << u"12|34|56"_s
          << u"Иванов|Пётр|Ильич"_s << u"иванов|петр|ильич"_s << u"Петров|Иван|"_s;
    fillNames(t, names);
    // Texts that no name begins with; the last has a soft hyphen after two letters that several
    // names do begin with.
    QStringList typed {u"x"_s, u"Ž"_s, u"\uFFFF"_s, u"Ив\u00ad"_s};
    for (int r = 0; r < t.buyerCount(); ++r) {
        const QString full = t.row(r).fullName;
        for (int n = 1; n <= full.size(); ++n) {
            const QString p = full.left(n);
            // Six searches for each prefix: as it is, small, capital, with Е and Ё exchanged by
            // case, and with one letter or a blank added, which mostly goes past a match.
            typed << p << p.toLower() << p.toUpper() << QString(p).replace(u'е', u'ё').replace(u'Ё', u'Е') << p + u'а'
                  << p + u' ';
        }
    }
    for (const QString& p : typed)
        QVERIFY2(t.firstStartingWith(p) == scanForPrefix(t, p), qPrintable(u'[' + p + u']'));
}

// The view moves with saves; the search follows it, and a rebuild starts it afresh.
void TestBuyerIndex::firstStartingWithFollowsChanges()
{
    QTemporaryDir tmp;
    const QString baza = newBaza(tmp);
    BuyerIndex t;
    fillNames(t, {u"Борисов|Ян|"_s, u"Васин|Ян|"_s});
    QCOMPARE(t.firstStartingWith(u"в"_s), 1);
    t.rewriteRow(0, u"Ванин"_s, u"Ян"_s, QString(), QString(), QString());
    // Row 0 has moved from Б to В and now stands before Васин, as н comes before с. The letter б
    // is left without a name.
    QCOMPARE(t.row(t.viewRow(t.firstStartingWith(u"в"_s))).fullName, u"Ванин Ян "_s);
    QCOMPARE(t.firstStartingWith(u"б"_s), -1);
    const int r = t.appendRow(CardFile::fileNameFor(3));
    t.rewriteRow(r, u"Валиев"_s, u"Ян"_s, QString(), QString(), QString());
    // Л comes before н, so the new row takes the top line and the search must land on it.
    QCOMPARE(t.firstStartingWith(u"в"_s), 0);
    QCOMPARE(t.viewRow(0), r);

    QVERIFY(writeBytes(baza + u"/00000001.dat"_s, cp1251Lines({u"Яшин"_s, u"Лев"_s, u""_s, u""_s, u""_s})));
    QVERIFY(BuyerIndexOracle::rebuild(t, baza));
    // The rebuilt table has only Яшин; the names from before must not be found any more.
    QCOMPARE(t.firstStartingWith(u"в"_s), -1);
    QCOMPARE(t.firstStartingWith(u"яшин л"_s), 0);
    QVERIFY(QFile::remove(baza + u"/00000001.dat"_s));
    QVERIFY(!BuyerIndexOracle::rebuild(t, baza));
    QCOMPARE(t.firstStartingWith(u"я"_s), -1);
}

// The flat form gives back the same table, which then changes as the original does.
// A row's names are kept as Windows-1251 bytes where they can be, as themselves where not;
// either way every text of the row comes back as it was given, and is found by it.
void TestBuyerIndex::namesComeBackExactly_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("patronymic");
    QTest::addColumn<QString>("home");
    QTest::newRow("Cyrillic, an even count") << u"Ёжиков"_s << u"Ян"_s << QString() << u"1234"_s;
    QTest::newRow("Cyrillic, an odd count") << u"Ли"_s << u"Бо"_s << u"В"_s << u"12345"_s;
    QTest::newRow("a letter Windows-1251 lacks") << u"Müller"_s << u"Hans"_s << QString() << u"7"_s;
    // The first letter has no Windows-1251 byte, but the rest of the name does.
    QTest::newRow("another script") << u"Ωмега"_s << u"Ян"_s << u"Ильич"_s << u"доб. 5"_s;
    // Only one letter in the last part lacks a byte, so a check that stopped early would lose it.
    QTest::newRow("a letter Windows-1251 lacks, last") << u"Ли"_s << u"Бо"_s << u"Ильиčна"_s << u"12"_s;
    // 70 letters of one kind and three small ё make a name far longer than the others in this
    // list.
    QTest::newRow("longer than is widened in place") << QString(70, u'Д') << u"Ян"_s << QString(3, u'ё') << u"9"_s;
    QTest::newRow("blank") << QString() << QString() << QString() << QString();
}

void TestBuyerIndex::namesComeBackExactly()
{
    QFETCH(QString, surname);
    QFETCH(QString, name);
    QFETCH(QString, patronymic);
    QFETCH(QString, home);
    BuyerIndex t;
    // One row goes before and one after, so a text read from the wrong place or to the wrong
    // length would take in something of a neighbour.
    fill(t, {u"Андреев"_s});
    const int r = t.appendRow(u"00000002.dat"_s);
    t.rewriteRow(r, surname, name, patronymic, home, u"555"_s);
    fill(t, {u"Яковлев"_s});
    const BuyerEntry e = t.row(r);
    QCOMPARE(e.surname, surname);
    QCOMPARE(e.fullName, surname + u' ' + name + u' ' + patronymic);
    QCOMPARE(e.fileName, u"00000002.dat"_s);
    QCOMPARE(e.homePhone, home);
    QCOMPARE(e.workPhone, u"555"_s);
    QCOMPARE(t.viewLine(t.viewPosition(r)), u' ' + QString::number(t.viewPosition(r) + 1) + u' ' + e.fullName);
    // The search goes by the small form of the surname, so names kept in either way must ignore
    // case alike.
    QCOMPARE(t.findBuyer(surname.toLower(), home, u"555"_s), r);
    QCOMPARE(t.findFile(u"00000002.dat"_s), r);
    checkViewSorted(t);
    // The blank row is left out, since an empty prefix finds nothing.
    if (!surname.isEmpty())
        QCOMPARE(t.viewRow(t.firstStartingWith(surname.toLower())), r);

    // The same texts must also pass through the flat form, whichever way they are held.
    QByteArray blob;
    t.appendFlat(blob);
    BuyerIndex loaded;
    QVERIFY(loaded.loadFlat(blob));
    QCOMPARE(answersOf(loaded), answersOf(t));
}

void TestBuyerIndex::flatFormAnswersAsTheOriginal()
{
    BuyerIndex original;
    fillForFlat(original);
    // The flat form is added behind what the array already holds. Loading starts at byte 4 then,
    // where the 64-bit fields can't be counted on to be aligned.
    QByteArray blob("head");
    original.appendFlat(blob);
    BuyerIndex loaded;
    // The table already has a row, which the load has to replace and not add to.
    fill(loaded, {u"Старый"_s});
    QVERIFY(loaded.loadFlat(QByteArrayView(blob).sliced(4)));
    QCOMPARE(answersOf(loaded), answersOf(original));
    QByteArray again("head");
    loaded.appendFlat(again);
    // Storing the loaded table gives the same bytes again, so nothing the form holds was lost or
    // reordered by the load.
    QCOMPARE(again, blob);

    // Both tables go through the same changes: a row moved to the front, one of the equal buyers
    // rewritten, and two rows appended.
    for (BuyerIndex* t : {&original, &loaded}) {
        t->rewriteRow(0, u"Аа"_s, u"Бб"_s, QString(), u"111"_s, QString());
        t->rewriteRow(4, u"Иванов"_s, u"Иван"_s, u"Иванович"_s, u"111"_s, u"222"_s);
        const int r = t->appendRow(u"00000002.dat"_s);
        t->rewriteRow(r, u"Петров"_s, u"Пётр"_s, QString(), QString(), u"5"_s);
        t->appendRow(u"00000200.dat"_s);
    }
    QCOMPARE(answersOf(loaded), answersOf(original));
    // Two rows were appended, so the first of them is at the count minus two. Before that this
    // file name was not in the table.
    QCOMPARE(loaded.findFile(u"00000002.dat"_s), original.buyerCount() - 2);

    // An empty table has a flat form too. Loading it must clear the 38 rows held so far and leave
    // a table that takes a first row again.
    BuyerIndex none;
    QByteArray empty;
    none.appendFlat(empty);
    QVERIFY(loaded.loadFlat(empty));
    QCOMPARE(loaded.buyerCount(), 0);
    QCOMPARE(loaded.viewCount(), 0);
    QCOMPARE(loaded.findFile(u"00000001.dat"_s), -1);
    QCOMPARE(loaded.appendRow(u"00000001.dat"_s), 0);
    QCOMPARE(loaded.findFile(u"00000001.dat"_s), 0);
}

void TestBuyerIndex::damagedFlatFormIsRefused_data()
{
    // How the blob of fillForFlat is damaged: cut to a length, or a value put at a place.
    // Places: the header's fields, then the arrays (records of 32 bytes, the arena in
    // UTF-16 units, the view order and file slots of row numbers,
    // surname rows of 12 bytes: key, row, phones).
    QTest::addColumn<QString>("damage");
    QTest::newRow("empty") << u"cut 0"_s;
    QTest::newRow("cut in the header") << u"cut 20"_s;
    QTest::newRow("cut after the header") << u"cut 40"_s;
    QTest::newRow("one byte short") << u"cut -1"_s;
    QTest::newRow("one byte more") << u"grow 1"_s;
    QTest::newRow("another mark") << u"header32 0 1"_s;
    QTest::newRow("another version") << u"header32 4 3"_s;
    QTest::newRow("another hash") << u"header64 8 1"_s;
    // A sign makes the number relative: the count of rows becomes 37 instead of 36, and the arrays
    // no longer add up to the size of the blob.
    QTest::newRow("a row more") << u"header64 16 +1"_s;
    QTest::newRow("rows beyond any blob") << u"header64 16 1099511627776"_s;
    QTest::newRow("a unit fewer") << u"header64 24 -1"_s;
    // This is 2 to the power 62. Multiplied by the 4 bytes of a slot it wraps to 0 in 64 bits, so
    // a size check has to bound the count before it multiplies.
    QTest::newRow("slots beyond any blob") << u"header64 32 4611686018427387904"_s;
    // The position is replaced by the length of the arena, the first unit that lies outside it.
    QTest::newRow("text past the arena") << u"record64 0 units"_s;
    QTest::newRow("full name past the arena") << u"record32 8 4294967295"_s;
    QTest::newRow("phone past the arena") << u"record32 28 4294967295"_s;
    QTest::newRow("surname longer than the name") << u"record32 12 100"_s;
    QTest::newRow("flags of nothing") << u"record32 16 16"_s;
    // The number of rows is one past the last valid row.
    QTest::newRow("view row out of range") << u"order 0 rows"_s;
    QTest::newRow("view row negative") << u"order 0 -1"_s;
    // The row at place 0 is copied to place 1, so it appears twice and the row that stood there is
    // missing from the view.
    QTest::newRow("view row twice") << u"order 1 first"_s;
    // Offset 4 in the first record is its row, after the 4 bytes of the key.
    QTest::newRow("surname row out of range") << u"surname 4 rows"_s;
    // The first key becomes the largest possible, so the ones after it are no longer in rising
    // order.
    QTest::newRow("surname rows out of order") << u"surname 0 4294967295"_s;
    QTest::newRow("file slot out of range") << u"slot filed rows"_s;
    // The row is already filed in another slot, and no row may be filed twice.
    QTest::newRow("file slot of a row twice") << u"slot free first"_s;
    // Row numbers are never negative, and this is not the value that marks a free slot either.
    QTest::newRow("file slot neither row nor free") << u"slot free -2"_s;
}

void TestBuyerIndex::damagedFlatFormIsRefused()
{
    QFETCH(QString, damage);
    BuyerIndex original;
    fillForFlat(original);
    QByteArray blob;
    original.appendFlat(blob);
    // The three counts are read from the blob itself, so the places below follow whatever
    // fillForFlat puts in.
    const auto rows = takeAt<quint64>(blob, 16);
    const auto units = takeAt<quint64>(blob, 24);
    const auto slotCount = takeAt<quint64>(blob, 32);
    const qsizetype records = 40;
    // With 36 rows the records take 1152 bytes after the 40 of the header, and the arena starts at
    // 1192. The view order follows after two bytes for each unit.
    const auto order = static_cast<qsizetype>(records + 32 * rows + 2 * units);
    const auto surnames = static_cast<qsizetype>(order + 4 * rows);
    const auto fileSlots = static_cast<qsizetype>(surnames + 12 * rows);
    // Ties this test's picture of the layout to the real one: if the arrays change, this fails
    // before a value is put in the wrong place.
    QCOMPARE(static_cast<quint64>(blob.size()), fileSlots + 4 * slotCount);

    const QStringList words = damage.split(u' ');
    const QString& what = words[0];
    const QString& last = words.last();
    // Turns the last word into the value to write. The names stand for a count or for the first
    // row of the view; a signed number is added to the old value, passed in as relative; any other
    // number is taken as it is.
    const auto number = [&](qint64 relative) -> qint64 {
        if (last == u"rows"_s)
            return static_cast<qint64>(rows);
        if (last == u"units"_s)
            return static_cast<qint64>(units);
        if (last == u"first"_s)
            return takeAt<qint32>(blob, order);
        // With an old value of 0 a negative number is meant as such: "order 0 -1" writes -1.
        if (last.startsWith(u'+') || (last.startsWith(u'-') && relative != 0))
            return relative + last.toLongLong();
        return last.toLongLong();
    };
    // The first slot holding a row, or the first free one.
    const auto slotOf = [&](bool filed) {
        for (quint64 k = 0; k < slotCount; ++k) {
            const auto at = static_cast<qsizetype>(fileSlots + 4 * k);
            // A slot with a row number of 0 or more is in use; a negative one is not.
            if ((takeAt<qint32>(blob, at) >= 0) == filed)
                return at;
        }
        // Without such a slot the place is -1, which putAt ignores. The blob would stay whole and
        // the test fail at the load.
        return qsizetype(-1);
    };
    const qsizetype field = words.size() > 2 ? words[1].toLongLong() : 0;
    if (what == u"cut"_s)
        blob.truncate(field >= 0 ? field : blob.size() + field);
    else if (what == u"grow"_s)
        blob.append('\0');
    else if (what == u"header32"_s)
        putAt(blob, field, static_cast<quint32>(number(takeAt<quint32>(blob, field))));
    else if (what == u"header64"_s)
        putAt(blob, field, static_cast<quint64>(number(static_cast<qint64>(takeAt<quint64>(blob, field)))));
    else if (what == u"record64"_s)
        putAt(blob, records + field, static_cast<quint64>(number(0)));
    else if (what == u"record32"_s)
        putAt(blob, records + field, static_cast<quint32>(number(0)));
    else if (what == u"order"_s)
        putAt(blob, order + 4 * field, static_cast<qint32>(number(0)));
    else if (what == u"surname"_s)
        putAt(blob, surnames + field, static_cast<quint32>(number(0)));
    else if (what == u"slot"_s)
        putAt(blob, slotOf(words[1] == u"filed"_s), static_cast<qint32>(number(0)));
    else
        QFAIL("no such damage");

    BuyerIndex loaded;
    // A row from before, to show that a refused load leaves neither the new contents nor the old.
    fill(loaded, {u"Старый"_s});
    QVERIFY(!loaded.loadFlat(blob));
    QCOMPARE(loaded.buyerCount(), 0);
    QCOMPARE(loaded.viewCount(), 0);
    QCOMPARE(loaded.findFile(CardFile::fileNameFor(1)), -1);
    QCOMPARE(loaded.findBuyer(u"Старый"_s, QString(), QString()), -1);
    // After the refusal the table is empty but must work like a new one.
    exercise(loaded);
}

// Every byte flipped and every cut: refused, or taken as a table that holds together.
void TestBuyerIndex::anyFlippedOrCutFlatFormIsSafe()
{
    BuyerIndex original;
    fillForFlat(original);
    QByteArray blob;
    original.appendFlat(blob);
    int taken = 0;
    for (qsizetype at = 0; at <= blob.size(); ++at) {
        // Three variants at each place: a cut there, the lowest bit flipped, and the highest bit
        // flipped. At the very end only the cut applies, and it leaves the blob whole.
        for (int variant = 0; variant < 3; ++variant) {
            QByteArray damaged = blob;
            if (variant == 0)
                damaged.truncate(at);
            else if (at < blob.size())
                damaged[at] = static_cast<char>(damaged[at] ^ (variant == 1 ? 0x01 : 0x80));
            else
                continue;
            BuyerIndex loaded;
            if (loaded.loadFlat(damaged)) {
                ++taken;
                // A table that was accepted is asked everything and changed, so that a bad
                // position let through by the load would come to light here.
                exercise(loaded);
            } else {
                QCOMPARE(loaded.buyerCount(), 0);
            }
        }
    }
    // Only text and keys can change and still make a table; the cuts never do.
    QVERIFY(taken > 0);
    // Two flips for each byte were tried, so this says that some of them have to be refused.
    QVERIFY(taken < 2 * blob.size());
}

// No window is involved, so the tests run without a display.
QTEST_GUILESS_MAIN(TestBuyerIndex)
#include "test_buyer_index.moc"
